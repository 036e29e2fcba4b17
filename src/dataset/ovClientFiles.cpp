// The dataset's file methods: the only place where the dataset meets the file codecs.
#include "ovClientU.h"

#include "DataFiles.h"
#include "ovClientInternal.h"

#include <algorithm>

namespace {

// True when every record holds a value for each of the `count` stored fields.
template <typename Records>
bool holdEveryField(const Records &records, std::size_t count)
{
    for (const auto &r : records)
        if (r->values.size() != count)
            return false;
    return true;
}

// The versions a packet carries as its rows: all but the unused ones, in creation order.
std::vector<const TRecord *> packetRows(const std::vector<std::unique_ptr<TRecord>> &versions)
{
    std::vector<const TRecord *> rows;
    rows.reserve(versions.size());
    for (const auto &v : versions)
        if (!(v->state & packet::rsUnused))
            rows.push_back(v.get());
    return rows;
}

} // namespace

void TovClient::SaveDataFile(const QString &fileName, TCompressionLevel level)
{
    // The bytes are ready before the file is touched.
    writeFileAtomically(fileName, DataFileBytes(level));
}

QByteArray TovClient::DataFileBytes(TCompressionLevel level)
{
    checkActive();
    CheckBrowseMode();
    return PostedFileBytes(level);
}

QByteArray TovClient::CurrentFileBytes(TCompressionLevel level)
{
    checkActive();
    CheckBrowseMode();
    return PostedCurrentFileBytes(level);
}

QByteArray TovClient::PostedFileBytes(TCompressionLevel level) const
{
    checkActive();
    // The rows are encoded where they are, the records' values (or with a change log pending
    // every version's) as they stand, rather than copied into a packet first, which for a large
    // table would hold every value twice.
    std::vector<const TField *> stored;
    packet::DataPacket header = packetHeader(stored);
    if (!storedInOrder(stored))
        return containerBytes(PostedData(), level);
    if (m_changeLog.empty()) {
        if (!holdEveryField(m_all, stored.size()))
            return containerBytes(PostedData(), level);
        // The records are walked along with the writer, which asks for the rows in order, rather
        // than looked up by position: a lookup works out where the blocks of the sequence start,
        // a write while other threads may read.
        TRecordSeq::const_iterator walked = m_all.begin();
        std::size_t walkedTo = 0;
        return containerBytes(header, m_all.size(), [&](std::size_t i) {
            if (i < walkedTo) {
                walked = m_all.begin();
                walkedTo = 0;
            }
            for (; walkedTo < i; ++walkedTo)
                ++walked;
            return TRowView{packet::rsUnchanged, nullptr, (*walked)->values};
        }, level);
    }
    if (!holdEveryField(m_versions, stored.size()))
        return containerBytes(PostedData(), level);
    const std::vector<const TRecord *> rows = packetRows(m_versions);
    header.properties.push_back(changeLogProperty(rows));
    // A row's marks last until the next row is asked for; the writer is done with it by then.
    QBitArray notChanged;
    return containerBytes(header, rows.size(), [&](std::size_t i) {
        markNotChanged(rows[i], stored, notChanged);
        return TRowView{rows[i]->state, &notChanged, rows[i]->values};
    }, level);
}

QByteArray TovClient::PostedCurrentFileBytes(TCompressionLevel level) const
{
    checkActive();
    if (m_changeLog.empty())
        return PostedFileBytes(level);   // every record is current and unchanged already
    std::vector<const TField *> stored;
    packet::DataPacket header = packetHeader(stored);
    if (!storedInOrder(stored) || !holdEveryField(m_versions, stored.size()))
        return containerBytes(withoutEarlierVersions(PostedData()), level);

    // The rows Data() would give, and what each replaced according to the log.
    const std::vector<const TRecord *> rows = packetRows(m_versions);
    const ovclient::TRowIndex index(rows);
    const std::size_t count = rows.size();
    std::vector<std::size_t> replaced(count, SIZE_MAX);
    for (const TChangeEntry &e : m_changeLog) {
        if (e.kind != packet::ckModify || !e.replaced)
            continue;
        const std::size_t row = index.find(e.row), old = index.find(e.replaced);
        if (row != SIZE_MAX && old != SIZE_MAX && row != old)
            replaced[row] = old;
    }
    // The current versions, each at the place of the first version of its record.
    std::vector<std::pair<std::size_t, std::size_t>> current;   // (place, row)
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i]->state & (packet::rsOriginal | packet::rsDeleted))
            continue;
        std::size_t place = i;
        for (std::size_t steps = 0; replaced[place] != SIZE_MAX && steps < count; ++steps)
            place = replaced[place];
        current.emplace_back(place, i);
    }
    std::stable_sort(current.begin(), current.end());
    std::vector<std::size_t> inserted;
    for (std::size_t n = 0; n < current.size(); ++n)
        if (rows[current[n].second]->state & packet::rsInserted)
            inserted.push_back(n + 1);
    // The log Data() ends its properties with, cut down as withoutEarlierVersions cuts it.
    header.properties.push_back(logProperty({}));
    keepInsertsInLog(header.properties, inserted);

    // A field the row marks "not changed" is empty, save a blob of a modified version: that one
    // comes from the nearest earlier version that holds it.
    std::vector<TRecordValue> filled;
    return containerBytes(header, current.size(), [&](std::size_t n) {
        const std::size_t i = current[n].second;
        const TRecord *v = rows[i];
        const quint8 state = v->state & packet::rsInserted ? packet::rsInserted : packet::rsUnchanged;
        std::span<const TRecordValue> values = v->values;
        for (std::size_t f = 0; f < stored.size(); ++f) {
            if (!notChangedAt(v, stored[f]))
                continue;
            if (values.data() != filled.data()) {
                filled.assign(v->values.begin(), v->values.end());
                values = filled;
            }
            filled[f] = TRecordValue();
            if (!(v->state & packet::rsModified) || !isBlobType(stored[f]->m_type))
                continue;
            std::size_t from = replaced[i];
            for (std::size_t steps = 0; from != SIZE_MAX && steps < count; ++steps) {
                if (!notChangedAt(rows[from], stored[f])) {
                    filled[f] = rows[from]->values[f];
                    break;
                }
                from = replaced[from];
            }
        }
        return TRowView{state, nullptr, values};
    }, level);
}

void TovClient::LoadDataFile(const QString &fileName)
{
    // Nothing is assigned until the whole file has been read and decoded.
    SetData(loadPacketFile(fileName));
}

void TovClient::SaveToFile(const QString &fileName, TDataPacketFormat format)
{
    const packet::DataPacket packet = Data();
    switch (format) {
    case TDataPacketFormat::dfBinary:
        savePlainBinaryFile(fileName, packet);
        break;
    case TDataPacketFormat::dfXML:
        savePlainXmlFile(fileName, packet, XmlEncoding::CodePage);
        break;
    case TDataPacketFormat::dfXMLUTF8:
        savePlainXmlFile(fileName, packet, XmlEncoding::Utf8);
        break;
    }
}

void TovClient::LoadFromFile(const QString &fileName)
{
    SetData(loadPacketFile(fileName));
}
