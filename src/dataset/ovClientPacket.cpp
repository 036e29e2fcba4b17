// The dataset: the change log and the data packet it gives and takes.
#include "ovClientU.h"

#include "DataFiles.h"
#include "ovClientInternal.h"

#include <algorithm>

using namespace ovclient;

namespace {

// Two types are compatible when they are equal, when they have the same value kind, or when both
// kinds are numeric. Integer and float are compatible; string and integer are not.
bool sameFieldFamily(TFieldType a, TFieldType b)
{
    if (a == b)
        return true;
    const TValueKind ka = valueKind(a);
    const TValueKind kb = valueKind(b);
    if (ka != kb) {
        const auto numeric = [](TValueKind k) {
            return k == TValueKind::Integer || k == TValueKind::Unsigned || k == TValueKind::Float
                || k == TValueKind::Decimal;
        };
        return numeric(ka) && numeric(kb);
    }
    return true;
}

} // namespace

// Makes the current data the new base. Only live versions are kept (not original, deleted or
// unused), each marked unchanged and unlinked from what it replaced, in natural order. The log is
// emptied. m_all and the view keep the same records.
void TovClient::MergeChangeLog()
{
    if (!Active())
        return;
    CheckBrowseMode();
    std::vector<std::unique_ptr<TRecord>> kept;
    kept.reserve(m_all.size());
    for (auto &v : m_versions) {
        if (v->state & (packet::rsOriginal | packet::rsDeleted | packet::rsUnused))
            continue;
        v->state = packet::rsUnchanged;
        v->replaced = nullptr;
        kept.push_back(std::move(v));
    }
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a->order < b->order; });
    m_versions = std::move(kept);
    m_changeLog.clear();
    // New stamps mean no earlier take can serve as a base afterwards.
    touchData();
}

// Undoes the newest log entry and returns false when the log is empty. With followChange, the
// cursor goes to the record that was brought back. Otherwise it keeps its position number.
bool TovClient::UndoLastChange(bool followChange)
{
    checkActive();
    CheckBrowseMode();
    if (m_changeLog.empty())
        return false;
    const TChangeEntry change = m_changeLog.back();
    m_changeLog.pop_back();
    TRecord *back = nullptr;
    switch (change.kind) {
    case packet::ckInsert:
        // The newest entry: no later change refers to the record, so it simply goes.
        removeFromView(change.row);
        // The record is erased from m_all only if it really stands at its natural position.
        if (const std::size_t pos = naturalPosition(change.row->order); pos < m_all.size() && m_all[pos] == change.row)
            m_all.erase(pos);
        change.row->state = packet::rsUnused;
        break;
    case packet::ckModify:
        removeFromView(change.row);
        // The replaced version becomes live again once its original flag is cleared. It takes over
        // the row's order key and its slot in m_all.
        change.replaced->state &= static_cast<quint8>(~packet::rsOriginal);
        change.replaced->order = change.row->order;   // the keys may have been spread out since
        m_all.set(naturalPosition(change.row->order), change.replaced);
        change.row->state = packet::rsUnused;
        back = change.replaced;
        break;
    case packet::ckDelete:
        // A deleted record comes back by clearing its deleted flag and going back in at its
        // natural position.
        change.row->state &= static_cast<quint8>(~packet::rsDeleted);
        m_all.insert(naturalPosition(change.row->order), change.row);
        back = change.row;
        break;
    default:
        break;
    }
    if (back)
        placeInView(back);
    const int pos = back && followChange ? viewPosition(back) : -1;
    moveCursorTo(pos >= 0 ? pos : m_cur);
    m_eof = m_bof = m_view.empty();
    // New stamps mean a take from before the undo is no longer reused as a base.
    touchData();
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    return true;
}

packet::DataPacket TovClient::Data()
{
    checkActive();
    CheckBrowseMode();
    return PostedData();
}

packet::DataPacket TovClient::PostedData() const
{
    std::shared_ptr<const TPostedData> taken = TakePostedData(nullptr);
    return std::move(taken->m_packet);
}

// Emits one column per stored field in m_fields order and appends each such field to stored. For a
// decimal field, the column size is its Precision. The packet properties are those kept from the
// last packet loaded.
packet::DataPacket TovClient::packetHeader(std::vector<const TField *> &stored) const
{
    packet::DataPacket p;
    for (const auto &f : m_fields) {
        if (f->m_storeIndex < 0)
            continue;
        stored.push_back(f.get());
        packet::Field pf;
        pf.name = f->m_name;
        pf.type = f->m_type;
        pf.size = valueKind(f->m_type) == TValueKind::Decimal ? f->Precision : f->m_size;
        pf.decimals = f->Decimals;
        pf.attributes = f->PacketAttributes;
        pf.properties = f->PacketProperties;
        pf.typeWord = f->PacketTypeWord;
        p.fields.push_back(std::move(pf));
    }
    p.properties = m_packetProperties;
    return p;
}

// True only when the columns are store slots 0, 1, 2 and so on, in that order.
bool TovClient::storedInOrder(const std::vector<const TField *> &stored) const
{
    // Usually the stored fields are the record's values in order, and a row is a copy of them.
    bool inOrder = stored.size() == static_cast<std::size_t>(m_storedCount);
    for (std::size_t i = 0; inOrder && i < stored.size(); ++i)
        inOrder = stored[i]->m_storeIndex == static_cast<int>(i);
    return inOrder;
}

// An unassigned slot counts as not changed.
bool TovClient::notChangedAt(const TRecord *v, const TField *field) const
{
    const auto si = static_cast<std::size_t>(field->m_storeIndex);
    if (!v->assigned[si])
        return true;
    // A blob of a modified version that equals the replaced one is marked instead of repeated.
    return v->replaced && isBlobType(field->m_type) && !v->values[si].isNull()
           && v->replaced->values[si] == v->values[si];
}

// The bitmap stays empty when no column qualifies. Otherwise it has one bit per column.
void TovClient::markNotChanged(const TRecord *v, const std::vector<const TField *> &stored, QBitArray &bits) const
{
    bits.clear();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (!notChangedAt(v, stored[i]))
            continue;
        if (bits.isEmpty())
            bits.resize(static_cast<qsizetype>(stored.size()));
        bits.setBit(static_cast<qsizetype>(i));
    }
}

// Emits one triple per log entry: the version's row number, the replaced version's row number (0
// if none) and the kind. With rows [v1, v2, v3], where v3 modified v1, the triple is 3, 1, kind.
packet::Property TovClient::changeLogProperty(const std::vector<const TRecord *> &rows) const
{
    // 1-based row numbers; a version not among the rows is 0.
    const TRowIndex index(rows);
    const auto numberOf = [&index](const TRecord *v) -> qint64 {
        const std::size_t row = index.find(v);
        return row == TRowIndex::npos ? 0 : qint64(row) + 1;
    };
    QList<qint64> log;
    log.reserve(static_cast<qsizetype>(m_changeLog.size() * 3));
    for (const TChangeEntry &e : m_changeLog)
        log << numberOf(e.row) << (e.replaced ? numberOf(e.replaced) : 0) << e.kind;
    return logProperty(log);
}

// Without a log, the take holds one unchanged row per record in natural order. With a log, it
// holds one row per used version in creation order plus the log. A previous take of this dataset
// is reused when its versions lead the current ones and no rewrite has happened since.
std::shared_ptr<const TPostedData> TovClient::TakePostedData(const std::shared_ptr<const TPostedData> &previous,
                                                             std::size_t versionLimit) const
{
    checkActive();
    auto taken = std::make_shared<TPostedData>();
    taken->m_owner = this;
    taken->m_dataStamp = m_dataStamp;
    taken->m_rewriteStamp = m_rewriteStamp;
    packet::DataPacket &p = taken->m_packet;
    std::vector<const TField *> stored;
    p = packetHeader(stored);
    const bool inOrder = storedInOrder(stored);
    const auto rowOf = [&](const TRecord *r, quint8 state) {
        packet::Row row;
        row.state = state;
        row.values.reserve(stored.size());
        // A record whose values line up with the columns is copied whole.
        if (inOrder && r->values.size() == stored.size()) {
            row.values.assign(r->values.begin(), r->values.end());
            return row;
        }
        for (const TField *f : stored)
            row.values.push_back(r->values[static_cast<std::size_t>(f->m_storeIndex)]);
        return row;
    };

    if (m_changeLog.empty()) {
        p.rows.reserve(m_all.size());
        for (const TRecord *r : m_all)
            p.rows.push_back(rowOf(r, packet::rsUnchanged));
        return taken;
    }

    // Every version in creation order, with the log's triples naming them by row number. The
    // versions of an earlier take of the same versions need no copy: their rows are in its packet.
    taken->m_byVersions = true;
    if (previous && previous->m_owner == this && previous->m_byVersions && previous->m_rewriteStamp == m_rewriteStamp
        && previous->m_versions.size() <= m_versions.size()
        && std::equal(previous->m_versions.begin(), previous->m_versions.end(), m_versions.begin(),
                      [](const TRecord *a, const auto &b) { return a == b.get(); })) {
        taken->m_base = previous;
        taken->m_baseCount = previous->m_versions.size();
    }
    std::size_t count = m_versions.size();
    // baseCount is at most m_versions.size(), so this cannot underflow. With 10 versions, a base
    // of 4 and a limit of 3, count becomes 7 and the data stamp 0.
    if (count - taken->m_baseCount > versionLimit) {
        count = taken->m_baseCount + versionLimit;
        taken->m_dataStamp = 0;
    }
    taken->m_versions.reserve(count);
    taken->m_states.reserve(count);
    // States are recorded as they are now, because Packet() may run after the records have
    // changed.
    for (std::size_t n = 0; n < count; ++n) {
        taken->m_versions.push_back(m_versions[n].get());
        taken->m_states.push_back(m_versions[n]->state);
    }
    std::vector<const TRecord *> rows;
    rows.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const TRecord *v = m_versions[n].get();
        // Unused versions get no row, and the log's row numbers skip them.
        if (v->state & packet::rsUnused)
            continue;
        rows.push_back(v);
        // Base versions are counted for numbering, but their rows come from the earlier packet.
        if (n < taken->m_baseCount)
            continue;
        packet::Row row = rowOf(v, v->state);
        // Columns that are not changed are emptied in the row. The bitmap tells the reader to take
        // them from the replaced version, as SetData does.
        markNotChanged(v, stored, row.notChanged);
        for (qsizetype i = 0; i < row.notChanged.size(); ++i)
            if (row.notChanged.testBit(i))
                row.values[static_cast<std::size_t>(i)] = TRecordValue();
        taken->m_newRows.push_back(std::move(row));
    }
    if (count < m_versions.size())
        return taken;   // stopped short: no log, only rows for the next take
    p.properties.push_back(changeLogProperty(rows));
    if (!taken->m_base)
        taken->Packet();   // no earlier rows to take: the packet is whole already
    return taken;
}

// Builds the rows at most once, under call_once. A take that is not by versions already has its
// rows. Afterwards, the new rows and the link to the base are released.
const packet::DataPacket &TPostedData::Packet() const
{
    std::call_once(m_built, [this] {
        if (!m_byVersions)
            return;
        std::vector<packet::Row> &rows = m_packet.rows;
        rows.reserve(m_newRows.size() + (m_base ? m_base->Packet().rows.size() : 0));
        if (m_base) {
            // The earlier versions that were in the earlier packet, each with its state of now.
            const std::vector<packet::Row> &earlier = m_base->Packet().rows;
            // next advances only over versions that have a row in the earlier packet. With base
            // states [used, unused, used], versions 0 and 2 read earlier rows 0 and 1.
            std::size_t next = 0;
            for (std::size_t n = 0; n < m_baseCount; ++n) {
                if (m_base->m_states[n] & packet::rsUnused)
                    continue;
                const packet::Row &row = earlier[next++];
                if (m_states[n] & packet::rsUnused)
                    continue;
                rows.push_back(row);
                // A base row keeps its values but takes the state its version had at this take.
                rows.back().state = m_states[n];
            }
        }
        // The rows of the later versions, unused ones already left out.
        for (packet::Row &row : m_newRows)
            rows.push_back(std::move(row));
        m_newRows = {};
        m_base.reset();
    });
    return m_packet;
}

// Checks only data fields, with names matched case-insensitively. It returns an empty string when
// the packet fits, and a description otherwise. A type mismatch is always reported. Without
// everyField, finding half of the fields is enough: with 5 data fields and 3 found, 6 ≥ 5 passes.
QString TovClient::PacketMismatch(const packet::DataPacket &data, bool everyField) const
{
    int wanted = 0, found = 0;
    QStringList missing;
    for (const auto &f : m_fields) {
        if (f->m_kind != TFieldKind::fkData)
            continue;
        ++wanted;
        const auto c = std::find_if(data.fields.begin(), data.fields.end(), [&](const packet::Field &pf) {
            return pf.name.compare(f->m_name, Qt::CaseInsensitive) == 0;
        });
        if (c == data.fields.end()) {
            missing << f->m_name;
            continue;
        }
        // In the message, the type names are shown without their first two characters.
        if (!sameFieldFamily(f->m_type, c->type))
            return QStringLiteral("το πεδίο '%1' έχει άλλο τύπο (αναμενόταν %2, βρέθηκε %3)")
                .arg(f->m_name, fieldTypeName(f->m_type).mid(2), fieldTypeName(c->type).mid(2));
        ++found;
    }
    if (missing.isEmpty() || (!everyField && found * 2 >= wanted))
        return {};
    if (everyField && missing.size() == 1)
        return QStringLiteral("λείπει το πεδίο '%1'").arg(missing.front());
    return QStringLiteral("δεν έχει τα πεδία του πίνακα %1 (λείπουν %2 από %3)").arg(Name).arg(missing.size()).arg(wanted);
}

// Sets columnOf, indexed by m_index, to each field's packet column, or -1. With persistent fields,
// every data field must be in the packet with a compatible type, while internal-calc fields may be
// absent. Otherwise the fields are rebuilt, one per column, and marked not persistent.
void TovClient::fieldsFromPacket(const packet::DataPacket &data, std::vector<int> &columnOf)
{
    columnOf.assign(m_fields.size(), -1);
    const auto columnByName = [&](const QString &name) {
        for (std::size_t c = 0; c < data.fields.size(); ++c)
            if (data.fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(c);
        return -1;
    };
    if (HasPersistentFields()) {
        for (const auto &f : m_fields) {
            if (f->m_kind != TFieldKind::fkData && f->m_kind != TFieldKind::fkInternalCalc)
                continue;
            const int c = columnByName(f->m_name);
            if (c < 0) {
                if (f->m_kind == TFieldKind::fkData)
                    raise(QStringLiteral("Το πεδίο '%1' δεν βρέθηκε").arg(f->m_name));
                continue;
            }
            const packet::Field &pf = data.fields[static_cast<std::size_t>(c)];
            if (!sameFieldFamily(f->m_type, pf.type))
                raise(QStringLiteral("Ασυμφωνία τύπου στο πεδίο '%1': αναμενόταν %2, βρέθηκε %3")
                          .arg(f->m_name, fieldTypeName(f->m_type).mid(2), fieldTypeName(pf.type).mid(2)));
            columnOf[static_cast<std::size_t>(f->m_index)] = c;
        }
        for (const auto &f : m_fields) {
            const int c = columnOf[static_cast<std::size_t>(f->m_index)];
            if (c < 0)
                continue;
            const packet::Field &pf = data.fields[static_cast<std::size_t>(c)];
            f->PacketAttributes = pf.attributes;
            // Properties and the type word are taken only when the types are exactly equal, not
            // just compatible.
            f->PacketProperties = f->m_type == pf.type ? pf.properties : std::vector<packet::Property>{};
            f->PacketTypeWord = f->m_type == pf.type ? pf.typeWord : 0;
        }
        return;
    }
    m_fields.clear();
    m_fieldByLiteral.clear();
    for (std::size_t c = 0; c < data.fields.size(); ++c) {
        const packet::Field &pf = data.fields[c];
        if (valueKind(pf.type) == TValueKind::Composite)
            raise(QStringLiteral("Το πεδίο '%1' έχει μη υποστηριζόμενο τύπο").arg(pf.name));
        const bool decimal = valueKind(pf.type) == TValueKind::Decimal;
        // For a decimal column, the packet size becomes Precision and the field size 0, the
        // reverse of packetHeader.
        auto f = std::make_unique<TField>(this, pf.name, pf.type, decimal ? 0 : pf.size, TFieldKind::fkData);
        f->m_persistent = false;
        f->m_index = static_cast<int>(m_fields.size());
        f->Required = pf.attributes & packet::faRequired;
        f->m_readOnly = pf.attributes & packet::faReadOnly;
        f->Visible = !(pf.attributes & packet::faHidden);
        f->Precision = decimal ? pf.size : 0;
        f->Decimals = pf.decimals;
        f->PacketAttributes = pf.attributes;
        f->PacketProperties = pf.properties;
        f->PacketTypeWord = pf.typeWord;
        m_fields.push_back(std::move(f));
        columnOf.push_back(static_cast<int>(c));
    }
    // columnOf was sized for the old field list before these pushes. Resizing and renumbering
    // leaves field i on column i.
    columnOf.resize(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        columnOf[i] = static_cast<int>(i);
    indexFieldNames();
}

void TovClient::SetData(const packet::DataPacket &data)
{
    SetData(packet::DataPacket(data));
}

// Reopens the dataset from a packet: it maps the fields, turns rows into record versions, rebuilds
// the change log and natural order, then opens the view and cursor. A broken log raises before the
// dataset opens.
void TovClient::SetData(packet::DataPacket &&data)
{
    Close();
    if (!HasPersistentFields()) {
        m_fields.clear();
        m_fieldByName.clear();
        m_fieldByLiteral.clear();
    }
    std::vector<int> columnOf;
    fieldsFromPacket(data, columnOf);
    if (BeforeOpen)
        BeforeOpen(*this);
    bindFields();
    clearRecords();

    // Rows become record versions; the change log links them. When the packet's columns are the
    // stored fields in their order (the usual case), a row's values become the record's in place.
    const std::vector<std::uint32_t> log = data.changeLog();
    const std::size_t rowCount = data.rows.size();
    // True when the packet columns are exactly the store slots, in order.
    bool sameColumns = data.fields.size() == static_cast<std::size_t>(m_storedCount);
    for (const auto &f : m_fields)
        if (f->m_storeIndex >= 0 && columnOf[static_cast<std::size_t>(f->m_index)] != f->m_storeIndex)
            sameColumns = false;
    std::vector<TRecord *> byRow(rowCount, nullptr);
    m_versions.reserve(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        packet::Row &row = data.rows[i];
        std::unique_ptr<TRecord> r;
        if (sameColumns && row.values.size() == data.fields.size()) {
            r = TRecord::Make(static_cast<std::size_t>(m_storedCount));
            r->assigned.assign(static_cast<std::size_t>(m_storedCount), false);
        } else {
            r.reset(newRecord());
        }
        // Without a log, every row counts as unchanged, whatever state it carries.
        r->state = log.empty() ? quint8(packet::rsUnchanged) : row.state;
        for (const auto &f : m_fields) {
            const int c = columnOf[static_cast<std::size_t>(f->m_index)];
            if (c < 0 || f->m_storeIndex < 0)
                continue;
            const auto si = static_cast<std::size_t>(f->m_storeIndex);
            // A not-changed bit leaves the slot unassigned, so the log pass below can fill it from
            // the replaced version.
            const bool notChanged = row.notChanged.size() > c && row.notChanged.testBit(c);
            if (static_cast<std::size_t>(c) < row.values.size()) {
                TRecordValue &v = row.values[static_cast<std::size_t>(c)];
                // A value that has its stored form already (as a packet gives it) is taken as it is.
                if (v.isNull())
                    r->values[si] = TRecordValue();
                else if (f->HasStoredForm(v))
                    r->values[si] = std::move(v);
                else
                    r->values[si] = f->Convert(v.toVariant());
            } else if (const QVariant v = r->values[si].toVariant(); !v.isNull()) {
                r->values[si] = f->Convert(v);
            }
            r->assigned.set(si, !notChanged);
        }
        byRow[i] = r.get();
        m_versions.push_back(std::move(r));
    }
    for (std::size_t t = 0; t + 2 < log.size(); t += 3) {
        const std::uint32_t row = log[t];
        const std::uint32_t replaced = log[t + 1];
        const std::uint32_t kind = log[t + 2];
        // Row numbers are 1-based. A row of 0 is invalid, a replaced value of 0 means none, and
        // any number past the row count raises.
        if (row == 0 || row > rowCount || replaced > rowCount)
            raise(QStringLiteral("Το ημερολόγιο αλλαγών του πακέτου δεδομένων είναι κατεστραμμένο"));
        TRecord *r = byRow[row - 1];
        TRecord *old = replaced ? byRow[replaced - 1] : nullptr;
        if (old && kind == packet::ckModify) {
            r->replaced = old;
            // Values marked "not changed" come from the version this one replaced.
            for (std::size_t si = 0; si < r->values.size(); ++si)
                if (!r->assigned[si] && r->values[si].isNull()) {
                    r->values[si] = old->values[si];
                    r->assigned.set(si, old->assigned[si]);
                }
        }
        m_changeLog.push_back(TChangeEntry{r, old, kind});
    }
    // Natural order: packet order, a newer version standing where its first version stood.
    std::int64_t key = 0;
    // This relies on a replaced version coming before its replacement in row order, as
    // TakePostedData writes them. Keys step by kOrderGap, and a newer version shares its
    // predecessor's key.
    for (auto &v : m_versions) {
        if (v->replaced)
            v->order = v->replaced->order;
        else
            v->order = (key += kOrderGap);
    }
    std::vector<TRecord *> visible;
    visible.reserve(m_versions.size());
    for (auto &v : m_versions)
        if (!(v->state & (packet::rsOriginal | packet::rsDeleted | packet::rsUnused)))
            visible.push_back(v.get());
    // Without a change log the packet's rows are in natural order already.
    const auto byOrder = [](const TRecord *a, const TRecord *b) { return a->order < b->order; };
    // The is_sorted check skips sorting in the usual case. The stable sort keeps packet order
    // among equal keys.
    if (!std::is_sorted(visible.begin(), visible.end(), byOrder))
        std::stable_sort(visible.begin(), visible.end(), byOrder);
    m_all.assign(std::move(visible));

    m_packetProperties.clear();
    // CHANGE_LOG is dropped because m_changeLog now holds the log, and TakePostedData writes a
    // fresh one.
    for (const auto &prop : data.properties)
        if (prop.name.compare(u"CHANGE_LOG", Qt::CaseInsensitive) != 0)
            m_packetProperties.push_back(prop);

    openView();
    touchData();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterOpen)
        AfterOpen(*this);
    openCursor();
}
