// Fields: typed reading and the conversions an assignment makes.
#include "ovClientU.h"

#include "ovClientInternal.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

using namespace ovclient;

namespace {

// The user reads these in the error box: the kind of value is named in Greek.
QString invalidValue(const QString &text, const char *what)
{
    // The sentence is picked by comparing the caller's kind tag; any tag other than the integer,
    // number and date-time ones, such as "boolean value", gets the boolean sentence.
    const QLatin1String kind(what);
    QString sentence;
    if (kind == QLatin1String("integer value"))
        sentence = QStringLiteral("'%1' δεν είναι έγκυρος ακέραιος αριθμός");
    else if (kind == QLatin1String("floating point value") || kind == QLatin1String("BCD value"))
        sentence = QStringLiteral("'%1' δεν είναι έγκυρος αριθμός");
    else if (kind == QLatin1String("date and time"))
        sentence = QStringLiteral("'%1' δεν είναι έγκυρη ημερομηνία και ώρα");
    else
        sentence = QStringLiteral("'%1' δεν είναι έγκυρη λογική τιμή (True ή False)");
    return sentence.arg(text);
}

// Numbers typed by a Greek user may carry a decimal comma.
bool parseFloat(const QString &text, double *out)
{
    // Whitespace-only input counts as empty and fails.
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (!s.contains(u'.'))
        s.replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

bool parseInteger(const QString &text, qint64 *out)
{
    bool ok = false;
    // Only a whole number is accepted after trimming, so " 42 " gives 42 and "4.0" fails; *out is
    // left untouched on failure.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

// The platform's date-time: days since 1899-12-30, the fraction the time of day.
const QDateTime kOleEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

// Converts platform days to a UTC date-time: whole days come from truncation, the time of day from
// the remaining milliseconds.
QDateTime fromOleDate(double days)
{
    const auto ms = static_cast<qint64>(std::llround(days * 86400000.0));
    // Negative values keep the time of day positive, as the platform counts them.
    const qint64 dayPart = static_cast<qint64>(std::trunc(days));
    // The absolute difference is the time of day: 2.25 gives day 2 plus 21600000 ms, 1900-01-01
    // 06:00; -1.5 gives day -1 plus |-129600000 + 86400000| = 43200000 ms, so 1899-12-29 12:00.
    const qint64 timeMs = std::llabs(ms - dayPart * 86400000);
    return kOleEpoch.addDays(dayPart).addMSecs(timeMs);
}

// The reverse is a plain linear count, milliseconds since the epoch over one day's milliseconds,
// so 1900-01-01 06:00 UTC gives 2.25.
double toOleDate(const QDateTime &dt)
{
    const qint64 ms = kOleEpoch.msecsTo(dt);
    return static_cast<double>(ms) / 86400000.0;
}

QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    // Formats are tried in this order and the first that yields a valid date-time wins, so
    // day-first forms come before ISO ones; "ddMMyyyy" reads digit-only input such as "05032020".
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "d/M/yyyy", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "ddMMyyyy"};
    for (const char *fmt : formats) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid()) {
            // Each parsed value is labelled UTC without shifting its clock reading, like the UTC
            // values the other conversions build.
            dt.setTimeSpec(Qt::UTC);
            return dt;
        }
    }
    return {};
}

QString floatText(double v)
{
    // Gives the shortest text that reads back as the same double: 0.1 gives "0.1", 3.0 gives "3".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A value as the platform's AsString shows it (null: empty).
QString valueText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        return floatText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone, so 05/03/2020 00:00 reads
        // "05/03/2020".
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        // Bytes are shown one character per byte, as Latin-1.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace

// Splits a semicolon list, trimming each name and dropping empty ones: "A; ;B;" gives A and B.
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

TField::TField(TovClient *dataSet, QString name, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
    // A string field declared with size 0 gets 20, which then bounds storedForm's length check and
    // Convert's truncation.
    if (m_size == 0 && isStringType(type))
        m_size = 20;
}

// Every typed reader below starts from this value, so all of them see the record the dataset
// currently points at.
QVariant TField::AsVariant() const { return m_dataSet->currentValue(this); }

bool TField::IsNull() const { return AsVariant().isNull(); }

qint64 TField::AsInteger() const
{
    const QVariant v = AsVariant();
    // A null field reads as 0 here, as 0.0 in AsFloat and false in AsBoolean; callers that must
    // tell null from zero check IsNull.
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
        // Uses the current rounding mode; under the default, half goes to even, so 2.5 gives 2 and
        // 3.5 gives 4.
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    default: {
        const QString s = v.toString();
        qint64 i = 0;
        // Any other type, text included, is read through its text; failure raises the integer
        // error with that text.
        if (parseInteger(s, &i))
            return i;
        raise(invalidValue(s, "integer value"));
    }
    }
}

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
        // A date counts as midnight of that day, so 1900-01-01 gives 2.0.
        return toOleDate(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QTime:
        // A time alone counts as the fraction of a day, so 06:00 gives 0.25.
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
        // A time alone lands on the epoch date, where fromOleDate also puts values between 0 and
        // 1.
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

bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return false;
    // Only text is parsed: "true" or "false" in any case, "1", "0" and empty are accepted,
    // anything else raises; other types go through QVariant::toBool.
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

// Both setters only hand this field and the value to the dataset; no conversion happens here.
void TField::SetAsVariant(const QVariant &value) { m_dataSet->setFieldValue(this, value); }
void TField::SetAsValue(TRecordValue &&value) { m_dataSet->setFieldValue(this, std::move(value)); }

// Tells whether a value of this type id can be kept as given: Integer kinds need LongLong, Float
// kinds Double, Text kinds a QString within the declared size; every other kind gives false, so
// Convert rebuilds those values.
bool TField::storedForm(int typeId, qsizetype textLength) const
{
    switch (valueKind(m_type)) {
    case TValueKind::Integer:
        return typeId == QMetaType::LongLong;
    case TValueKind::Float:
        return typeId == QMetaType::Double;
    case TValueKind::Text:
        // With size 20, a 25-character text fails here, and Convert then truncates it.
        return typeId == QMetaType::QString && !(isStringType(m_type) && m_size > 0 && textLength > m_size);
    default:
        return false;
    }
}

bool TField::HasStoredForm(const QVariant &value) const
{
    const int typeId = value.typeId();
    // The text length is read only for a QString; other types pass 0, which storedForm does not
    // use for them.
    return storedForm(typeId, typeId == QMetaType::QString ? static_cast<const QString *>(value.constData())->size() : 0);
}

bool TField::HasStoredForm(const TRecordValue &value) const
{
    return storedForm(value.typeId(), value.isText() ? value.textView().size() : 0);
}

QVariant TField::Convert(const QVariant &value) const
{
    if (value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // An empty text clears a field that does not hold text, as the platform's editors do.
    if (isText && value.toString().isEmpty() && valueKind(m_type) != TValueKind::Text
        && valueKind(m_type) != TValueKind::Bytes)
        return {};
    // A value that already has the stored form (as packets and copies deliver it) stays as it is.
    if (HasStoredForm(value))
        return value;
    // Each kind either returns a value in its stored type or raises the invalid-value error with
    // the rejected text.
    switch (valueKind(m_type)) {
    case TValueKind::Integer: {
        if (isText) {
            qint64 i = 0;
            if (!parseInteger(value.toString(), &i))
                raise(invalidValue(value.toString(), "integer value"));
            return QVariant(i);
        }
        // Doubles round as in AsInteger, so 2.5 becomes 2 under the default rounding mode.
        if (value.typeId() == QMetaType::Double)
            return QVariant(static_cast<qint64>(std::nearbyint(value.toDouble())));
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        bool ok = false;
        const qint64 i = value.toLongLong(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "integer value"));
        return QVariant(i);
    }
    case TValueKind::Unsigned: {
        bool ok = false;
        // Text is trimmed before being parsed as unsigned; failure raises the integer error.
        const quint64 u = isText ? value.toString().trimmed().toULongLong(&ok) : value.toULongLong(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "integer value"));
        return QVariant(u);
    }
    case TValueKind::Boolean: {
        if (isText) {
            // Unlike AsBoolean, assignment accepts only "true" and "false" in any case; "1", "0"
            // and other text raise.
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
        if (value.typeId() == QMetaType::QDateTime)
            return toOleDate(value.toDateTime());
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "floating point value"));
        return d;
    }
    case TValueKind::Decimal: {
        double d = 0;
        if (isText) {
            if (!parseFloat(value.toString(), &d))
                raise(invalidValue(value.toString(), "BCD value"));
            // parseFloat only validated the text; what is stored is the trimmed original with a
            // comma turned into a point, so " 3,50 " is kept as "3.50" with its trailing zero.
            QString s = value.toString().trimmed();
            if (!s.contains(u'.'))
                s.replace(u',', u'.');
            return s;
        }
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok)
            raise(invalidValue(value.toString(), "BCD value"));
        // Non-text numbers become their shortest text, so 3.50 gives "3.5".
        return floatText(d);
    }
    case TValueKind::Date: case TValueKind::Time: case TValueKind::DateTime: {
        QDateTime dt;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            // A local or offset date-time is relabelled UTC with the same date and clock reading,
            // not shifted.
            if (dt.timeSpec() != Qt::UTC)
                dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
            break;
        case QMetaType::QDate:
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
            break;
        case QMetaType::QTime:
            dt = QDateTime(kOleEpoch.date(), value.toTime(), Qt::UTC);
            break;
        case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int:
            dt = fromOleDate(value.toDouble());
            break;
        default:
            dt = parseDateTime(value.toString());
            break;
        }
        if (!dt.isValid())
            raise(invalidValue(value.toString(), "date and time"));
        // A date field keeps only the date and a time field only the time, so 2.25 assigned to a
        // date field stores 1900-01-01.
        if (valueKind(m_type) == TValueKind::Date)
            return dt.date();
        if (valueKind(m_type) == TValueKind::Time)
            return dt.time();
        return dt;
    }
    case TValueKind::Text: {
        // Non-text values take their AsString form before the size limit, so true becomes "True".
        QString s = isText ? value.toString() : valueText(value);
        if (isStringType(m_type) && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case TValueKind::Bytes: {
        QByteArray b = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        // Text becomes its UTF-8 bytes; only ftBytes and ftVarBytes are cut to size, and other
        // byte types keep their full length.
        if ((m_type == TFieldType::ftBytes || m_type == TFieldType::ftVarBytes) && m_size > 0 && b.size() > m_size)
            b.truncate(m_size);
        return b;
    }
    case TValueKind::Composite:
        break;
    }
    // Composite kinds end here, with an error naming the field.
    raise(QStringLiteral("Το πεδίο '%1' έχει μη υποστηριζόμενο τύπο").arg(DisplayName()));
}
