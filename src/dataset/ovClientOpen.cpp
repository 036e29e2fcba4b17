// The dataset: its fields, opening and closing.
#include "ovClientU.h"

#include "ovClientInternal.h"
#include "FilterExpr.h"

#include <algorithm>
#include <atomic>

using namespace ovclient;

TovClient::TovClient(QString name) : Name(std::move(name)) {}

TovClient::~TovClient() = default;

// Fields can be added only while the dataset is closed, and a name that matches an existing field
// without regard to case raises. m_index is the field's position in m_fields.
TField *TovClient::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (Active())
        raise(QStringLiteral("Η ενέργεια δεν γίνεται σε ανοιχτό πίνακα"));
    if (FindField(name))
        raise(QStringLiteral("Το όνομα πεδίου '%1' υπάρχει δύο φορές").arg(name));
    m_fields.push_back(std::make_unique<TField>(this, name, type, size, kind));
    TField *f = m_fields.back().get();
    f->m_index = static_cast<int>(m_fields.size()) - 1;
    // Rebuilding both name maps makes the new field findable at once and empties the literal
    // cache.
    indexFieldNames();
    return f;
}

// Stores the lookup settings on the new field exactly as they are given.
TField *TovClient::AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                                  TovClient *lookupDataSet, const QString &lookupKeyFields,
                                  const QString &lookupResultField, bool cached)
{
    TField *f = AddField(name, type, size, TFieldKind::fkLookup);
    f->KeyFields = keyFields;
    f->LookupDataSet = lookupDataSet;
    f->LookupKeyFields = lookupKeyFields;
    f->LookupResultField = lookupResultField;
    f->LookupCache = cached;
    return f;
}

// Field names are matched without regard to letter case; the rules name their fields many times
// per record, so the usual spelling is found without folding.
static QString foldFieldName(const QString &name)
{
    // Any character outside ASCII calls for full Unicode case folding.
    for (QChar c : name)
        if (c.unicode() >= 128)
            return name.toCaseFolded();
    // An ASCII name without capitals comes back unchanged, with no copy made.
    const auto upper = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (upper == name.cend())
        return name;
    QString folded = name;
    // Lowers A–Z only, starting from the first capital. For example, "CustName" becomes
    // "custname".
    for (qsizetype i = upper - name.cbegin(); i < folded.size(); ++i)
        if (folded[i] >= u'A' && folded[i] <= u'Z')
            folded[i] = QChar(folded[i].unicode() + 32);
    return folded;
}

TField *TovClient::FindField(const QString &name) const
{
    // The exact spelling is tried first, since every field is registered under it, and the folded
    // form second. So "CUSTNAME" finds "CustName" through the key "custname".
    auto it = m_fieldByName.constFind(name);
    if (it == m_fieldByName.constEnd())
        it = m_fieldByName.constFind(foldFieldName(name));
    return it == m_fieldByName.constEnd() ? nullptr : m_fields[static_cast<std::size_t>(*it)].get();
}

void TovClient::indexFieldNames()
{
    m_fieldByName.clear();
    m_fieldByLiteral.clear();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Each field goes in under both its folded name and its own spelling. When the two are
        // equal, the second insert sets the same key to the same index.
        m_fieldByName.insert(foldFieldName(m_fields[i]->m_name), static_cast<int>(i));
        m_fieldByName.insert(m_fields[i]->m_name, static_cast<int>(i));
    }
}

TField *TovClient::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    raise(Name.isEmpty() ? QStringLiteral("Το πεδίο '%1' δεν βρέθηκε").arg(name)
                         : QStringLiteral("%1: Το πεδίο '%2' δεν βρέθηκε").arg(Name, name));
}

// After the first lookup, the field index is cached for this literal. An unknown name raises in
// FieldByName before anything is cached. The cache is emptied wherever the field list changes.
TField *TovClient::FieldByLiteral(const char16_t *name) const
{
    if (const auto it = m_fieldByLiteral.find(name); it != m_fieldByLiteral.end())
        return m_fields[static_cast<std::size_t>(it->second)].get();
    TField *f = FieldByName(QString::fromRawData(reinterpret_cast<const QChar *>(name),
                                                 static_cast<qsizetype>(std::char_traits<char16_t>::length(name))));
    m_fieldByLiteral.emplace(name, f->m_index);
    return f;
}

bool TovClient::HasPersistentFields() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](const auto &f) { return f->m_persistent; });
}

// Data and internal-calc fields get consecutive slots in a record's stored values, and calculated
// fields get consecutive slots in the calc vector. Any other kind gets neither. For example, the
// kinds data, calc, data, lookup give store 0, calc 0, store 1 and none.
void TovClient::bindFields()
{
    m_storedCount = 0;
    m_calcCount = 0;
    for (const auto &f : m_fields) {
        f->m_storeIndex = -1;
        f->m_calcIndex = -1;
        if (f->m_kind == TFieldKind::fkData || f->m_kind == TFieldKind::fkInternalCalc)
            f->m_storeIndex = m_storedCount++;
        else if (f->m_kind == TFieldKind::fkCalculated)
            f->m_calcIndex = m_calcCount++;
    }
}

void TovClient::checkActive() const
{
    if (!Active())
        raise(Name.isEmpty() ? QStringLiteral("Η ενέργεια δεν γίνεται σε κλειστό πίνακα")
                             : QStringLiteral("%1: Η ενέργεια δεν γίνεται σε κλειστό πίνακα").arg(Name));
}

// Both stamps become the same new value. touchAppended alone changes only the data stamp, which
// lets TakePostedData still reuse an earlier take.
void TovClient::touchData()
{
    touchAppended();
    m_rewriteStamp = m_dataStamp;
}

void TovClient::touchAppended()
{
    // One counter for every dataset: a stamp is never given twice, not even to a dataset that was
    // closed and opened again.
    static std::atomic<quint64> counter{0};
    // The counter is pre-incremented, so 0 is never handed out. TakePostedData uses 0 for a take
    // that stopped short.
    m_dataStamp = ++counter;
}

// Drops every record, version, log entry and calculated value and leaves the cursor at -1 with bof
// and eof set. The fields and the state are kept.
void TovClient::clearRecords()
{
    touchData();
    m_buffer.reset();
    m_all.clear();
    m_view.clear();
    m_versions.clear();
    m_changeLog.clear();
    m_calc.clear();
    m_calcDirty = true;
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
}

void TovClient::CreateDataSet()
{
    // This check comes before Close, which drops fields that came from a packet.
    if (m_fields.empty())
        raise(QStringLiteral("Λείπουν οι ορισμοί των πεδίων"));
    Close();
    if (BeforeOpen)
        BeforeOpen(*this);
    bindFields();
    for (const auto &f : m_fields) {
        // The field definitions take the marks the fields have at this moment.
        f->PacketAttributes = (f->Required ? packet::faRequired : 0) | (f->m_readOnly ? packet::faReadOnly : 0);
        f->PacketProperties.clear();
        f->PacketTypeWord = 0;
    }
    m_packetProperties.clear();
    clearRecords();
    openView();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterOpen)
        AfterOpen(*this);
    openCursor();
}

// The order and the filter of a dataset being opened come into force with its records; a name in
// either that is not a field leaves the dataset closed.
void TovClient::openView()
{
    m_state = TDataSetState::dsBrowse;
    try {
        resolveOrder();
        m_filter = m_filtered ? compileFilter(m_filterText) : nullptr;
    } catch (...) {
        clearRecords();
        m_state = TDataSetState::dsInactive;
        m_orderFields.clear();
        throw;
    }
    // Lookup caches and the view are built only once the order and the filter have resolved.
    buildLookupCaches();
    buildView();
}

void TovClient::Open()
{
    // This method cannot load data itself: an active dataset is left alone and a closed one
    // raises. SetData and CreateDataSet are the ways to open a dataset.
    if (Active())
        return;
    raise(Name.isEmpty() ? QStringLiteral("Λείπει πάροχος δεδομένων ή πακέτο δεδομένων")
                         : QStringLiteral("%1: Λείπει πάροχος δεδομένων ή πακέτο δεδομένων").arg(Name));
}

void TovClient::Close()
{
    if (!Active())
        return;
    // BeforeClose runs while the records are still there.
    if (BeforeClose)
        BeforeClose(*this);
    clearRecords();
    m_filter.reset();
    m_state = TDataSetState::dsInactive;
    // Fields that came from a packet go with its data.
    if (!HasPersistentFields()) {
        m_fields.clear();
        m_fieldByName.clear();
        m_fieldByLiteral.clear();
    }
    // Lookup caches of the fields that stay are emptied, so a reopen reads its lookup values
    // afresh.
    for (const auto &f : m_fields)
        f->m_lookupCache.clear();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterClose)
        AfterClose(*this);
}
