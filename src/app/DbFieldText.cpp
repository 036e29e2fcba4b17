#include "DbFieldText.h"

#include "ovClientU.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Numbers follow the system's regional settings, whatever language the texts are in. A system
// without any (the POSIX "C" locale) leaves them to the program's default locale.
const QLocale &userLocale()
{
    static const QLocale system = QLocale::system();
    static QLocale source;
    static QLocale locale;
    static bool made = false;
    const QLocale current = system.language() == QLocale::C ? QLocale() : system;
    if (!made || !(current == source)) {
        made = true;
        source = current;
        locale = current;
        // "1.250" is not read as a thousand on a Greek system: the point passes on as a decimal point.
        locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    }
    return locale;
}

// The system's short date format with every field at full width ("d/M/yy" becomes "dd/mm/yyyy"):
// a date shown in a column or a box reads the same on every line. A format with month names or
// anything else unexpected gives way to the usual one.
QString fullWidthDateFormat(const QString &qtFormat)
{
    QString result;
    int days = 0, months = 0, years = 0;
    for (qsizetype i = 0; i < qtFormat.size();) {
        const QChar c = qtFormat.at(i);
        qsizetype run = 1;
        while (i + run < qtFormat.size() && qtFormat.at(i + run) == c)
            ++run;
        if (c == u'd' && run <= 2) {
            result += u"dd"_s;
            ++days;
        } else if (c == u'M' && run <= 2) {
            result += u"mm"_s;
            ++months;
        } else if (c == u'y' && (run == 2 || run == 4)) {
            result += u"yyyy"_s;
            ++years;
        } else if (c.isLetter() || c == u'\'' || c.isDigit()) {
            return u"dd/mm/yyyy"_s;
        } else {
            result += QString(run, c);
        }
        i += run;
    }
    if (days != 1 || months != 1 || years != 1)
        return u"dd/mm/yyyy"_s;
    return result;
}

int twoDigitYear(int year)
{
    // The window of the date controls: 50..99 -> 1950..1999, 00..49 -> 2000..2049.
    return year < 50 ? 2000 + year : 1900 + year;
}

} // namespace

QString SystemDateFormat()
{
    // As with numbers: the system's own settings, or the program's default without any.
    const QLocale system = QLocale::system();
    const QLocale locale = system.language() == QLocale::C ? QLocale() : system;
    return fullWidthDateFormat(locale.dateFormat(QLocale::ShortFormat));
}

bool IsDateField(const TField *field)
{
    if (!field)
        return false;
    const TValueKind kind = valueKind(field->DataType());
    return kind == TValueKind::Date || kind == TValueKind::DateTime;
}

bool IsNumericField(const TField *field)
{
    if (!field)
        return false;
    switch (valueKind(field->DataType())) {
    case TValueKind::Integer:
    case TValueKind::Unsigned:
    case TValueKind::Float:
    case TValueKind::Decimal:
        return true;
    default:
        return false;
    }
}

QString FieldDisplayText(const TField *field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0) || (field && valueKind(field->DataType()) == TValueKind::Date))
            return dt.date().toString(QtDateFormat(SystemDateFormat()));
        return dt.toString(QtDateFormat(SystemDateFormat()) + u" hh:mm:ss"_s);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QtDateFormat(SystemDateFormat()));
    case QMetaType::Double:
    case QMetaType::Float:
        return userLocale().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        if (field && valueKind(field->DataType()) == TValueKind::Decimal) {
            bool ok = false;
            const double number = value.toString().toDouble(&ok);
            if (ok)
                return userLocale().toString(number, 'f', QLocale::FloatingPointShortest);
        }
        return value.toString();
    }
}

QVariant FieldValueFromText(const TField *field, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (IsDateField(field)) {
        QDate date;
        if (ParseDateText(trimmed, SystemDateFormat(), &date) == TDateParse::Valid)
            return DateValue(date);
        return text;
    }
    if (IsNumericField(field)) {
        bool ok = false;
        const double number = userLocale().toDouble(trimmed, &ok);
        if (ok) {
            const TValueKind kind = valueKind(field->DataType());
            if (kind == TValueKind::Integer && number == static_cast<double>(static_cast<qint64>(number)))
                return QVariant(static_cast<qint64>(number));
            return QVariant(number);
        }
        return text;
    }
    return text;
}

QString QtDateFormat(const QString &displayFormat)
{
    QString format = displayFormat;
    format.replace(u'm', u'M');
    return format;
}

TDateParse ParseDateText(const QString &text, const QString &displayFormat, QDate *date)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return TDateParse::Empty;

    // Order of day, month and year as the display format has them.
    const QString lower = displayFormat.toLower();
    struct Part { int pos; char which; };
    std::vector<Part> order{{int(lower.indexOf(u'd')), 'd'}, {int(lower.indexOf(u'm')), 'm'},
                            {int(lower.indexOf(u'y')), 'y'}};
    for (Part &p : order)
        if (p.pos < 0)
            p.pos = 1000 + int(&p - order.data());
    std::sort(order.begin(), order.end(), [](const Part &a, const Part &b) { return a.pos < b.pos; });

    QStringList groups;
    static const QRegularExpression digitsOnly(u"^\\d+$"_s);
    if (digitsOnly.match(trimmed).hasMatch()) {
        // Without separators: two digits each for day and month, two or four for the year.
        if (trimmed.size() != 6 && trimmed.size() != 8)
            return TDateParse::Invalid;
        const int yearLength = trimmed.size() - 4;
        int at = 0;
        for (const Part &p : order) {
            const int length = p.which == 'y' ? yearLength : 2;
            groups << trimmed.mid(at, length);
            at += length;
        }
    } else {
        static const QRegularExpression separators(u"[^\\d]+"_s);
        groups = trimmed.split(separators, Qt::SkipEmptyParts);
        if (groups.size() != 3)
            return TDateParse::Invalid;
    }

    int day = 0, month = 0, year = 0;
    int yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = groups.at(i).toInt(&ok);
        if (!ok)
            return TDateParse::Invalid;
        switch (order.at(std::size_t(i)).which) {
        case 'd': day = value; break;
        case 'm': month = value; break;
        default: year = value; yearDigits = int(groups.at(i).size()); break;
        }
    }
    if (yearDigits <= 2)
        year = twoDigitYear(year);
    const QDate result(year, month, day);
    if (!result.isValid())
        return TDateParse::Invalid;
    if (date)
        *date = result;
    return TDateParse::Valid;
}

QVariant DateValue(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}
