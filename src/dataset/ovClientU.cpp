/*
 * Keeps a table in memory and serves it through a cursor, an edit buffer and a change log. TField
 * describes a column and converts values into its stored form, while TovClient holds the records:
 * m_versions owns every record version, m_all lists the current ones sorted by a 64-bit
 * natural-order key, and m_view holds those that pass the filter, sorted by the active order, with
 * m_cur indexing it. Edits happen in a copied buffer that Post folds back into m_all and m_view;
 * when logging is on, the old version is kept and linked through the change log that Data writes
 * out and SetData reads back. Calculated and lookup values are not stored but computed through
 * OnCalcFields and the lookup source when read. Each state change and move runs the Before/After
 * callbacks and tells registered observers, whose notifications DisableControls can defer.
 */
#include "ovClientU.h"

#include "FilterExpr.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// The gap between neighbouring natural-order keys is 2^32, so orderKeyBefore can halve a gap about
// 32 times before the keys must be renumbered; with keys 2^32 and 2^33, a record inserted between
// them gets 1.5 × 2^32.
constexpr std::int64_t kOrderGap = std::int64_t(1) << 32;

// Every failure in this file leaves through here as an EDatabaseError carrying the message; being
// noreturn, it lets value-returning functions end with a call to it.
[[noreturn]] void raise(const QString &text) { throw EDatabaseError(text); }

// Builds the common conversion message, for example "'abc' is not a valid integer value", quoting
// the input as it was given.
QString invalidValue(const QString &text, const char *what)
{
    return QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what));
}

// Numbers typed by a Greek user may carry a decimal comma.
bool parseFloat(const QString &text, double *out)
{
    // Leading and trailing blanks are dropped, and blank text counts as a failure, leaving *out
    // untouched.
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // The comma becomes a dot only when the text has no dot, so "3,5" reads as 3.5.
    if (!s.contains(u'.'))
        s.replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

// Reads a trimmed base-ten 64-bit integer; on failure *out keeps its value, and the false result
// tells the caller to raise or fall back.
bool parseInteger(const QString &text, qint64 *out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

// The platform's date-time: days since 1899-12-30, the fraction the time of day.
const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

// Turns a day count into a UTC date-time. Whole days are added to the epoch and the fraction is
// added as milliseconds, taken as a magnitude: -1.25 gives ms = -108000000, dayPart = -1, timeMs =
// |-108000000 + 86400000| = 21600000, so 1899-12-29 06:00.
QDateTime fromOleDate(double days)
{
    // Rounding rather than truncating keeps a product such as 43199999.9999 from losing a
    // millisecond.
    const auto ms = static_cast<qint64>(std::llround(days * 86400000.0));
    // Negative values keep the time of day positive, as the platform counts them.
    const qint64 dayPart = static_cast<qint64>(std::trunc(days));
    const qint64 timeMs = std::llabs(ms - dayPart * 86400000);
    return kOleEpoch.addDays(dayPart).addMSecs(timeMs);
}

// Counts milliseconds from the epoch to dt and divides by a day's length, so 1900-01-01 12:00
// gives 2.5; times before the epoch come out as a plain signed fraction.
double toOleDate(const QDateTime &dt)
{
    const qint64 ms = kOleEpoch.msecsTo(dt);
    return static_cast<double>(ms) / 86400000.0;
}

// Tries each layout in turn and returns the first valid parse: day-first layouts come before ISO
// ones and longer layouts before shorter, so "31/12/2020" falls through to the third. Text
// matching none gives an invalid QDateTime, which callers must test.
QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "d/M/yyyy", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "ddMMyyyy"};
    for (const char *fmt : formats) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid()) {
            // The parsed wall-clock date and time are kept and only labelled UTC, so no time-zone
            // shift happens.
            dt.setTimeSpec(Qt::UTC);
            return dt;
        }
    }
    return {};
}

// Produces the shortest text that reads back to the same double, so 0.1 gives "0.1" rather than a
// 17-digit form.
QString floatText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Decides whether a packet column may feed a persistent field: equal types pass, equal value kinds
// pass, and differing kinds pass only when both are numeric. An integer column may therefore fill
// a float field, but not a text one.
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

// A value as the platform's AsString shows it (null: empty).
QString valueText(const QVariant &v)
{
    // Null gives an empty string. Each other type gets a fixed layout, with dates written
    // day-first so that the text parses back through parseDateTime.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        return floatText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone, so 2020-05-01 00:00 reads
        // "01/05/2020".
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        // Bytes are shown one character per byte as Latin-1, with no decoding of multi-byte text.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace

// Turns a semicolon list into trimmed names and drops blanks, so " A; ;B " gives ["A", "B"]. Every
// field and index list in this file goes through it.
QStringList splitFieldNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TovClient *dataSet, QString name, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
    // A string field declared without a size gets 20 characters, which Convert then enforces by
    // truncation.
    if (m_size == 0 && isStringType(type))
        m_size = 20;
}

// The value depends on the dataset's state rather than on the field: the key buffer during SetKey,
// the edit buffer while editing, and the current view record otherwise.
QVariant TField::AsVariant() const { return m_dataSet->currentValue(this); }

bool TField::IsNull() const { return AsVariant().isNull(); }

// Null reads as 0. Whole-number types pass through, and booleans become 1 or 0.
qint64 TField::AsInteger() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
        // nearbyint follows the current rounding mode, ties to even by default, so 2.5 gives 2 and
        // 3.5 gives 4.
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    default: {
        const QString s = v.toString();
        qint64 i = 0;
        if (parseInteger(s, &i))
            return i;
        // Any other type is read through its text, so a date that is not a number raises here.
        raise(invalidValue(s, "integer value"));
    }
    }
}

// Null reads as 0. Dates become day counts from the epoch, the same form that fromOleDate reads
// back.
double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return toOleDate(v.toDateTime());
    case QMetaType::QDate:
        return toOleDate(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QTime:
        // A time alone becomes a fraction of a day, so 06:00 gives 0.25.
        return QTime(0, 0).msecsTo(v.toTime()) / 86400000.0;
    default: {
        const QString s = v.toString();
        double d = 0;
        if (parseFloat(s, &d))
            return d;
        raise(invalidValue(s, "floating point value"));
    }
    }
}

QString TField::AsString() const
{
    return valueText(AsVariant());
}

// Null gives an invalid QDateTime. Numbers are taken as day counts through fromOleDate, and text
// must match one of parseDateTime's layouts or this raises.
QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        // A time alone is placed on the epoch date, so its day count is just the fraction.
        return QDateTime(kOleEpoch.date(), v.toTime(), Qt::UTC);
    case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int:
        return fromOleDate(v.toDouble());
    default: {
        const QDateTime dt = parseDateTime(v.toString());
        if (!dt.isValid())
            raise(invalidValue(v.toString(), "date and time"));
        return dt;
    }
    }
}

// Null reads as false. Text accepts true or false in any case, "1", "0" and blank, and any other
// text raises; values of other types go to QVariant::toBool.
bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0" || s.isEmpty())
            return false;
        raise(invalidValue(s, "boolean value"));
    }
    return v.toBool();
}

void TField::SetAsVariant(const QVariant &value) { m_dataSet->setFieldValue(this, value); }

// Coerces an incoming value into the form the field stores, raising on text that does not parse.
// setFieldValue, insert defaults, SetData, lookups and locate all pass values through here. Null
// stays null.
QVariant TField::Convert(const QVariant &value) const
{
    if (value.isNull())
        return {};
    // isText decides, in each branch below, whether the parsing rules or plain type conversion
    // apply.
    const bool isText = value.typeId() == QMetaType::QString;
    // An empty text clears a field that does not hold text, as the platform's editors do.
    if (isText && value.toString().isEmpty() && valueKind(m_type) != TValueKind::Text
        && valueKind(m_type) != TValueKind::Bytes)
        return {};
    switch (valueKind(m_type)) {
    case TValueKind::Integer: {
        // Text is parsed after trimming; "12.0" raises because parseInteger takes no fraction.
        if (isText) {
            qint64 i = 0;
            if (!parseInteger(value.toString(), &i))
                raise(invalidValue(value.toString(), "integer value"));
            return QVariant(i);
        }
        // Doubles round as in AsInteger, so 2.5 stores 2.
        if (value.typeId() == QMetaType::Double)
            return QVariant(static_cast<qint64>(std::nearbyint(value.toDouble())));
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        // Other types go through QVariant's own conversion; one it cannot convert raises, quoting
        // the value's text.
        bool ok = false;
        const qint64 i = value.toLongLong(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "integer value"));
        return QVariant(i);
    }
    case TValueKind::Unsigned: {
        bool ok = false;
        // Unsigned text is trimmed and read with toULongLong, so "-1" fails and raises.
        const quint64 u = isText ? value.toString().trimmed().toULongLong(&ok) : value.toULongLong(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "integer value"));
        return QVariant(u);
    }
    case TValueKind::Boolean: {
        // Only the words true and false are accepted here, in any letter case; unlike AsBoolean,
        // "1" and "0" given as text raise.
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            raise(invalidValue(s, "boolean value"));
        }
        return value.toBool();
    }
    case TValueKind::Float: {
        if (isText) {
            double d = 0;
            if (!parseFloat(value.toString(), &d))
                raise(invalidValue(value.toString(), "floating point value"));
            return d;
        }
        // A date-time stored in a float field becomes its day count since the epoch.
        if (value.typeId() == QMetaType::QDateTime)
            return toOleDate(value.toDateTime());
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "floating point value"));
        return d;
    }
    // Decimal values are stored as text. Incoming text is only checked with parseFloat and is then
    // kept as typed, with a lone comma turned into a dot, so " 3,5 " stores "3.5".
    case TValueKind::Decimal: {
        double d = 0;
        if (isText) {
            if (!parseFloat(value.toString(), &d))
                raise(invalidValue(value.toString(), "BCD value"));
            QString s = value.toString().trimmed();
            if (!s.contains(u'.'))
                s.replace(u',', u'.');
            return s;
        }
        // A non-text value passes through a double and is stored as its shortest text, so 0.1
        // stores "0.1".
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "BCD value"));
        return floatText(d);
    }
    // Every source is first turned into a UTC date-time and then cut down to the field's kind.
    case TValueKind::Date: case TValueKind::Time: case TValueKind::DateTime: {
        QDateTime dt;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            // A date-time in another time spec keeps its wall-clock date and time and is only
            // relabelled UTC.
            if (dt.timeSpec() != Qt::UTC)
                dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
            break;
        case QMetaType::QDate:
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
            break;
        case QMetaType::QTime:
            dt = QDateTime(kOleEpoch.date(), value.toTime(), Qt::UTC);
            break;
        // Numbers are day counts as in fromOleDate, so 2.5 becomes 1900-01-01 12:00.
        case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int:
            dt = fromOleDate(value.toDouble());
            break;
        default:
            dt = parseDateTime(value.toString());
            break;
        }
        if (!dt.isValid())
            raise(invalidValue(value.toString(), "date and time"));
        // A date field keeps only the date, and a time field only the time.
        if (valueKind(m_type) == TValueKind::Date)
            return dt.date();
        if (valueKind(m_type) == TValueKind::Time)
            return dt.time();
        return dt;
    }
    case TValueKind::Text: {
        // Non-text values are stored as valueText shows them, so a boolean stores "True".
        QString s = isText ? value.toString() : valueText(value);
        // Only string types are cut to their size: with size 5, "abcdefg" stores "abcde".
        if (isStringType(m_type) && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case TValueKind::Bytes: {
        // Anything not already bytes is stored as its UTF-8 text; only the fixed and variable byte
        // types are cut to their size.
        QByteArray b = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        if ((m_type == TFieldType::ftBytes || m_type == TFieldType::ftVarBytes) && m_size > 0 && b.size() > m_size)
            b.truncate(m_size);
        return b;
    }
    // Composite kinds have no storage form and fall through to the error below.
    case TValueKind::Composite:
        break;
    }
    raise(QStringLiteral("Field '%1' is of an unsupported type").arg(DisplayName()));
}

// ---------------------------------------------------------------------------------------------
// TovClient: fields, open and close

TovClient::TovClient(QString name) : Name(std::move(name)) {}

TovClient::~TovClient() = default;

// Fields may only be added while the dataset is closed. The duplicate check goes through FindField
// and so ignores letter case. m_index is the field's position in m_fields and is later used for
// key buffers and for packet column mapping.
TField *TovClient::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (Active())
        raise(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FindField(name))
        raise(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_fields.push_back(std::make_unique<TField>(this, name, type, size, kind));
    TField *f = m_fields.back().get();
    f->m_index = static_cast<int>(m_fields.size()) - 1;
    // The whole name index is rebuilt so that FindField sees the new field at once.
    indexFieldNames();
    return f;
}

// Creates a lookup field whose value comes from LookupDataSet. The stored settings are read by
// buildLookupCaches when the dataset opens and by lookupValue on each read.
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
    // Any character outside ASCII sends the name through full Unicode case folding.
    for (QChar c : name)
        if (c.unicode() >= 128)
            return name.toCaseFolded();
    // Pure ASCII names only need A to Z lowered, which is cheaper than folding.
    QString folded = name;
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

// The spelling as given is tried first, because indexFieldNames stores it alongside the folded
// form; only a miss pays for folding. "CUSTNAME" finds a field named "CustName" through the key
// "custname".
TField *TovClient::FindField(const QString &name) const
{
    auto it = m_fieldByName.constFind(name);
    if (it == m_fieldByName.constEnd())
        it = m_fieldByName.constFind(foldFieldName(name));
    return it == m_fieldByName.constEnd() ? nullptr : m_fields[static_cast<std::size_t>(*it)].get();
}

// Each field is entered under its folded name and under its spelling as given, both pointing at
// its position in m_fields.
void TovClient::indexFieldNames()
{
    m_fieldByName.clear();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fieldByName.insert(foldFieldName(m_fields[i]->m_name), static_cast<int>(i));
        m_fieldByName.insert(m_fields[i]->m_name, static_cast<int>(i));
    }
}

// Uses the same lookup as FindField, but a missing name raises, and the message names the dataset
// when it has a name.
TField *TovClient::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    raise(Name.isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                         : QStringLiteral("%1: Field '%2' not found").arg(Name, name));
}

// Fields created from a packet are not persistent, so when only those exist, Close and SetData
// discard the whole field list.
bool TovClient::HasPersistentFields() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](const auto &f) { return f->m_persistent; });
}

// Hands out value slots. Data and internal-calc fields get consecutive store indexes into
// TRecord::values, calculated fields get consecutive indexes into the calc vector, and other kinds
// get neither. Fields Data, Calc, Lookup and InternalCalc therefore get store 0, calc 0, none and
// store 1.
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

// Guard used by every operation that needs open data; the message names the dataset when it has a
// name.
void TovClient::checkActive() const
{
    if (!Active())
        raise(Name.isEmpty() ? QStringLiteral("Cannot perform this operation on a closed dataset")
                             : QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name));
}

// Drops all record data. m_versions owns the records, while m_all, m_view and the change log only
// point into it, so clearing m_versions frees them. The cursor goes to -1 with both end flags set,
// and calculated values are marked for recomputation.
void TovClient::clearRecords()
{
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

// Opens an empty dataset from the fields already defined. The state must be dsBrowse before
// resolveOrder runs, because it does nothing on a closed dataset. The view is built before
// observers hear of the change, and openCursor runs last so that AfterScroll sees the opened data.
void TovClient::CreateDataSet()
{
    if (m_fields.empty())
        raise(QStringLiteral("Field definitions missing"));
    Close();
    if (BeforeOpen)
        BeforeOpen(*this);
    bindFields();
    for (const auto &f : m_fields) {
        // The field definitions take the marks the fields have at this moment.
        f->PacketAttributes = (f->Required ? packet::faRequired : 0) | (f->m_readOnly ? packet::faReadOnly : 0);
        // Packet-only properties are reset, since a created dataset has no packet behind it.
        f->PacketProperties.clear();
        f->PacketTypeWord = 0;
    }
    m_packetProperties.clear();
    clearRecords();
    m_state = TDataSetState::dsBrowse;
    resolveOrder();
    buildLookupCaches();
    buildView();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterOpen)
        AfterOpen(*this);
    openCursor();
}

// Opening needs data, which only CreateDataSet or SetData supply, so this succeeds only as a no-op
// on a dataset that is already open and raises otherwise.
void TovClient::Open()
{
    if (Active())
        return;
    raise(Name.isEmpty() ? QStringLiteral("Missing data provider or data packet")
                         : QStringLiteral("%1: Missing data provider or data packet").arg(Name));
}

// BeforeClose runs while the data is still present. Afterwards the records are gone and the state
// is dsInactive before observers and AfterClose are told.
void TovClient::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    clearRecords();
    m_state = TDataSetState::dsInactive;
    // Fields that came from a packet go with its data.
    if (!HasPersistentFields()) {
        m_fields.clear();
        m_fieldByName.clear();
    }
    // Persistent fields survive closing, but their cached lookup values are dropped so that the
    // next open rebuilds them.
    for (const auto &f : m_fields)
        f->m_lookupCache.clear();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterClose)
        AfterClose(*this);
}

// ---------------------------------------------------------------------------------------------
// Records, order and view

TRecord *TovClient::newRecord() const
{
    // The caller owns the new record. It has one null value and one false assigned flag per stored
    // field, so it must be made after bindFields has counted them.
    auto *r = new TRecord;
    r->values.resize(static_cast<std::size_t>(m_storedCount));
    r->assigned.assign(static_cast<std::size_t>(m_storedCount), false);
    return r;
}

// Picks the record that field reads and writes use: the record being calculated during
// OnCalcFields, then the edit buffer while editing or inserting, then the cursor's record. On an
// empty view it gives null.
TRecord *TovClient::activeRecord() const
{
    if (m_state == TDataSetState::dsCalcFields && m_calcRecord)
        return m_calcRecord;
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && m_buffer)
        return m_buffer.get();
    if (m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        return m_view[static_cast<std::size_t>(m_cur)];
    return nullptr;
}

// Rebuilds the sort fields together with a direction flag and a case flag for each.
// IndexFieldNames takes precedence over IndexName. A named index must exist and every listed field
// must exist, or this raises. An index's options apply to all its fields, while DescFields and
// CaseInsFields turn the flags on for single fields.
void TovClient::resolveOrder()
{
    m_orderFields.clear();
    m_orderDescending.clear();
    m_orderCaseInsensitive.clear();
    if (!Active())
        return;
    QString fields;
    QStringList desc;
    QStringList caseIns;
    TIndexOptions options = 0;
    if (!m_indexFieldNames.isEmpty()) {
        fields = m_indexFieldNames;
    } else if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef &d) {
            return d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == IndexDefs.end())
            raise(QStringLiteral("Index '%1' not found").arg(m_indexName));
        fields = it->Fields;
        options = it->Options;
        desc = splitFieldNames(it->DescFields);
        caseIns = splitFieldNames(it->CaseInsFields);
    }
    for (const QString &name : splitFieldNames(fields)) {
        TField *f = FieldByName(name);
        m_orderFields.push_back(f);
        const auto listed = [&](const QStringList &l) {
            return std::any_of(l.begin(), l.end(), [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        };
        // A field sorts descending if the whole index is descending or if it is named in
        // DescFields, compared without case.
        m_orderDescending.push_back((options & ixDescending) != 0 || listed(desc));
        m_orderCaseInsensitive.push_back((options & ixCaseInsensitive) != 0 || listed(caseIns));
    }
}

// Orders two records by the sort fields, negating each field's result when it is descending. A
// null sorts before any value, and calculated or lookup sort fields compare as equal. Ties fall
// back to the natural-order key, so records with equal sort values keep their natural order and
// binary searches over the view can find one exact spot.
int TovClient::compareRecords(const TRecord *a, const TRecord *b) const
{
    for (std::size_t i = 0; i < m_orderFields.size(); ++i) {
        const TField *f = m_orderFields[i];
        int c = 0;
        if (f->m_storeIndex >= 0) {
            // Stored nulls are always invalid variants, which is cheaper to test than isNull().
            const QVariant &x = a->values[static_cast<std::size_t>(f->m_storeIndex)];
            const QVariant &y = b->values[static_cast<std::size_t>(f->m_storeIndex)];
            if (!x.isValid() || !y.isValid())
                c = x.isValid() == y.isValid() ? 0 : (x.isValid() ? 1 : -1);
            else
                c = compareFieldValues(x, y, m_orderCaseInsensitive[i]);
        }
        if (c != 0)
            return m_orderDescending[i] ? -c : c;
    }
    return a->order < b->order ? -1 : a->order > b->order ? 1 : 0;
}

// Strict less-than over compareRecords, used for sorting and for binary searches in the view.
struct TovClient::ViewLess {
    const TovClient *ds;
    bool operator()(const TRecord *a, const TRecord *b) const { return ds->compareRecords(a, b) < 0; }
};

// Passes every record when filtering is off or no expression is compiled. The filter asks for
// values through the callback: stored fields are read directly, lookup fields are resolved without
// a calc vector, and calculated fields run OnCalcFields at most once per record, and only if the
// expression needs them.
bool TovClient::passesFilter(const TRecord *record)
{
    if (!m_filtered || !m_filter)
        return true;
    std::vector<QVariant> calc;
    bool calcDone = false;
    return m_filter->matches([&](const TField *f) -> QVariant {
        if (f->m_storeIndex >= 0)
            return record->values[static_cast<std::size_t>(f->m_storeIndex)];
        if (f->m_kind == TFieldKind::fkLookup)
            return lookupValue(f, record, nullptr);
        if (!calcDone) {
            // computeCalcFields takes a mutable record because OnCalcFields may set internal-calc
            // values in it.
            computeCalcFields(const_cast<TRecord *>(record), calc);
            calcDone = true;
        }
        return f->m_calcIndex >= 0 && f->m_calcIndex < static_cast<int>(calc.size())
            ? calc[static_cast<std::size_t>(f->m_calcIndex)] : QVariant();
    }, FilterCaseInsensitive);
}

// Rebuilds the view from scratch: the records of m_all that pass the filter, taken in natural
// order, then sorted when an order is set.
void TovClient::buildView()
{
    std::vector<TRecord *> view;
    view.reserve(m_all.size());
    for (TRecord *r : m_all)
        if (passesFilter(r))
            view.push_back(r);
    // With no sort fields the view simply keeps natural order.
    if (!m_orderFields.empty())
        std::stable_sort(view.begin(), view.end(), ViewLess{this});
    m_view.assign(std::move(view));
}

// Adds one record to the sorted view without re-sorting; a record the filter rejects stays out.
void TovClient::placeInView(TRecord *record)
{
    if (!passesFilter(record))
        return;
    const ViewLess less{this};
    // The partition point is the first record that sorts after the new one, so the new record goes
    // after every record that sorts before it or equal to it.
    m_view.insert(m_view.partitionPoint([&](const TRecord *r) { return !less(record, r); }), record);
}

// Finds a record by binary search on its current values, which relies on the view being sorted by
// the same rule.
int TovClient::viewPosition(const TRecord *record) const
{
    const ViewLess less{this};
    const std::size_t pos = m_view.partitionPoint([&](const TRecord *r) { return less(r, record); });
    if (pos < m_view.size() && m_view[pos] == record)
        return static_cast<int>(pos);
    // The record's values changed since it was placed: fall back to a scan.
    const std::size_t found = m_view.find(record);
    // -1 means the record is not in the view, for example because the filter rejects it.
    return found == m_view.size() ? -1 : static_cast<int>(found);
}

// A record that is not in the view leaves the view unchanged.
void TovClient::removeFromView(TRecord *record)
{
    const int pos = viewPosition(record);
    if (pos >= 0)
        m_view.erase(static_cast<std::size_t>(pos));
}

// Spreads the keys of m_all evenly again, 2^32 apart in natural order, so every gap can again be
// halved.
void TovClient::renumberOrder()
{
    std::int64_t key = 0;
    for (TRecord *r : m_all) {
        key += kOrderGap;
        r->order = key;
    }
}

// A natural-order key just before `next` (at the end when next is null), making room when needed.
std::int64_t TovClient::orderKeyBefore(const TRecord *next)
{
    // At most two tries are made: if the gap before next is used up, renumbering restores it and
    // the second try succeeds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Appending takes the last key plus a gap, and an empty dataset starts at 2^32.
        if (!next)
            return m_all.empty() ? kOrderGap : m_all.back()->order + kOrderGap;
        const std::size_t pos = naturalPosition(next->order);
        const std::int64_t hi = next->order;
        // Before the first record the lower bound is two gaps below it, so with the first key at
        // 2^32 the new key is 0.
        const std::int64_t lo = pos == 0 ? hi - 2 * kOrderGap : m_all[pos - 1]->order;
        // Keys that differ by 1 leave no integer between them, which forces a renumbering.
        if (hi - lo >= 2)
            return lo + (hi - lo) / 2;
        renumberOrder();
    }
    raise(QStringLiteral("Record order exhausted"));
}

// Gives the index of the first record in m_all whose key is not below order; m_all is kept sorted
// by key, so this is the record's natural slot.
std::size_t TovClient::naturalPosition(std::int64_t order) const
{
    return m_all.partitionPoint([order](const TRecord *r) { return r->order < order; });
}

// ---------------------------------------------------------------------------------------------
// Cursor

bool TovClient::IsEmpty() const
{
    // A pending insert counts as a record, so the dataset is not empty while one is open.
    return m_view.empty() && m_state != TDataSetState::dsInsert;
}

int TovClient::RecordCount() const
{
    // Counts the records in the filtered view; a pending insert is not counted.
    checkActive();
    return static_cast<int>(m_view.size());
}

int TovClient::RecNo() const
{
    // Gives the one-based position in the view, or -1 while inserting or with no current record.
    if (!Active() || m_state == TDataSetState::dsInsert || m_cur < 0)
        return -1;
    return m_cur + 1;
}

// Only sets a flag; ensureCurrentCalc does the work on the next read of a calculated or lookup
// field.
void TovClient::refreshCurrentCalc()
{
    // Calculated values are computed when first read: rules assign many fields per record and
    // each assignment would otherwise run OnCalcFields again.
    m_calcDirty = true;
}

// Computes the current record's calculated values into m_calc at most once between changes of
// record or value.
void TovClient::ensureCurrentCalc()
{
    if (!m_calcDirty)
        return;
    m_calcDirty = false;
    TRecord *r = activeRecord();
    if (r && m_calcCount > 0) {
        try {
            computeCalcFields(r, m_calc);
        } catch (...) {
            // If OnCalcFields throws, the flag is set again so the next read retries instead of
            // using a partial result.
            m_calcDirty = true;
            throw;
        }
    } else {
        // Without a current record, or with no calculated fields, the values are all null.
        m_calc.assign(static_cast<std::size_t>(m_calcCount), QVariant());
    }
}

// Clamps the position into the view, so callers may pass a position past either end; an empty view
// sets -1 and both end flags. Otherwise the eof and bof flags are left to the caller.
void TovClient::moveCursorTo(int position)
{
    const int n = static_cast<int>(m_view.size());
    if (n == 0) {
        m_cur = -1;
        m_eof = m_bof = true;
    } else {
        // With 3 records, position 5 becomes 2 and position -1 becomes 0.
        m_cur = std::clamp(position, 0, n - 1);
    }
    refreshCurrentCalc();
}

// Every scroll runs in this order: BeforeScroll, the move, the observers, AfterScroll. If
// BeforeScroll throws, the cursor does not move.
void TovClient::doScrollEvents(const std::function<void()> &move)
{
    if (BeforeScroll)
        BeforeScroll(*this);
    move();
    notify([](TDataSetObserver *o) { o->dataSetScrolled(); });
    if (AfterScroll)
        AfterScroll(*this);
}

// A freshly opened dataset stands on its first record; like the platform it reports a scroll only
// when there is a record to stand on.
void TovClient::openCursor()
{
    // moveCursorTo also marks calculated values stale, so the first read computes them for the
    // opening record.
    moveCursorTo(0);
    m_bof = true;
    m_eof = m_view.empty();
    notify([](TDataSetObserver *o) { o->dataSetScrolled(); });
    if (!m_view.empty() && AfterScroll)
        AfterScroll(*this);
}

// Any pending edit is posted or cancelled before the cursor moves.
void TovClient::First()
{
    checkActive();
    CheckBrowseMode();
    doScrollEvents([this] {
        moveCursorTo(0);
        m_bof = true;
        m_eof = m_view.empty();
    });
}

void TovClient::Last()
{
    checkActive();
    CheckBrowseMode();
    doScrollEvents([this] {
        // On an empty view this passes -1, and moveCursorTo then sets the empty state.
        moveCursorTo(static_cast<int>(m_view.size()) - 1);
        m_eof = true;
        m_bof = m_view.empty();
    });
}

// Moves by up to distance records and returns how many were actually moved, negative when moving
// back. With 5 records and the cursor on index 3, MoveBy(5) reaches index 4, returns 1 and sets
// eof.
int TovClient::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    // Standing at the end in the direction of travel means no move: BeforeScroll still fires, but
    // the observers and AfterScroll do not.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof)) {
        if (BeforeScroll)
            BeforeScroll(*this);
        return 0;
    }
    int moved = 0;
    doScrollEvents([&] {
        const int n = static_cast<int>(m_view.size());
        // Both flags are cleared first, and only an attempt past an edge sets the matching one.
        m_eof = m_bof = false;
        const long target = static_cast<long>(m_cur) + distance;
        if (target >= n) {
            moved = n - 1 - m_cur;
            m_eof = true;
            moveCursorTo(n - 1);
        } else if (target < 0) {
            moved = -m_cur;
            m_bof = true;
            moveCursorTo(0);
        } else {
            moved = distance;
            moveCursorTo(static_cast<int>(target));
        }
        // With no records both flags end set whatever the direction.
        if (n == 0)
            m_eof = m_bof = true;
    });
    return moved;
}

void TovClient::Next() { MoveBy(1); }

void TovClient::Prior() { MoveBy(-1); }

// A number outside 1 to RecordCount, or the current number, is ignored without any events.
void TovClient::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()) || recNo == m_cur + 1)
        return;
    doScrollEvents([&] {
        moveCursorTo(recNo - 1);
        m_eof = m_bof = false;
    });
}

// ---------------------------------------------------------------------------------------------
// Editing

void TovClient::setState(TDataSetState state)
{
    // Observers hear of a state change only when the state really changes.
    if (m_state == state)
        return;
    m_state = state;
    notify([](TDataSetObserver *o) { o->stateChanged(); });
}

// Leaves edit, insert or set-key mode. Observers first push editor contents into the buffer
// through updateRecord; a modified buffer is then posted, which may raise, and an untouched one is
// cancelled. Leaving set-key mode sends no notification.
void TovClient::CheckBrowseMode()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        notify([](TDataSetObserver *o) { o->updateRecord(); });
        if (m_modified)
            Post();
        else
            Cancel();
    } else if (m_state == TDataSetState::dsSetKey) {
        m_state = m_stateBeforeKey;
    }
}

// Opens a new record buffer at the cursor. Events run in this order: BeforeInsert, BeforeScroll,
// buffer set-up, state change, OnNewRecord, AfterInsert, AfterScroll.
void TovClient::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    std::unique_ptr<TRecord> rec(newRecord());
    // The record goes before the current one, or at the end when appending or when there is none.
    TRecord *next = nullptr;
    if (!append && m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        next = m_view[static_cast<std::size_t>(m_cur)];
    // The natural-order key is taken now, so that Post can later place the record in m_all just
    // before the record that was current.
    rec->order = orderKeyBefore(next);
    // This is the display row of the pending row: the current row for Insert, and one past the end
    // for Append or on an empty view. With 3 records and the cursor on index 1, Insert gives 1 and
    // Append gives 3.
    m_insertRow = append || m_view.empty() ? static_cast<int>(m_view.size()) : std::max(m_cur, 0);
    for (const auto &f : m_fields) {
        // Default values pass through Convert and count as assigned, so Data writes them as set
        // values.
        if (f->m_storeIndex >= 0 && !f->DefaultValue.isNull()) {
            rec->values[static_cast<std::size_t>(f->m_storeIndex)] = f->Convert(f->DefaultValue);
            rec->assigned[static_cast<std::size_t>(f->m_storeIndex)] = true;
        }
    }
    m_buffer = std::move(rec);
    m_modified = false;
    m_eof = m_bof = false;
    setState(TDataSetState::dsInsert);
    refreshCurrentCalc();
    // If OnNewRecord throws, the insert is abandoned: the buffer is dropped, the browse state and
    // cursor are restored, observers are told, and the exception passes on.
    try {
        // The component's own new-record steps (remote key, master field) are inert here.
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        m_buffer.reset();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        moveCursorTo(m_cur);
        m_eof = m_bof = m_view.empty();
        notify([](TDataSetObserver *o) { o->dataSetChanged(); });
        throw;
    }
    // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels an untouched
    // new record instead of posting it.
    m_modified = false;
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TovClient::Insert() { beginInsert(false); }

void TovClient::Append() { beginInsert(true); }

// Editing on an empty view starts an insert instead, and calling this while already editing or
// inserting does nothing.
void TovClient::Edit()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (BeforeEdit)
        BeforeEdit(*this);
    TRecord *cur = m_view[static_cast<std::size_t>(m_cur)];
    // The buffer is a copy of the current record, so Post can either keep it as a new version or
    // copy its values back.
    auto copy = std::make_unique<TRecord>(*cur);
    m_buffer = std::move(copy);
    m_modified = false;
    setState(TDataSetState::dsEdit);
    if (AfterEdit)
        AfterEdit(*this);
}

// Appends to the change log; for a modification, replaced is the version that the new one
// supersedes.
void TovClient::logChange(TRecord *record, quint32 kind, TRecord *replaced)
{
    m_changeLog.push_back(TChangeEntry{record, replaced, kind});
}

// Writes the buffer back. Every required stored field must be non-null, or this raises and the
// dataset stays in edit or insert mode.
void TovClient::Post()
{
    checkActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    notify([](TDataSetObserver *o) { o->updateRecord(); });
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : m_fields) {
        if (f->Required && f->m_storeIndex >= 0 && m_buffer->values[static_cast<std::size_t>(f->m_storeIndex)].isNull())
            raise(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
    TRecord *posted = nullptr;
    if (m_state == TDataSetState::dsInsert) {
        // The buffer's record passes into m_versions and is placed in natural order by the key
        // reserved at insert time.
        posted = m_buffer.release();
        m_versions.emplace_back(posted);
        // Searching for order + 1 gives the position after any record with the same key.
        m_all.insert(naturalPosition(posted->order + 1), posted);
        if (m_logChanges) {
            posted->state = packet::rsInserted;
            logChange(posted, packet::ckInsert, nullptr);
        }
    } else {
        // The old record leaves the view before anything changes, while its values still match its
        // sorted position.
        TRecord *old = m_view[static_cast<std::size_t>(m_cur)];
        removeFromView(old);
        // With logging, the edited copy becomes a new version in the same m_all slot, since it
        // carries the same key, and the old one stays behind marked original. Editing an inserted
        // record keeps its inserted flag beside the modified one.
        if (m_logChanges) {
            posted = m_buffer.release();
            posted->replaced = old;
            posted->state = static_cast<quint8>(packet::rsModified | (old->state & packet::rsInserted));
            old->state |= packet::rsOriginal;
            m_versions.emplace_back(posted);
            m_all.set(naturalPosition(old->order), posted);
            logChange(posted, packet::ckModify, old);
        } else {
            // Without logging, the new values move into the existing record and the buffer is
            // discarded.
            old->values = std::move(m_buffer->values);
            old->assigned = std::move(m_buffer->assigned);
            m_buffer.reset();
            posted = old;
        }
    }
    // This is the fallback position for when the posted record fails the filter and so is not in
    // the view.
    const int oldCur = m_state == TDataSetState::dsInsert ? m_insertRow : m_cur;
    placeInView(posted);
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    const int pos = viewPosition(posted);
    moveCursorTo(pos >= 0 ? pos : oldCur);
    m_eof = m_bof = m_view.empty();
    // The state was assigned directly rather than through setState, so the change is announced
    // here.
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterPost)
        AfterPost(*this);
}

// Drops the buffer without writing it. In set-key mode it only restores the state saved by SetKey.
void TovClient::Cancel()
{
    checkActive();
    if (m_state == TDataSetState::dsSetKey) {
        m_state = m_stateBeforeKey;
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    const bool wasInsert = m_state == TDataSetState::dsInsert;
    m_buffer.reset();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    // After an insert the cursor goes back to the row the insert stood at, clamped, so cancelling
    // an Append on 3 records lands on index 2.
    moveCursorTo(wasInsert ? m_insertRow : m_cur);
    if (m_view.empty())
        m_eof = m_bof = true;
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterCancel)
        AfterCancel(*this);
}

// For a pending insert, deleting means cancelling, and an empty view raises. The record leaves the
// view and m_all but stays owned by m_versions.
void TovClient::Delete()
{
    checkActive();
    if (m_state == TDataSetState::dsInsert || m_state == TDataSetState::dsSetKey) {
        Cancel();
        return;
    }
    if (m_view.empty())
        raise(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (BeforeDelete)
        BeforeDelete(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    TRecord *victim = m_view[static_cast<std::size_t>(m_cur)];
    m_buffer.reset();
    m_modified = false;
    const int cur = m_cur;
    m_view.erase(static_cast<std::size_t>(cur));
    // The record is found by its key in m_all and checked to be this record before it is erased.
    const std::size_t pos = naturalPosition(victim->order);
    if (pos < m_all.size() && m_all[pos] == victim)
        m_all.erase(pos);
    // With logging the deletion is flagged and logged for Data and UndoLastChange. Without
    // logging, an unchanged record becomes unused and is left out of packets, while a record with
    // earlier changes keeps them and gains the deleted flag.
    if (m_logChanges) {
        victim->state |= packet::rsDeleted;
        logChange(victim, packet::ckDelete, nullptr);
    } else if (victim->state == packet::rsUnchanged) {
        victim->state = packet::rsUnused;
    } else {
        victim->state |= packet::rsDeleted;
    }
    m_state = TDataSetState::dsBrowse;
    // The cursor stands on the following record, or the previous one at the end.
    moveCursorTo(cur);
    m_eof = m_bof = m_view.empty();
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// Field values

QVariant TovClient::currentValue(const TField *field) const
{
    // Reading a closed dataset gives null rather than raising.
    if (!Active())
        return {};
    // In set-key mode every field reads the key buffer at its position in m_fields.
    if (m_state == TDataSetState::dsSetKey) {
        const auto i = static_cast<std::size_t>(field->m_index);
        return i < m_keyBuffer.size() ? m_keyBuffer[i] : QVariant();
    }
    const TRecord *r = activeRecord();
    if (!r)
        return {};
    // Stored fields come straight from the active record.
    if (field->m_storeIndex >= 0)
        return r->values[static_cast<std::size_t>(field->m_storeIndex)];
    // During OnCalcFields, calculated fields read the vector being filled, so a handler can use
    // values it has already set; otherwise the cached values for the current record are brought up
    // to date first.
    const bool calculating = m_state == TDataSetState::dsCalcFields && m_calcTarget;
    if (!calculating)
        const_cast<TovClient *>(this)->ensureCurrentCalc();
    const std::vector<QVariant> *calc = calculating ? m_calcTarget : &m_calc;
    // Lookup fields are resolved on each read from this record's key values.
    if (field->m_kind == TFieldKind::fkLookup)
        return const_cast<TovClient *>(this)->lookupValue(field, r, calc);
    if (field->m_calcIndex >= 0 && field->m_calcIndex < static_cast<int>(calc->size()))
        return (*calc)[static_cast<std::size_t>(field->m_calcIndex)];
    return {};
}

// Writes a field according to the state: the key buffer in set-key mode, calc results or
// internal-calc values during OnCalcFields, and the edit buffer otherwise.
void TovClient::setFieldValue(TField *field, const QVariant &value)
{
    checkActive();
    if (m_state == TDataSetState::dsSetKey) {
        const auto i = static_cast<std::size_t>(field->m_index);
        // SetKey sizes m_keyBuffer, and the state can only be dsSetKey after SetKey has run.
        m_keyBuffer[i] = field->Convert(value);
        m_keyAssigned[i] = true;
        return;
    }
    // Only calculated and internal-calc fields may be written while calculating.
    if (m_state == TDataSetState::dsCalcFields) {
        if (field->m_kind == TFieldKind::fkCalculated && m_calcTarget)
            (*m_calcTarget)[static_cast<std::size_t>(field->m_calcIndex)] = field->Convert(value);
        else if (field->m_kind == TFieldKind::fkInternalCalc && m_calcRecord)
            m_calcRecord->values[static_cast<std::size_t>(field->m_storeIndex)] = field->Convert(value);
        else
            raise(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raise(Name.isEmpty() ? QStringLiteral("Dataset not in edit or insert mode")
                             : QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name));
    // Read-only fields and fields without storage, such as calculated or lookup ones, cannot be
    // edited.
    if (field->m_readOnly || field->m_storeIndex < 0)
        raise(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    const auto si = static_cast<std::size_t>(field->m_storeIndex);
    m_buffer->values[si] = field->Convert(value);
    m_buffer->assigned[si] = true;
    // Marking the buffer modified makes CheckBrowseMode post rather than cancel, and calculated
    // values are marked stale.
    m_modified = true;
    m_calcDirty = true;
    // OnChange runs after the value is stored, and observers then get recordChanged.
    if (field->OnChange)
        field->OnChange(*field);
    notify([field](TDataSetObserver *o) { o->recordChanged(field); });
}

// Runs OnCalcFields for one record and collects the calculated values in out. Every value starts
// null, and without a handler or a record they stay null.
void TovClient::computeCalcFields(TRecord *record, std::vector<QVariant> &out)
{
    out.assign(static_cast<std::size_t>(m_calcCount), QVariant());
    if (!OnCalcFields || !record)
        return;
    const TDataSetState saved = m_state;
    TRecord *savedRecord = m_calcRecord;
    std::vector<QVariant> *savedTarget = m_calcTarget;
    // For the handler's duration, field reads and writes reach this record and out through
    // activeRecord and currentValue.
    m_state = TDataSetState::dsCalcFields;
    m_calcRecord = record;
    m_calcTarget = &out;
    try {
        OnCalcFields(*this);
    } catch (...) {
        // The previous state, record and target are restored on failure as well, which also lets
        // calculations nest.
        m_state = saved;
        m_calcRecord = savedRecord;
        m_calcTarget = savedTarget;
        throw;
    }
    m_state = saved;
    m_calcRecord = savedRecord;
    m_calcTarget = savedTarget;
}

// Prepares key-to-result maps for cached lookup fields. A field gets a map only if its source is
// open, it has a single key field, and both the key and the result are stored fields in the
// source.
void TovClient::buildLookupCaches()
{
    for (const auto &f : m_fields) {
        f->m_lookupCache.clear();
        if (f->m_kind != TFieldKind::fkLookup || !f->LookupCache || !f->LookupDataSet || !f->LookupDataSet->Active())
            continue;
        TovClient *src = f->LookupDataSet;
        const QStringList keys = splitFieldNames(f->LookupKeyFields);
        TField *result = src->FindField(f->LookupResultField);
        if (keys.size() != 1 || !result || result->m_storeIndex < 0)
            continue;
        TField *key = src->FindField(keys.first());
        if (!key || key->m_storeIndex < 0)
            continue;
        // The source's whole record list is read, ignoring its filter; keys are compared as text,
        // and the first record with a given key wins.
        for (const TRecord *r : src->m_all) {
            const QVariant &k = r->values[static_cast<std::size_t>(key->m_storeIndex)];
            if (!k.isNull() && !f->m_lookupCache.contains(k.toString()))
                f->m_lookupCache.insert(k.toString(), r->values[static_cast<std::size_t>(result->m_storeIndex)]);
        }
    }
}

// Finds a lookup field's value. Each key field's value comes from the record or from the calc
// vector, and a missing field or a null key gives null.
QVariant TovClient::lookupValue(const TField *field, const TRecord *record, const std::vector<QVariant> *calc)
{
    const QStringList keyNames = splitFieldNames(field->KeyFields);
    QVariantList keyValues;
    for (const QString &name : keyNames) {
        const TField *k = FindField(name);
        if (!k)
            return {};
        QVariant v;
        if (k->m_storeIndex >= 0)
            v = record->values[static_cast<std::size_t>(k->m_storeIndex)];
        else if (calc && k->m_calcIndex >= 0 && k->m_calcIndex < static_cast<int>(calc->size()))
            v = (*calc)[static_cast<std::size_t>(k->m_calcIndex)];
        if (v.isNull())
            return {};
        keyValues << v;
    }
    if (keyValues.isEmpty())
        return {};
    // A cached single-key lookup consults only the map, so a miss gives null without asking the
    // source.
    if (field->LookupCache && keyValues.size() == 1) {
        const auto it = field->m_lookupCache.constFind(keyValues.first().toString());
        return it == field->m_lookupCache.constEnd() ? QVariant() : field->Convert(*it);
    }
    if (!field->LookupDataSet || !field->LookupDataSet->Active())
        return {};
    // Several keys are passed as a list, matching Lookup's multi-field form.
    const QVariant v = field->LookupDataSet->Lookup(field->LookupKeyFields,
                                                    keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
                                                    field->LookupResultField);
    // Non-null results are converted to this field's type.
    return v.isNull() ? v : field->Convert(v);
}

// ---------------------------------------------------------------------------------------------
// Filter and order

void TovClient::SetFilter(const QString &text)
{
    // Setting the same text again does nothing. Otherwise the compiled filter is dropped, and when
    // filtering is on and the dataset is open, SetFiltered compiles it again and rebuilds the
    // view.
    if (text == m_filterText)
        return;
    if (Active())
        CheckBrowseMode();
    m_filterText = text;
    m_filter.reset();
    if (m_filtered && Active())
        SetFiltered(true);
}

// Compiles the filter text when filtering is switched on, resolving names with FieldByName; blank
// text means no filter. The view is then rebuilt.
void TovClient::SetFiltered(bool value)
{
    if (Active())
        CheckBrowseMode();
    m_filtered = value;
    m_filter.reset();
    if (!Active())
        return;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        m_filter = std::make_unique<FilterExpression>(m_filterText, [this](const QString &n) { return FieldByName(n); });
    buildView();
    // The platform goes to the first record of the new view.
    moveCursorTo(0);
    m_bof = true;
    m_eof = m_view.empty();
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
}

// Field names and an index name exclude each other: non-empty names clear the index name, and
// empty names leave the index name in force.
void TovClient::SetIndexFieldNames(const QString &names)
{
    changeOrder(names, names.isEmpty() ? m_indexName : QString());
}

// A non-empty index name clears the field names; an empty one leaves the field names in force.
void TovClient::SetIndexName(const QString &name)
{
    changeOrder(name.isEmpty() ? m_indexFieldNames : QString(), name);
}

// Re-sorts the view for a new order and keeps the cursor on its record. An unknown field or index
// leaves the previous order in force.
void TovClient::changeOrder(const QString &fieldNames, const QString &indexName)
{
    if (Active())
        CheckBrowseMode();
    const QString oldFieldNames = m_indexFieldNames;
    const QString oldIndexName = m_indexName;
    m_indexFieldNames = fieldNames;
    m_indexName = indexName;
    if (!Active())
        return;
    // The current record is remembered before re-sorting so that the cursor can follow it.
    TRecord *cur = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<std::size_t>(m_cur)] : nullptr;
    try {
        resolveOrder();
    } catch (...) {
        m_indexFieldNames = oldFieldNames;
        m_indexName = oldIndexName;
        resolveOrder();
        throw;
    }
    buildView();
    const int pos = cur ? viewPosition(cur) : 0;
    moveCursorTo(pos < 0 ? 0 : pos);
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
}

// Appends a definition without checking for a duplicate name; resolveOrder uses the first one
// whose name matches without case.
void TovClient::AddIndex(const QString &name, const QString &fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    IndexDefs.push_back(def);
}

// Enters key mode: pending edits close first, the state to return to is saved, and one empty slot
// is made per field, indexed by its position in m_fields.
void TovClient::SetKey()
{
    checkActive();
    CheckBrowseMode();
    m_stateBeforeKey = m_state;
    m_keyBuffer.assign(m_fields.size(), QVariant());
    m_keyAssigned.assign(m_fields.size(), false);
    m_state = TDataSetState::dsSetKey;
}

// Looks for the first view record whose leading sort fields equal the key. Only sort fields given
// a value, counted from the first, form the key, so with order A;B and only B set nothing is
// searched and the result is false.
bool TovClient::GotoKey()
{
    checkActive();
    if (m_state == TDataSetState::dsSetKey)
        m_state = m_stateBeforeKey;
    // The key is the leading index fields that were given a value.
    std::size_t count = 0;
    while (count < m_orderFields.size() && m_keyAssigned.size() > static_cast<std::size_t>(m_orderFields[count]->m_index)
           && m_keyAssigned[static_cast<std::size_t>(m_orderFields[count]->m_index)])
        ++count;
    if (count == 0)
        return false;
    // Compares a record with the key the same way compareRecords orders the view, nulls first and
    // direction applied, so a binary search over the view is valid.
    const auto cmpKey = [&](const TRecord *r) {
        for (std::size_t i = 0; i < count; ++i) {
            const TField *f = m_orderFields[i];
            const QVariant &x = r->values[static_cast<std::size_t>(f->m_storeIndex)];
            const QVariant &y = m_keyBuffer[static_cast<std::size_t>(f->m_index)];
            int c;
            if (x.isNull() || y.isNull())
                c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
            else
                c = compareFieldValues(x, y, m_orderCaseInsensitive[i]);
            if (m_orderDescending[i])
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    // This is the first record not below the key, and it is a match only when it equals the key.
    const std::size_t at = m_view.partitionPoint([&](const TRecord *r) { return cmpKey(r) < 0; });
    if (at == m_view.size() || cmpKey(m_view[at]) != 0)
        return false;
    const int pos = static_cast<int>(at);
    doScrollEvents([&] {
        moveCursorTo(pos);
        m_eof = m_bof = false;
    });
    return true;
}

// Finds the first view record, in view order, whose fields all match the wanted values. Wanted
// values are converted to each field's type first, and a missing list entry counts as null. Nulls
// match only nulls; text matches whole or, with loPartialKey, by prefix, honouring
// loCaseInsensitive; other types must compare equal.
bool TovClient::locateScan(const std::vector<TField *> &fields, const QVariantList &values, TLocateOptions options, int *position)
{
    const bool ci = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    std::vector<QVariant> wanted;
    for (std::size_t i = 0; i < fields.size(); ++i)
        wanted.push_back(fields[i]->Convert(values.value(static_cast<qsizetype>(i))));
    std::vector<QVariant> calc;
    for (std::size_t p = 0; p < m_view.size(); ++p) {
        TRecord *r = m_view[p];
        bool calcDone = false;
        bool all = true;
        for (std::size_t i = 0; i < fields.size() && all; ++i) {
            const TField *f = fields[i];
            QVariant v;
            if (f->m_storeIndex >= 0)
                v = r->values[static_cast<std::size_t>(f->m_storeIndex)];
            else {
                // Calculated and lookup values are computed only for records that need them, and
                // at most once per record.
                if (!calcDone) {
                    computeCalcFields(r, calc);
                    calcDone = true;
                }
                v = f->m_kind == TFieldKind::fkLookup ? lookupValue(f, r, &calc)
                                                      : calc[static_cast<std::size_t>(f->m_calcIndex)];
            }
            const QVariant &w = wanted[i];
            if (v.isNull() || w.isNull()) {
                all = v.isNull() && w.isNull();
            } else if (v.typeId() == QMetaType::QString) {
                const QString a = v.toString();
                const QString b = w.toString();
                const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                all = partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                all = compareFieldValues(v, w, ci) == 0;
            }
        }
        if (all) {
            *position = static_cast<int>(p);
            return true;
        }
    }
    return false;
}

// Moves to the first matching record. A single key field accepts a plain value or the first item
// of a list; several fields need a list.
bool TovClient::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const QStringList names = splitFieldNames(keyFields);
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n));
    QVariantList values;
    if (fields.size() == 1)
        values << (keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList().value(0) : keyValues);
    else
        values = keyValues.toList();

    const auto plainLocate = [&]() {
        int pos = -1;
        if (!locateScan(fields, values, options, &pos))
            return false;
        doScrollEvents([&] {
            moveCursorTo(pos);
            m_eof = m_bof = false;
        });
        return true;
    };
    // Partial keys always use the linear scan.
    if (options & loPartialKey)
        return plainLocate();

    // Gives true when the index's field names start with the key names in order, and, when exact
    // is set, have no further names.
    const auto sameNames = [](const QStringList &index, const QStringList &key, bool exact) {
        if (index.size() < key.size() || (exact && index.size() != key.size()))
            return false;
        for (qsizetype i = 0; i < key.size(); ++i)
            if (index[i].compare(key[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    // A current field-name order that starts with the key fields can be searched directly.
    const bool currentUsable = !m_indexFieldNames.isEmpty() && sameNames(splitFieldNames(m_indexFieldNames), names, false);
    const TIndexDef *found = nullptr;
    if (!currentUsable) {
        // An index qualifies only if it is ascending and not expression-based, and, when the
        // locate ignores case, only if it is case-insensitive too.
        const auto qualifies = [&](const TIndexDef &d) {
            if (d.Options & (ixDescending | ixExpression))
                return false;
            if ((options & loCaseInsensitive) && !(d.Options & ixCaseInsensitive))
                return false;
            return true;
        };
        // An index on exactly the key fields is preferred over one that merely starts with them.
        for (const TIndexDef &d : IndexDefs)
            if (qualifies(d) && sameNames(splitFieldNames(d.Fields), names, true)) {
                found = &d;
                break;
            }
        if (!found)
            for (const TIndexDef &d : IndexDefs)
                if (qualifies(d) && sameNames(splitFieldNames(d.Fields), names, false)) {
                    found = &d;
                    break;
                }
        if (!found)
            return plainLocate();
    }

    const QString savedIndexName = m_indexName;
    const QString savedFieldNames = m_indexFieldNames;
    // Returns to the previous order after a temporary index switch; changeOrder keeps the cursor
    // on its record, so the located record stays current.
    const auto restore = [&]() {
        if (!found)
            return;
        if (!savedFieldNames.isEmpty())
            SetIndexFieldNames(savedFieldNames);
        else
            SetIndexName(savedIndexName);
    };
    bool result = false;
    // The search runs through SetKey and GotoKey, and the values are assigned through the fields
    // so that Convert applies.
    try {
        if (found)
            SetIndexName(found->Name);
        SetKey();
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->SetAsVariant(values.value(static_cast<qsizetype>(i)));
        result = GotoKey();
    } catch (...) {
        // On failure, key mode is left and the order restored before the exception passes on.
        if (m_state == TDataSetState::dsSetKey)
            m_state = m_stateBeforeKey;
        restore();
        throw;
    }
    restore();
    return result;
}

// Works like Locate but leaves the cursor alone: an exact, case-sensitive scan, then the result
// fields of the first match, one value as it is or several as a list. A closed dataset or no match
// gives null, and unknown field names raise.
QVariant TovClient::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!Active())
        return {};
    const QStringList names = splitFieldNames(keyFields);
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n));
    QVariantList values;
    if (fields.size() == 1)
        values << (keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList().value(0) : keyValues);
    else
        values = keyValues.toList();
    int pos = -1;
    if (!locateScan(fields, values, 0, &pos))
        return {};
    TRecord *r = m_view[static_cast<std::size_t>(pos)];
    std::vector<QVariant> calc;
    // Calculated values are computed for the found record, since it is not the current one.
    computeCalcFields(r, calc);
    QVariantList out;
    for (const QString &n : splitFieldNames(resultFields)) {
        const TField *f = FieldByName(n);
        if (f->m_storeIndex >= 0)
            out << r->values[static_cast<std::size_t>(f->m_storeIndex)];
        else if (f->m_kind == TFieldKind::fkLookup)
            out << lookupValue(f, r, &calc);
        else
            out << calc.at(static_cast<std::size_t>(f->m_calcIndex));
    }
    return out.size() == 1 ? out.first() : QVariant(out);
}

// ---------------------------------------------------------------------------------------------
// Change log and data packet

void TovClient::MergeChangeLog()
{
    // Accepts all logged changes. Only current versions remain, each unchanged and replacing
    // nothing, sorted by key; the dropped versions are freed along with their unique pointers.
    if (!Active())
        return;
    // A pending edit is posted or cancelled first, so the buffer never holds a version outside
    // m_versions.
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
}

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
        if (const std::size_t pos = naturalPosition(change.row->order); pos < m_all.size() && m_all[pos] == change.row)
            m_all.erase(pos);
        change.row->state = packet::rsUnused;
        break;
    case packet::ckModify:
        removeFromView(change.row);
        change.replaced->state &= static_cast<quint8>(~packet::rsOriginal);
        m_all.set(naturalPosition(change.row->order), change.replaced);
        change.row->state = packet::rsUnused;
        back = change.replaced;
        break;
    case packet::ckDelete:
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
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    return true;
}

// Builds a packet from the open dataset after any pending edit is closed. Only stored fields
// become columns, in field order.
packet::DataPacket TovClient::Data()
{
    checkActive();
    CheckBrowseMode();
    packet::DataPacket p;
    std::vector<const TField *> stored;
    for (const auto &f : m_fields) {
        if (f->m_storeIndex < 0)
            continue;
        stored.push_back(f.get());
        packet::Field pf;
        pf.name = f->m_name;
        pf.type = f->m_type;
        // A decimal column carries its precision in the size slot, which is how fieldsFromPacket
        // reads it back.
        pf.size = valueKind(f->m_type) == TValueKind::Decimal ? f->Precision : f->m_size;
        pf.decimals = f->Decimals;
        pf.attributes = f->PacketAttributes;
        pf.properties = f->PacketProperties;
        pf.typeWord = f->PacketTypeWord;
        p.fields.push_back(std::move(pf));
    }
    for (const auto &prop : m_packetProperties)
        p.properties.push_back(prop);

    // Copies one record's stored values into a packet row in column order.
    const auto rowOf = [&](const TRecord *r, quint8 state) {
        packet::Row row;
        row.state = state;
        row.values.reserve(stored.size());
        for (const TField *f : stored)
            row.values.push_back(r->values[static_cast<std::size_t>(f->m_storeIndex)]);
        return row;
    };

    // With no pending changes, the current records are written in natural order, all marked
    // unchanged.
    if (m_changeLog.empty()) {
        p.rows.reserve(m_all.size());
        for (const TRecord *r : m_all)
            p.rows.push_back(rowOf(r, packet::rsUnchanged));
        return p;
    }

    // Every version in creation order, with the log's triples naming them by row number.
    std::unordered_map<const TRecord *, std::uint32_t> rowNo;
    p.rows.reserve(m_versions.size());
    // Row numbers start at 1, so that 0 in the log can mean that there is no replaced row.
    for (const auto &v : m_versions) {
        if (v->state & packet::rsUnused)
            continue;
        rowNo[v.get()] = static_cast<std::uint32_t>(p.rows.size() + 1);
        packet::Row row = rowOf(v.get(), v->state);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const auto si = static_cast<std::size_t>(stored[i]->m_storeIndex);
            // A value never assigned in this version is written as not changed and left null.
            bool notChanged = !v->assigned[si];
            // A blob of a modified version that equals the replaced one is marked instead of repeated.
            if (!notChanged && v->replaced && isBlobType(stored[i]->m_type) && !row.values[i].isNull()
                && v->replaced->values[si] == row.values[i])
                notChanged = true;
            if (notChanged) {
                // The bit array is created only for rows that need it.
                if (row.notChanged.isEmpty())
                    row.notChanged.resize(static_cast<qsizetype>(stored.size()));
                row.notChanged.setBit(static_cast<qsizetype>(i));
                row.values[i] = QVariant();
            }
        }
        p.rows.push_back(std::move(row));
    }
    QList<qint64> log;
    log.reserve(static_cast<qsizetype>(m_changeLog.size() * 3));
    for (const TChangeEntry &e : m_changeLog) {
        // Each log entry becomes three numbers: the row, the replaced row or 0, and the kind.
        log << rowNo[e.row] << (e.replaced ? rowNo[e.replaced] : 0) << e.kind;
    }
    packet::Property changeLog;
    changeLog.name = QStringLiteral("CHANGE_LOG");
    changeLog.typeWord = 0x00820004;
    changeLog.value = QVariant::fromValue(log);
    p.properties.push_back(changeLog);
    return p;
}

// Maps fields to packet columns: columnOf[m_index] is the column that feeds a field, or -1. Column
// names are matched without case.
void TovClient::fieldsFromPacket(const packet::DataPacket &data, std::vector<int> &columnOf)
{
    columnOf.assign(m_fields.size(), -1);
    const auto columnByName = [&](const QString &name) {
        for (std::size_t c = 0; c < data.fields.size(); ++c)
            if (data.fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(c);
        return -1;
    };
    // With persistent fields the definitions stay. Data fields must find a column or this raises,
    // internal-calc fields may lack one, and the types must belong to the same family.
    if (HasPersistentFields()) {
        for (const auto &f : m_fields) {
            if (f->m_kind != TFieldKind::fkData && f->m_kind != TFieldKind::fkInternalCalc)
                continue;
            const int c = columnByName(f->m_name);
            if (c < 0) {
                if (f->m_kind == TFieldKind::fkData)
                    raise(QStringLiteral("Field '%1' not found").arg(f->m_name));
                continue;
            }
            const packet::Field &pf = data.fields[static_cast<std::size_t>(c)];
            if (!sameFieldFamily(f->m_type, pf.type))
                raise(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                          .arg(f->m_name, fieldTypeName(f->m_type).mid(2), fieldTypeName(pf.type).mid(2)));
            columnOf[static_cast<std::size_t>(f->m_index)] = c;
        }
        for (const auto &f : m_fields) {
            const int c = columnOf[static_cast<std::size_t>(f->m_index)];
            if (c < 0)
                continue;
            const packet::Field &pf = data.fields[static_cast<std::size_t>(c)];
            f->PacketAttributes = pf.attributes;
            // The properties and type word are taken only when the types match exactly, since they
            // describe the packet's type.
            f->PacketProperties = f->m_type == pf.type ? pf.properties : std::vector<packet::Property>{};
            f->PacketTypeWord = f->m_type == pf.type ? pf.typeWord : 0;
        }
        return;
    }
    // Without persistent fields every column becomes a non-persistent data field, so closing drops
    // it again; composite columns raise.
    m_fields.clear();
    for (std::size_t c = 0; c < data.fields.size(); ++c) {
        const packet::Field &pf = data.fields[c];
        if (valueKind(pf.type) == TValueKind::Composite)
            raise(QStringLiteral("Field '%1' is of an unsupported type").arg(pf.name));
        const bool decimal = valueKind(pf.type) == TValueKind::Decimal;
        // A decimal column's size is its precision, so the field gets size 0 and Precision takes
        // the value.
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
    // The mapping ends as the identity, with column c feeding field c.
    columnOf.resize(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        columnOf[i] = static_cast<int>(i);
    indexFieldNames();
}

// Replaces the data with a packet's contents. It closes the dataset, builds or checks the fields,
// turns rows into record versions, links them through the packet's change log and sets natural
// order, then opens as CreateDataSet does.
void TovClient::SetData(const packet::DataPacket &data)
{
    Close();
    if (!HasPersistentFields()) {
        m_fields.clear();
        m_fieldByName.clear();
    }
    std::vector<int> columnOf;
    fieldsFromPacket(data, columnOf);
    if (BeforeOpen)
        BeforeOpen(*this);
    bindFields();
    clearRecords();

    // Rows become record versions; the change log links them.
    const std::vector<std::uint32_t> log = data.changeLog();
    const std::size_t rowCount = data.rows.size();
    std::vector<TRecord *> byRow(rowCount, nullptr);
    m_versions.reserve(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        const packet::Row &row = data.rows[i];
        std::unique_ptr<TRecord> r(newRecord());
        // Without a change log every row is read as unchanged, whatever state it carries.
        r->state = log.empty() ? packet::rsUnchanged : row.state;
        for (const auto &f : m_fields) {
            const int c = columnOf[static_cast<std::size_t>(f->m_index)];
            if (c < 0 || f->m_storeIndex < 0)
                continue;
            const auto si = static_cast<std::size_t>(f->m_storeIndex);
            // A value marked not changed is left null and unassigned, so it can be filled from the
            // version it replaces.
            const bool notChanged = row.notChanged.size() > c && row.notChanged.testBit(c);
            const QVariant &v = static_cast<std::size_t>(c) < row.values.size() ? row.values[static_cast<std::size_t>(c)] : QVariant();
            // Values go through Convert, so a packet column may differ in type from its field
            // within the same family.
            r->values[si] = v.isNull() ? QVariant() : f->Convert(v);
            r->assigned[si] = !notChanged;
        }
        byRow[i] = r.get();
        m_versions.push_back(std::move(r));
    }
    // Each triple holds the row, the replaced row and the kind, with rows counted from 1; a
    // trailing incomplete triple is ignored. The triple (3, 1, modify) makes row 3 replace row 1.
    for (std::size_t t = 0; t + 2 < log.size(); t += 3) {
        const std::uint32_t row = log[t];
        const std::uint32_t replaced = log[t + 1];
        const std::uint32_t kind = log[t + 2];
        // Row 0, or a number past the row count, stops loading with an error.
        if (row == 0 || row > rowCount || replaced > rowCount)
            raise(QStringLiteral("The change log of the data packet is damaged"));
        TRecord *r = byRow[row - 1];
        TRecord *old = replaced ? byRow[replaced - 1] : nullptr;
        if (old && kind == packet::ckModify) {
            r->replaced = old;
            // Values marked "not changed" come from the version this one replaced.
            for (std::size_t si = 0; si < r->values.size(); ++si)
                if (!r->assigned[si] && r->values[si].isNull()) {
                    // Only values that are both unassigned and null are taken, together with the
                    // old version's assigned flag.
                    r->values[si] = old->values[si];
                    r->assigned[si] = old->assigned[si];
                }
        }
        m_changeLog.push_back(TChangeEntry{r, old, kind});
    }
    // Natural order: packet order, a newer version standing where its first version stood.
    std::int64_t key = 0;
    // A replacing version takes its predecessor's key and so stands in its slot; every other
    // version gets the next multiple of the gap.
    for (auto &v : m_versions) {
        if (v->replaced)
            v->order = v->replaced->order;
        else
            v->order = (key += kOrderGap);
    }
    std::vector<TRecord *> visible;
    visible.reserve(m_versions.size());
    // Only versions that are not original, deleted or unused become visible records.
    for (auto &v : m_versions)
        if (!(v->state & (packet::rsOriginal | packet::rsDeleted | packet::rsUnused)))
            visible.push_back(v.get());
    std::stable_sort(visible.begin(), visible.end(), [](const TRecord *a, const TRecord *b) { return a->order < b->order; });
    m_all.assign(std::move(visible));

    m_packetProperties.clear();
    // The change-log property is left out because Data regenerates it from m_changeLog.
    for (const auto &prop : data.properties)
        if (prop.name.compare(u"CHANGE_LOG", Qt::CaseInsensitive) != 0)
            m_packetProperties.push_back(prop);

    m_state = TDataSetState::dsBrowse;
    // If the order or the filter cannot be set up, the records are dropped and the dataset stays
    // closed before the error passes on.
    try {
        resolveOrder();
        if (m_filtered && !m_filterText.trimmed().isEmpty())
            m_filter = std::make_unique<FilterExpression>(m_filterText, [this](const QString &n) { return FieldByName(n); });
    } catch (...) {
        clearRecords();
        m_state = TDataSetState::dsInactive;
        throw;
    }
    buildLookupCaches();
    buildView();
    notify([](TDataSetObserver *o) { o->activeChanged(); });
    if (AfterOpen)
        AfterOpen(*this);
    openCursor();
}

// ---------------------------------------------------------------------------------------------
// Widgets

void TovClient::notify(const std::function<void(TDataSetObserver *)> &call)
{
    // While controls are disabled, notifications are not sent; a single dataSetChanged follows
    // once they are enabled again.
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    const auto observers = m_observers;   // an observer may detach itself
    for (TDataSetObserver *o : observers)
        call(o);
}

// Calls nest, and each needs a matching EnableControls.
void TovClient::DisableControls() { ++m_disableCount; }

void TovClient::EnableControls()
{
    // Extra calls at zero are ignored, and only the call that brings the count to zero sends the
    // deferred notification.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_pendingNotify) {
        m_pendingNotify = false;
        notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    }
}

void TovClient::AddObserver(TDataSetObserver *observer)
{
    // An observer is added only once, however often it is registered.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TovClient::RemoveObserver(TDataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// A pending insert is shown as an extra row.
int TovClient::DisplayRowCount() const
{
    if (!Active())
        return 0;
    return static_cast<int>(m_view.size()) + (m_state == TDataSetState::dsInsert ? 1 : 0);
}

// While inserting, the current display row is the pending row.
int TovClient::DisplayCurrentRow() const
{
    if (!Active())
        return -1;
    if (m_state == TDataSetState::dsInsert)
        return m_insertRow;
    return m_view.empty() ? -1 : m_cur;
}

// Gives the value for a display row, where a pending insert takes its own row: inserting at row 1
// over 3 records, display rows 0, 2 and 3 show view records 0, 1 and 2.
QVariant TovClient::DisplayValue(int row, const TField *field)
{
    if (!Active() || row < 0 || row >= DisplayRowCount())
        return {};
    const bool inserting = m_state == TDataSetState::dsInsert;
    // The row being edited or inserted shows the buffer through currentValue.
    if (row == DisplayCurrentRow() && (inserting || m_state == TDataSetState::dsEdit))
        return currentValue(field);
    const int viewRow = inserting && row > m_insertRow ? row - 1 : row;
    TRecord *r = m_view[static_cast<std::size_t>(viewRow)];
    if (field->m_storeIndex >= 0)
        return r->values[static_cast<std::size_t>(field->m_storeIndex)];
    // The current row reuses the cached calculated values, while other rows run OnCalcFields on
    // each call.
    if (viewRow == m_cur && !inserting)
        return currentValue(field);
    std::vector<QVariant> calc;
    computeCalcFields(r, calc);
    if (field->m_kind == TFieldKind::fkLookup)
        return lookupValue(field, r, &calc);
    return field->m_calcIndex >= 0 ? calc[static_cast<std::size_t>(field->m_calcIndex)] : QVariant();
}

// Moves the cursor to a display row. The target record is taken before CheckBrowseMode, since
// posting or cancelling can reorder the view, and its position is searched for again afterwards.
void TovClient::MoveToDisplayRow(int row)
{
    checkActive();
    if (row < 0 || row >= DisplayRowCount() || row == DisplayCurrentRow())
        return;
    const bool inserting = m_state == TDataSetState::dsInsert;
    const int viewRow = inserting && row > m_insertRow ? row - 1 : row;
    TRecord *target = m_view[static_cast<std::size_t>(viewRow)];
    CheckBrowseMode();
    const int pos = viewPosition(target);
    if (pos < 0 || pos == m_cur)
        return;
    doScrollEvents([&] {
        moveCursorTo(pos);
        m_eof = m_bof = false;
    });
}

// Returns every current record, ignoring the filter, in the current sort order, without changing
// the dataset.
std::vector<const TRecord *> TovClient::AllRecords() const
{
    std::vector<const TRecord *> out;
    out.reserve(m_all.size());
    for (const TRecord *r : m_all)
        out.push_back(r);
    if (!m_orderFields.empty())
        std::stable_sort(out.begin(), out.end(), [this](const TRecord *a, const TRecord *b) { return compareRecords(a, b) < 0; });
    return out;
}

// Reads a stored value from any record of this dataset; calculated fields and fields of another
// dataset give null.
QVariant TovClient::RecordValue(const TRecord *record, const TField *field) const
{
    if (!record || field->m_storeIndex < 0 || field->DataSet() != this)
        return {};
    return record->values[static_cast<std::size_t>(field->m_storeIndex)];
}
