// The dataset's file methods: the only place where the dataset meets the file codecs.
#include "ovClientU.h"

#include "DataFiles.h"

void TovClient::SaveDataFile(const QString &fileName, TCompressionLevel level)
{
    // The bytes are ready before the file is touched.
    writeFileAtomically(fileName, DataFileBytes(level));
}

QByteArray TovClient::DataFileBytes(TCompressionLevel level)
{
    checkActive();
    CheckBrowseMode();
    // The rows are encoded where they are, the records' values (or with a change log pending
    // every version's) as they stand, rather than copied into a packet first, which for a large
    // table would hold every value twice.
    std::vector<const TField *> stored;
    packet::DataPacket header = packetHeader(stored);
    const auto whole = [&](const auto &records) {
        for (const auto &r : records)
            if (r->values.size() != stored.size())
                return false;
        return true;
    };
    if (!storedInOrder(stored))
        return containerBytes(Data(), level);
    if (m_changeLog.empty()) {
        if (!whole(m_all))
            return containerBytes(Data(), level);
        return containerBytes(header, m_all.size(), [this](std::size_t i) {
            return TRowView{packet::rsUnchanged, &m_all[i]->values, nullptr};
        }, level);
    }
    if (!whole(m_versions))
        return containerBytes(Data(), level);
    std::vector<const TRecord *> rows;
    rows.reserve(m_versions.size());
    for (const auto &v : m_versions)
        if (!(v->state & packet::rsUnused))
            rows.push_back(v.get());
    header.properties.push_back(changeLogProperty(rows));
    // A row's marks last until the next row is asked for; the writer is done with it by then.
    QBitArray notChanged;
    return containerBytes(header, rows.size(), [&](std::size_t i) {
        markNotChanged(rows[i], stored, notChanged);
        return TRowView{rows[i]->state, &rows[i]->values, &notChanged};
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
