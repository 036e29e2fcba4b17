// What the XML packet reader and writer share, and the text of floating-point values.
#include "XmlPacket.h"

#include "Cp1253.h"
#include "Errors.h"
#include "PacketFormat.h"
#include "XmlPacketShared.h"

#include <QHash>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace packet;
using namespace packet::format;

namespace xmlpacket {

// Chooses how a column's values are read and written from the base type in its type word, and for
// other bases from the field type: memo kinds as text, other text-valued blobs as base64 text,
// anything else as bytes.
XKind kindFor(quint32 tw, TFieldType type)
{
    using enum TFieldType;
    switch (baseOf(tw)) {
    case btInt: return XKind::Int;
    // Unsigned types narrower than 4 bytes fit in a signed int and share its handling.
    case btUInt: return sizeOf(tw) >= 4 ? XKind::UInt : XKind::Int;
    case btBool: return XKind::Bool;
    case btFloat: return XKind::Float;
    case btSingle: return XKind::Single;
    case btBcd: case btFmtBcd: return XKind::Bcd;
    case btDate: return XKind::Date;
    case btTime: return XKind::Time;
    case btDateTime: case btSqlTimeStamp: case btTimeStampOffset: return XKind::DateTime;
    case btString: return XKind::Text;
    case btWideString: return XKind::WideText;
    default:
        break;
    }
    if (type == ftMemo)
        return XKind::Text;
    if (type == ftWideMemo)
        return XKind::WideText;
    // Only Text and WideText blobs are written as text; HMemo and Formatted go as base64.
    if (valueKind(type) == TValueKind::Text)
        return XKind::TextBase64;
    return XKind::Bytes;
}

// Sized integers carry their byte count, e.g. a 2-byte signed type gives "i2"; an unmatched base
// is written as "bin.hex".
QByteArray fieldTypeText(quint32 tw)
{
    const int size = sizeOf(tw);
    switch (baseOf(tw)) {
    case btInt: return "i" + QByteArray::number(size);
    case btUInt: return "ui" + QByteArray::number(size);
    case btBool: return "boolean";
    case btFloat: return "r8";
    case btSingle: return "r4";
    case btBcd: return "fixed";
    case btFmtBcd: return "fixedFMT";
    case btDate: return "date";
    case btTime: return "time";
    case btDateTime: return "dateTime";
    case btSqlTimeStamp: return "SQLdateTime";
    case btTimeStampOffset: return "SQLdateTimeOffset";
    case btString: return "string";
    case btWideString: return "string.uni";
    default: return "bin.hex";
    }
}

// Property names the platform writes as attributes; any other property becomes a PARAM element.
bool isAttributeProperty(QStringView name)
{
    // Matched by a linear, case-insensitive scan.
    static const char16_t *const names[] = {
        u"SUBTYPE", u"WIDTH", u"DECIMALS", u"DEFAULT_ORDER", u"PRIMARY_KEY", u"UNIQUE_KEY",
        u"CHANGE_LOG", u"LCID", u"AUTOINCVALUE", u"READONLY", u"DATASET_DELTA", u"DELTA",
        u"SERVER_COL", u"TABLENAME", u"TYPENAME", u"UPDATEMODE", u"MD_SEMANTICS", u"CALCULATED",
        u"MINVALUE", u"MAXVALUE", u"DEFVALUE"};
    for (const char16_t *n : names)
        if (name.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Type words the reader gives to the properties it knows.
quint32 knownPropertyTypeWord(QStringView name)
{
    static const struct {
        const char16_t *name;
        quint32 typeWord;
    } known[] = {
        {u"WIDTH", twUInt16}, {u"DECIMALS", twUInt16}, {u"CALCULATED", twUInt16},
        {u"LCID", twInt32}, {u"AUTOINCVALUE", twInt32}, {u"DATASET_DELTA", twInt32},
        {u"UPDATEMODE", twInt32}, {u"MD_SEMANTICS", twInt32}, {u"READONLY", twBoolean},
        {u"DEFAULT_ORDER", twUInt16Array}, {u"PRIMARY_KEY", twUInt16Array}, {u"UNIQUE_KEY", twUInt16Array},
        {u"CHANGE_LOG", twUInt32Array}, {u"MD_FIELDLINKS", twInt16Array},
    };
    // Case-insensitive; a name not in the table is typed as property text. The table includes
    // MD_FIELDLINKS, which isAttributeProperty does not list.
    for (const auto &k : known)
        if (name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
            return k.typeWord;
    return twPropertyText;
}

} // namespace xmlpacket

namespace {

// ---------------------------------------------------------------------------------------------
// Numbers

long double exactPowerOfTen(int k)
{
    // Powers of ten up to 10^27 are exact in the 64-bit significand.
    static const auto table = [] {
        // Built once by repeated multiplication, each step exact while the product fits the
        // significand.
        std::array<long double, 28> t{};
        t[0] = 1.0L;
        for (int i = 1; i < 28; ++i)
            t[i] = t[i - 1] * 10.0L;
        return t;
    }();
    if (k < 28)
        return table[k];
    // Beyond 10^27, pow gives a value that need not be exact.
    return std::pow(10.0L, static_cast<long double>(k));
}

// Scales |value| to `digits` significant digits in extended precision and rounds to an integer,
// ties to even: this is why the double nearest 859.57 prints as 859.57, not 859.5700000000001.
quint64 scaledDigits(long double a, int digits, int e)
{
    // k shifts the leading digit to position digits-1: for 859.57 with 15 digits, e is 2, k is 12,
    // and the scaled value rounds to 859570000000000.
    const int k = digits - 1 - e;
    long double scaled = k >= 0 ? a * exactPowerOfTen(k) : a / exactPowerOfTen(-k);
    return static_cast<quint64>(std::rint(scaled));
}

} // namespace

// Writes value with at most `digits` significant digits and trailing zeros dropped, in plain
// notation for decimal exponents from -4 to digits-1 and in e notation otherwise.
QByteArray xmlFloatText(double value, int digits)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    static_assert(LDBL_MANT_DIG == 64, "the digits need the 64-bit significand of x87 extended precision");
    const long double a = std::fabs(static_cast<long double>(value));
    // log10 can land just under an integer at an exact power of ten, which the loop below
    // corrects.
    int e = static_cast<int>(std::floor(std::log10(a)));
    const quint64 low = static_cast<quint64>(exactPowerOfTen(digits - 1));
    const quint64 high = static_cast<quint64>(exactPowerOfTen(digits));
    quint64 n = scaledDigits(a, digits, e);
    // n must have exactly `digits` digits, in [low, high); one digit more means e was one too
    // small, and rounding can also carry 9…9 up to high. Example: if e is taken as 2 for 1000, n
    // reaches high, so e becomes 3.
    for (int attempt = 0; attempt < 4 && (n >= high || n < low); ++attempt) {
        e += n >= high ? 1 : -1;
        n = scaledDigits(a, digits, e);
    }
    QByteArray s = QByteArray::number(n);
    while (s.size() > 1 && s.endsWith('0'))
        s.chop(1);
    QByteArray out;
    if (value < 0)
        out.append('-');
    // With 15 digits, 1e20 has e 20 and gives "1e+20"; the exponent has at least two digits.
    if (e < -4 || e >= digits) {
        out.append(s.at(0));
        if (s.size() > 1)
            out.append('.').append(s.mid(1));
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', std::abs(e));
        out.append(exp);
    } else if (e >= 0) {
        // An integer part longer than the digits is padded with zeros: s "12" and e 3 give "1200".
        if (s.size() <= e + 1) {
            out.append(s).append(QByteArray(e + 1 - s.size(), '0'));
        } else {
            out.append(s.left(e + 1)).append('.').append(s.mid(e + 1));
        }
    } else {
        // Negative e puts -e-1 zeros after the point: 0.00012 has e -4 and s "12", giving
        // "0.00012".
        out.append("0.").append(QByteArray(-e - 1, '0')).append(s);
    }
    return out;
}
