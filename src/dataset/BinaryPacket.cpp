/*
 * Reads and writes a binary data-packet format: a fixed header, one descriptor per field with
 * typed properties, the packet's own properties, then the rows. planFor turns each field's type
 * word into a Plan once, and readValue and writeValue then switch on that Plan's slot for every
 * value in the column. Reader and Writer do the little-endian byte work. Reader turns any overrun
 * into an EFileError that carries the byte position, and write errors raise EDatabaseError. Each
 * row is a state byte, a bitmap with two bits per field marking null or unchanged fields, then the
 * values of the remaining fields in field order.
 */
#include "BinaryPacket.h"

#include "Cp1253.h"
#include "Errors.h"
#include "Heartbeat.h"
#include "PacketFormat.h"

#include <QStringDecoder>
#include <QtEndian>
#include <QTimeZone>

#include <cmath>
#include <cstring>

using namespace packet;
using namespace packet::format;

namespace {

// How a value of a field is laid out in a row.
enum class Slot {
    // Fixed-size numeric and date slots come first, followed by text slots with and without length
    // prefixes, then the byte and blob slots.
    Int, UInt, Bool, Double, Extended, Single, Bcd, Date, Time, DateTime, TimeStamp,
    TimeStampOffset, String, FixedString, WideString, FixedWideString, TextBlob, WideTextBlob,
    Blob, VarBytes, FixedBytes
};

// A field's layout, worked out once per column so that per-row code only switches on slot.
struct Plan {
    Slot slot = Slot::Int;
    int size = 0;       // value bytes of fixed slots, prefix bytes of varying ones
    int width = 0;      // declared size used to cut text (0 = no limit but the prefix)
    int precision = 0;  // BCD
    int scale = 0;
};

// Throws EFileError for a base type it does not know, so reading and writing both reject the
// packet at the descriptor rather than in the middle of a row.
Plan planFor(quint32 tw, const Field &field)
{
    using enum TFieldType;
    Plan p;
    p.size = sizeOf(tw);
    p.width = std::max(field.size, 0);
    const bool varying = isVarying(tw);
    switch (baseOf(tw)) {
    case btInt: p.slot = Slot::Int; break;
    case btUInt: p.slot = Slot::UInt; break;
    case btBool: p.slot = Slot::Bool; break;
    // A 10-byte float is the 80-bit extended form, and any other float size is treated as an
    // 8-byte double.
    case btFloat: p.slot = p.size == 10 ? Slot::Extended : Slot::Double; break;
    case btSingle: p.slot = Slot::Single; break;
    case btBcd: case btFmtBcd:
        p.slot = Slot::Bcd;
        p.precision = field.size;
        p.scale = field.decimals;
        break;
    case btDate: p.slot = Slot::Date; break;
    case btTime: p.slot = Slot::Time; break;
    case btDateTime: p.slot = Slot::DateTime; break;
    case btSqlTimeStamp: p.slot = Slot::TimeStamp; break;
    case btTimeStampOffset: p.slot = Slot::TimeStampOffset; break;
    case btString: p.slot = varying ? Slot::String : Slot::FixedString; break;
    case btWideString: p.slot = varying ? Slot::WideString : Slot::FixedWideString; break;
    case btBytes:
        // Varying byte fields with a 4-byte length prefix are blobs, split further by the field's
        // type into wide text, text or raw bytes. Any other prefix width is plain VarBytes.
        if (!varying)
            p.slot = Slot::FixedBytes;
        else if (p.size != 4)
            p.slot = Slot::VarBytes;
        else if (field.type == ftWideMemo)
            p.slot = Slot::WideTextBlob;
        else if (valueKind(field.type) == TValueKind::Text)
            p.slot = Slot::TextBlob;
        else
            p.slot = Slot::Blob;
        break;
    // Reached for base types above the ones listed here; the message names the field.
    default:
        throw EFileError(QStringLiteral("Κατεστραμμένο πακέτο δεδομένων: το πεδίο '%1' έχει άγνωστο τύπο").arg(field.name));
    }
    return p;
}

// Pure ASCII names are decoded directly. Otherwise UTF-8 is tried first, and names that are not
// valid UTF-8 fall back to Cp1253. The writer always stores names as UTF-8.
QString decodeName(QByteArrayView bytes)
{
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(bytes);
    return utf8.hasError() ? decodeCp1253(bytes) : name;
}

// Assembles each UTF-16 unit from two little-endian bytes. An odd trailing byte is dropped. With
// stopAtZero, the text ends before the first zero unit.
QString decodeUtf16Le(QByteArrayView bytes, bool stopAtZero)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        out[i] = char16_t(in[2 * i] | (in[2 * i + 1] << 8));
        if (stopAtZero && out[i] == 0) {
            text.truncate(i);
            break;
        }
    }
    return text;
}

// Short strings repeat a lot in a table (units, codes, names); sharing one QString per distinct
// value saves an allocation per value and the memory of the copies.
class StringCache {
public:
    // A disabled cache has no table at all, and get then decodes every time.
    explicit StringCache(bool enabled) : m_entries(enabled ? kEntries : 0) {}

    // A direct-mapped table: each distinct byte string hashes to one slot, and a different string
    // landing in that slot replaces it. Returned texts are always correct; only sharing is lost on
    // a collision.
    QString get(QByteArrayView bytes)
    {
        if (bytes.size() > kMaxLength || m_entries.empty())
            return decodeCp1253(bytes);
        // FNV-1a over the raw bytes. The mask below depends on kEntries being a power of two.
        quint32 h = 2166136261u;
        for (char c : bytes)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Entry &e = m_entries[h & (kEntries - 1)];
        // Comparing both length and bytes makes a hash match alone never return the wrong text.
        // The -1 starting length keeps empty slots from matching an empty string.
        if (e.length == bytes.size() && std::memcmp(e.bytes, bytes.data(), size_t(bytes.size())) == 0)
            return e.text;
        e.length = bytes.size();
        std::memcpy(e.bytes, bytes.data(), size_t(bytes.size()));
        e.text = decodeCp1253(bytes);
        return e.text;
    }

private:
    // Longer strings are decoded every time and never stored, which bounds each entry's byte
    // buffer.
    static constexpr qsizetype kMaxLength = 24;
    static constexpr quint32 kEntries = 4096;
    struct Entry {
        qsizetype length = -1;
        char bytes[kMaxLength];
        QString text;
    };
    std::vector<Entry> m_entries;
};

// Decodes an 80-bit little-endian extended float: 8 bytes of mantissa with an explicit integer
// bit, then a 16-bit sign and exponent with bias 16383. The value is mantissa × 2^(exponent −
// 16383 − 63), so precision beyond a double's 53 bits is rounded away.
double fromExtended(const unsigned char *b)
{
    quint64 mantissa = 0;
    std::memcpy(&mantissa, b, 8);
    mantissa = qFromLittleEndian(mantissa);
    const int se = b[8] | (b[9] << 8);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    double v;
    // With the top exponent, a mantissa that has only the integer bit set is infinity. Any other
    // bit makes it NaN.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) ? std::nan("") : HUGE_VAL;
    else
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

// Zero keeps mantissa and exponent at zero, and only the sign bit survives, so −0.0 round-trips.
void toExtended(double d, unsigned char *b)
{
    quint64 mantissa = 0;
    int e = 0;
    int biased = 0;
    if (std::isnan(d)) {
        mantissa = 0xC000000000000000ull;
        biased = 0x7FFF;
    } else if (std::isinf(d)) {
        mantissa = 0x8000000000000000ull;
        biased = 0x7FFF;
    } else if (d != 0) {
        // frexp gives m in [0.5, 1) with d = m × 2^e. Scaling by 2^64 puts the leading bit at bit
        // 63, and the exponent becomes e − 1 + 16383. For example, 1.0 gives m 0.5 and e 1, so the
        // mantissa is 0x8000000000000000 and the biased exponent is 16383.
        const double m = std::frexp(std::fabs(d), &e);
        mantissa = quint64(std::ldexp(m, 64));
        biased = e + 16382;
    }
    qToLittleEndian(mantissa, b);
    // The sign comes from signbit, so negative zero and negative infinity keep their sign.
    const int se = biased | (std::signbit(d) ? 0x8000 : 0);
    b[8] = static_cast<unsigned char>(se & 0xFF);
    b[9] = static_cast<unsigned char>(se >> 8);
}

// ---------------------------------------------------------------------------------------------
// Reading

class Reader {
public:
    // Holds a view over the bytes only; the caller's buffer must outlive the Reader.
    explicit Reader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const unsigned char *>(bytes.data())), m_size(bytes.size()) {}

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }

    // The message includes the current position, which is where the failing read began, because
    // take checks before it advances.
    [[noreturn]] void fail(const QString &what) const
    {
        throw EFileError(QStringLiteral("Κατεστραμμένο πακέτο δεδομένων: %1 (θέση %2)").arg(what).arg(m_pos));
    }
    // The count is 64-bit and is checked against the bytes left before the position moves. Lengths
    // read from the data cannot run past the end or wrap around.
    const unsigned char *take(qint64 count, const char *what)
    {
        if (count < 0 || count > remaining())
            fail(QStringLiteral("τα δεδομένα τελειώνουν μέσα %1").arg(QString::fromUtf8(what)));
        const unsigned char *p = m_data + m_pos;
        m_pos += qsizetype(count);
        return p;
    }
    quint8 u8(const char *what) { return *take(1, what); }
    quint16 u16(const char *what) { return qFromLittleEndian<quint16>(take(2, what)); }
    quint32 u32(const char *what) { return qFromLittleEndian<quint32>(take(4, what)); }
    // Reads size bytes as a little-endian unsigned number, from the most significant byte down. A
    // size of 0 takes nothing and gives 0.
    quint64 uint(int size, const char *what)
    {
        const unsigned char *p = take(size, what);
        quint64 v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    }
    // Performs no range check. readBinaryPacket checks the header size against the data before it
    // seeks.
    void seek(qsizetype pos) { m_pos = pos; }

private:
    const unsigned char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// Treats the low size bytes as two's complement. For size 2, 0xFFFE is shifted up by 48 and back
// down arithmetically, giving −2.
qint64 signExtend(quint64 v, int size)
{
    if (size >= 8)
        return qint64(v);
    const int shift = 64 - 8 * size;
    return qint64(v << shift) >> shift;
}

// Property values are a smaller set than field values: a counted array of fixed items, a
// length-prefixed varying value, or a fixed value. The composite, compressed-array and
// nested-table bits are rejected outright.
QVariant readPropertyValue(Reader &r, quint32 tw)
{
    const int size = sizeOf(tw);
    const int base = baseOf(tw);
    if (tw & (twComposite | twCompressedArray | twNestedTable))
        r.fail(QStringLiteral("μια ιδιότητα έχει σύνθετο τύπο"));
    // Integer arrays of 1, 2, 4 or 8 bytes per item become a list of 64-bit integers. Any other
    // array is kept as its raw bytes, which writePropertyValue accepts back.
    if (isArray(tw)) {
        const quint32 count = r.u32("σε πίνακα ιδιότητας");
        if (isVarying(tw) || size == 0)
            r.fail(QStringLiteral("ένας πίνακας ιδιότητας έχει μη υποστηριζόμενο τύπο"));
        // The product is formed in 64 bits, so a huge count fails in take instead of overflowing.
        const unsigned char *p = r.take(qint64(count) * size, "σε πίνακα ιδιότητας");
        if ((base == btInt || base == btUInt) && (size == 1 || size == 2 || size == 4 || size == 8)) {
            QList<qint64> list;
            list.reserve(count);
            for (quint32 i = 0; i < count; ++i) {
                quint64 v = 0;
                for (int b = size - 1; b >= 0; --b)
                    v = (v << 8) | p[i * size + b];
                list.append(base == btInt ? signExtend(v, size) : qint64(v));
            }
            return QVariant::fromValue(list);
        }
        return QByteArray(reinterpret_cast<const char *>(p), qsizetype(count) * size);
    }
    if (isVarying(tw)) {
        if (size != 1 && size != 2 && size != 4)
            r.fail(QStringLiteral("μια ιδιότητα έχει μη υποστηριζόμενο τύπο"));
        const quint64 length = r.uint(size, "σε τιμή ιδιότητας");
        const auto *p = reinterpret_cast<const char *>(r.take(qint64(length), "σε τιμή ιδιότητας"));
        QByteArrayView bytes(p, qsizetype(length));
        // Text properties carry their terminating zero; keep any other bytes as they are.
        if (base == btString && !bytes.isEmpty() && bytes.back() == 0)
            return decodeCp1253(bytes.chopped(1));
        if (base == btWideString && bytes.size() >= 2 && bytes.size() % 2 == 0
            && bytes.back() == 0 && bytes[bytes.size() - 2] == 0)
            return decodeUtf16Le(bytes.chopped(2), false);
        return bytes.toByteArray();
    }
    // Fixed values that are not recognised as integers, booleans or 8-byte doubles are returned as
    // their raw bytes.
    const unsigned char *p = r.take(size, "σε τιμή ιδιότητας");
    if ((base == btInt || base == btUInt) && (size == 1 || size == 2 || size == 4 || size == 8)) {
        quint64 v = 0;
        for (int b = size - 1; b >= 0; --b)
            v = (v << 8) | p[b];
        return base == btInt ? signExtend(v, size) : qint64(v);
    }
    // A boolean of up to 4 bytes is true when any byte is non-zero.
    if (base == btBool && size >= 1 && size <= 4) {
        bool any = false;
        for (int b = 0; b < size; ++b)
            any = any || p[b];
        return any;
    }
    if (base == btFloat && size == 8)
        return qFromLittleEndian<double>(p);
    return QByteArray(reinterpret_cast<const char *>(p), size);
}

// Reads a 16-bit count and then, for each property, a 1-byte name length, the name, a 32-bit type
// word and the value.
std::vector<Property> readProperties(Reader &r)
{
    // The 6-byte minimum is one length byte, at least one name byte and the 4-byte type word. A
    // value can be empty.
    const quint16 count = r.u16("στο πλήθος ιδιοτήτων");
    // Every property takes at least 6 bytes: checked before reserving.
    if (qint64(count) * 6 > r.remaining())
        r.fail(count == 1 ? QStringLiteral("1 ιδιότητα δεν χωράει στα υπόλοιπα byte")
                          : QStringLiteral("%1 ιδιότητες δεν χωρούν στα υπόλοιπα byte").arg(count));
    std::vector<Property> properties;
    properties.reserve(count);
    for (int i = 0; i < count; ++i) {
        Property p;
        const quint8 length = r.u8("σε όνομα ιδιότητας");
        if (length == 0)
            r.fail(QStringLiteral("μια ιδιότητα έχει κενό όνομα"));
        const auto *name = reinterpret_cast<const char *>(r.take(length, "σε όνομα ιδιότητας"));
        p.name = decodeName(QByteArrayView(name, length));
        p.typeWord = r.u32("σε τύπο ιδιότητας");
        p.value = readPropertyValue(r, p.typeWord);
        properties.push_back(std::move(p));
    }
    return properties;
}

// Layout: byte 0 is the digit count, and byte 1 holds the scale in its low 6 bits and the sign in
// bit 7. Nibble-packed digits follow, high nibble first.
QString readBcd(Reader &r, const QString &fieldName)
{
    const unsigned char *p = r.take(kBcdValueSize, "σε δεκαδική τιμή BCD");
    const int precision = p[0];
    const int scale = p[1] & 0x3F;
    if (precision > kMaxBcdPrecision || scale > precision)
        r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρη δεκαδική τιμή BCD").arg(fieldName));
    Decimal d;
    d.negative = p[1] & 0x80;
    // For example, with precision 5, scale 2 and the nibbles 0 1 2 3 4, the leading zero is
    // skipped. intDigits becomes "12" and fracDigits "34".
    for (int i = 0; i < precision; ++i) {
        const int digit = (p[2 + i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
        if (digit > 9)
            r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρο ψηφίο BCD").arg(fieldName));
        // Leading integer zeros are dropped, so an all-zero integer part leaves intDigits empty.
        // Fraction digits are always kept.
        if (i < precision - scale) {
            if (digit != 0 || !d.intDigits.isEmpty())
                d.intDigits.append(char('0' + digit));
        } else {
            d.fracDigits.append(char('0' + digit));
        }
    }
    return formatDecimal(d);
}

// One value, made straight into the form a record keeps.
TRecordValue readValue(Reader &r, const Plan &plan, const Field &field, StringCache &strings)
{
    // Every slot returns. The final empty value is only reached for a slot value outside the enum.
    switch (plan.slot) {
    case Slot::Int:
        return TRecordValue::fromLongLong(signExtend(r.uint(plan.size, "a value"), plan.size));
    // Unsigned values of 4 bytes or more keep an unsigned 64-bit variant, because the top 64-bit
    // values do not fit in a signed long long. Narrower ones fit and use the signed form.
    case Slot::UInt: {
        const quint64 v = r.uint(plan.size, "a value");
        if (plan.size >= 4)
            return TRecordValue(QVariant::fromValue<quint64>(v));
        return TRecordValue::fromLongLong(qint64(v));
    }
    case Slot::Bool:
        return TRecordValue::fromBool(r.uint(plan.size, "a value") != 0);
    case Slot::Double:
        return TRecordValue::fromDouble(qFromLittleEndian<double>(r.take(8, "a value")));
    case Slot::Extended:
        return TRecordValue::fromDouble(fromExtended(r.take(10, "a value")));
    // Only the first four bytes of the taken slot are read as the float. The writer puts four zero
    // bytes after the float.
    case Slot::Single: {
        const unsigned char *p = r.take(kSingleValueSize, "a value");
        return TRecordValue::fromDouble(double(qFromLittleEndian<float>(p)));
    }
    case Slot::Bcd:
        return TRecordValue::fromText(readBcd(r, field.name));
    case Slot::Date: {
        const qint32 day = qint32(r.u32("a date"));
        return TRecordValue(QVariant(dateFromDayNumber(day)));
    }
    case Slot::Time: {
        // Milliseconds since midnight, accepted only in [0, kMsPerDay).
        const qint32 ms = qint32(r.u32("a time"));
        if (ms < 0 || ms >= kMsPerDay)
            r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρη ώρα").arg(field.name));
        return TRecordValue(QVariant(QTime::fromMSecsSinceStartOfDay(ms)));
    }
    case Slot::DateTime: {
        const double ms = qFromLittleEndian<double>(r.take(8, "a date-time"));
        // About ±9.5 million years: far beyond any date, well inside QDateTime's range.
        if (!std::isfinite(ms) || std::fabs(ms) > 3e17)
            r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρη ημερομηνία και ώρα").arg(field.name));
        return TRecordValue(QVariant(dateTimeFromMs(std::llround(ms))));
    }
    case Slot::TimeStamp:
    case Slot::TimeStampOffset: {
        // 16 bytes: a signed 16-bit year, five 16-bit parts from month to second, and 32-bit
        // milliseconds. The offset form adds signed 16-bit hour and minute offsets.
        const unsigned char *p = r.take(plan.slot == Slot::TimeStamp ? 16 : 20, "a time-stamp");
        const int year = qint16(qFromLittleEndian<quint16>(p));
        const int month = qFromLittleEndian<quint16>(p + 2), day = qFromLittleEndian<quint16>(p + 4);
        const int hour = qFromLittleEndian<quint16>(p + 6), minute = qFromLittleEndian<quint16>(p + 8);
        const int second = qFromLittleEndian<quint16>(p + 10);
        const quint32 ms = qFromLittleEndian<quint32>(p + 12);
        const QDate date(year, month, day);
        // Milliseconds of 1000 or more become −1, which makes the time invalid and fails the read
        // below.
        const QTime time(hour, minute, second, ms < 1000 ? int(ms) : -1);
        if (!date.isValid() || !time.isValid())
            r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρη χρονοσφραγίδα").arg(field.name));
        if (plan.slot == Slot::TimeStamp)
            return TRecordValue(QVariant(QDateTime(date, time, Qt::UTC)));
        // Hours and minutes carry the same sign, so −1 and −30 give −5400 seconds. Offsets beyond
        // a day either way are rejected.
        const int offsetHours = qint16(qFromLittleEndian<quint16>(p + 16));
        const int offsetMinutes = qint16(qFromLittleEndian<quint16>(p + 18));
        const int offset = offsetHours * 3600 + offsetMinutes * 60;
        if (std::abs(offset) > 24 * 3600)
            r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρη ζώνη ώρας στη χρονοσφραγίδα").arg(field.name));
        return TRecordValue(QVariant(QDateTime(date, time, Qt::OffsetFromUTC, offset)));
    }
    // The stored length may include a trailing zero; the text stops at the first zero byte.
    // Strings go through the cache, but fixed strings do not.
    case Slot::String: {
        const quint64 length = r.uint(plan.size, "a string");
        QByteArrayView bytes(reinterpret_cast<const char *>(r.take(qint64(length), "a string")), qsizetype(length));
        if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
            bytes.truncate(zero);
        return TRecordValue::fromText(strings.get(bytes));
    }
    case Slot::FixedString: {
        QByteArrayView bytes(reinterpret_cast<const char *>(r.take(plan.size, "a string")), plan.size);
        if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
            bytes.truncate(zero);
        return TRecordValue::fromText(decodeCp1253(bytes));
    }
    case Slot::WideString:
    case Slot::FixedWideString: {
        // A varying wide string's prefix counts bytes, not units. A fixed one always occupies
        // plan.size bytes. Both stop at the first zero unit.
        const quint64 length = plan.slot == Slot::WideString ? r.uint(plan.size, "a string") : quint64(plan.size);
        const auto *p = reinterpret_cast<const char *>(r.take(qint64(length), "a string"));
        return TRecordValue::fromText(decodeUtf16Le(QByteArrayView(p, qsizetype(length)), true));
    }
    case Slot::TextBlob:
    case Slot::WideTextBlob:
    case Slot::Blob:
    case Slot::VarBytes: {
        // Blob text is not cut at a zero byte, unlike the string slots.
        const quint64 length = r.uint(plan.size, "a blob");
        QByteArrayView bytes(reinterpret_cast<const char *>(r.take(qint64(length), "a blob")), qsizetype(length));
        if (plan.slot == Slot::TextBlob)
            return TRecordValue::fromText(decodeCp1253(bytes));
        if (plan.slot == Slot::WideTextBlob)
            return TRecordValue::fromText(decodeUtf16Le(bytes, false));
        return TRecordValue::fromBytes(bytes.toByteArray());
    }
    case Slot::FixedBytes:
        return TRecordValue::fromBytes(QByteArray(reinterpret_cast<const char *>(r.take(plan.size, "a value")), plan.size));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // The buffer is public so that callers can reserve space, patch earlier bytes and hand pieces
    // to a sink.
    QByteArray out;

    void bytes(const void *p, qsizetype n) { out.append(static_cast<const char *>(p), n); }
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v) { uint(v, 2); }
    void u32(quint32 v) { uint(v, 4); }
    // Writes the low size bytes of v, least significant first. A size above 8 is not handled by
    // the 8-byte buffer.
    void uint(quint64 v, int size)
    {
        char b[8] = {};
        for (int i = 0; i < size; ++i, v >>= 8)
            b[i] = char(v & 0xFF);
        out.append(b, size);
    }
};

// Raises EDatabaseError naming the field, so the whole write fails.
[[noreturn]] void cannotStore(const QString &fieldName, const QString &what)
{
    throw EDatabaseError(QStringLiteral("Πεδίο '%1': %2").arg(fieldName, what));
}

// An empty name is rejected here, because the reader fails on a zero-length name.
QByteArray nameBytes(const QString &name)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Ένα πεδίο ή μια ιδιότητα έχει κενό όνομα"));
    return name.toUtf8();
}

// Mirrors readPropertyValue. Raw byte arrays and integer lists are stored as an array, text gets
// the terminator the reader strips, and fixed values are cut or zero-padded to the type's size.
void writePropertyValue(Writer &w, quint32 tw, const QVariant &value, const QString &name)
{
    const int size = sizeOf(tw);
    const int base = baseOf(tw);
    // A raw array must be a whole number of items; for example, 12 bytes with 4-byte items gives a
    // count of 3.
    if (isArray(tw)) {
        if (value.metaType() == QMetaType::fromType<QByteArray>()) {
            const QByteArray raw = value.toByteArray();
            if (size == 0 || raw.size() % size)
                cannotStore(name, QStringLiteral("η τιμή του πίνακα δεν ταιριάζει με τον τύπο του"));
            w.u32(quint32(raw.size() / size));
            w.out.append(raw);
            return;
        }
        // Each integer is written in size bytes, so values wider than the item keep only their low
        // bytes.
        const QList<qint64> list = value.value<QList<qint64>>();
        w.u32(quint32(list.size()));
        for (qint64 v : list)
            w.uint(quint64(v), size);
        return;
    }
    if (isVarying(tw)) {
        QByteArray bytes;
        if (value.metaType() == QMetaType::fromType<QByteArray>()) {
            bytes = value.toByteArray();
        } else if (base == btWideString) {
            const QString text = value.toString();
            for (QChar c : text) {
                bytes.append(char(c.unicode() & 0xFF));
                bytes.append(char(c.unicode() >> 8));
            }
            bytes.append(2, '\0');
        } else if (base == btString) {
            if (!appendCp1253(value.toString(), bytes))
                throwNotCp1253(name);
            bytes.append('\0');
        } else {
            bytes = value.toByteArray();
        }
        // The prefix bounds the length: 255 for 1 byte, 65535 for 2, and 2^32 − 1 for 4.
        const quint64 limit = size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1;
        if (quint64(bytes.size()) > limit)
            cannotStore(name, QStringLiteral("η τιμή της ιδιότητας είναι πολύ μεγάλη"));
        w.uint(quint64(bytes.size()), size);
        w.out.append(bytes);
        return;
    }
    // Integers and booleans are written in the type's own size, low byte first.
    if ((base == btInt || base == btUInt) && size <= 8) {
        w.uint(quint64(value.toLongLong()), size);
    } else if (base == btBool && size <= 8) {
        w.uint(value.toBool() ? 1 : 0, size);
    } else if (base == btFloat && size == 8) {
        const double d = value.toDouble();
        w.bytes(&d, 8);
    } else {
        // Fixed values of other types are cut or zero-padded to the declared size.
        QByteArray raw = value.toByteArray();
        raw.resize(size, '\0');
        w.out.append(raw);
    }
}

// The counts must fit the format's fields: 16 bits for the number of properties, 8 bits for each
// name's length.
void writeProperties(Writer &w, const std::vector<Property> &properties)
{
    if (properties.size() > 0xFFFF)
        throw EDatabaseError(QStringLiteral("Πάρα πολλές ιδιότητες"));
    w.u16(quint16(properties.size()));
    for (const auto &p : properties) {
        const QByteArray name = nameBytes(p.name);
        if (name.size() > 255)
            cannotStore(p.name, QStringLiteral("το όνομα της ιδιότητας είναι πολύ μεγάλο"));
        w.u8(quint8(name.size()));
        w.out.append(name);
        const quint32 tw = propertyTypeWord(p);
        w.u32(tw);
        writePropertyValue(w, tw, p.value, p.name);
    }
}

// Precision and scale come from the field. When neither is set, both are taken from the value
// itself; for example, "-12.5" gives scale 1 and precision 3.
void writeBcd(Writer &w, const Plan &plan, const QVariant &value, const QString &fieldName)
{
    Decimal d;
    if (!parseDecimal(value.toString(), d))
        cannotStore(fieldName, QStringLiteral("'%1' δεν είναι δεκαδικός αριθμός").arg(value.toString()));
    int scale = plan.scale;
    int precision = plan.precision;
    if (precision <= 0 && scale <= 0) {
        scale = int(d.fracDigits.size());
        precision = int(d.intDigits.size()) + scale;
    }
    // A field with only a scale gets a precision just large enough for the value's integer part.
    if (precision <= 0)
        precision = int(d.intDigits.size()) + scale;
    if (scale < 0 || scale > precision || precision > kMaxBcdPrecision)
        cannotStore(fieldName, QStringLiteral("η ακρίβεια %1 με %2 δεκαδικά δεν αποθηκεύεται").arg(precision).arg(scale));
    // The value is rescaled to the chosen scale, and then its integer digits must fit precision −
    // scale.
    rescaleDecimal(d, scale);
    const int intDigits = precision - scale;
    if (d.intDigits.size() > intDigits)
        cannotStore(fieldName, QStringLiteral("%1 δεν χωράει σε %2 ψηφία").arg(value.toString()).arg(precision));
    // Integer digits are left-padded with zeros to precision − scale. For example, precision 6 and
    // scale 2 with integer "12" give "0012" followed by the two fraction digits.
    const QByteArray digits = QByteArray(intDigits - d.intDigits.size(), '0') + d.intDigits + d.fracDigits;
    unsigned char b[kBcdValueSize] = {};
    b[0] = static_cast<unsigned char>(precision);
    b[1] = static_cast<unsigned char>(scale | (d.negative ? 0x80 : 0));
    // Two digits per byte from byte 2, high nibble first, which is the order readBcd expects.
    for (int i = 0; i < digits.size(); ++i)
        b[2 + i / 2] |= static_cast<unsigned char>((digits[i] - '0') << (i % 2 ? 0 : 4));
    w.bytes(b, kBcdValueSize);
}

void writeLengthPrefixed(Writer &w, int prefix, const char *data, qsizetype length)
{
    w.uint(quint64(length), prefix);
    w.bytes(data, length);
}

// For a 1-byte prefix this is 255, and for a 2-byte prefix 65535. A 4-byte prefix is held to
// 0x7FFFFFFF so the length stays positive as a qsizetype.
qsizetype prefixLimit(int prefix)
{
    return prefix >= 4 ? qsizetype(0x7FFFFFFF) : qsizetype((1ll << (8 * prefix)) - 1);
}

// A value of a String or FixedString slot.
void writeString(Writer &w, const Plan &plan, QStringView text, const QString &fieldName)
{
    // Encodes straight into the output and then cuts back, so no separate buffer is built. The
    // prefix is written as zero first and patched once the final length is known.
    const qsizetype start = w.out.size();
    // A fixed string's limit is its slot size.
    const qsizetype limit = plan.slot == Slot::String ? prefixLimit(plan.size) : plan.size;
    if (plan.slot == Slot::String)
        w.uint(0, plan.size);
    const qsizetype textStart = w.out.size();
    if (!appendCp1253(text, w.out))
        throwNotCp1253(fieldName);
    qsizetype length = w.out.size() - textStart;
    // The platform stops at a zero byte and cuts anything beyond the declared width.
    if (const qsizetype zero = QByteArrayView(w.out).sliced(textStart).indexOf('\0'); zero >= 0)
        length = zero;
    if (plan.width > 0)
        length = std::min<qsizetype>(length, plan.width);
    // For example, with width 10, a 12-byte encoding is cut to 10 bytes.
    length = std::min(length, limit);
    w.out.truncate(textStart + length);
    // Fixed strings are zero-padded to the full slot size.
    if (plan.slot == Slot::FixedString) {
        w.out.append(QByteArray(plan.size - length, '\0'));
        return;
    }
    // Empty varying text is stored as a single zero byte with length 1. The reader cuts at that
    // zero and gets empty text back.
    if (length == 0) {
        w.out.append('\0');
        length = 1;
    }
    // Patches the prefix reserved at start, low byte first.
    for (int i = 0; i < plan.size; ++i)
        w.out[start + i] = char((quint64(length) >> (8 * i)) & 0xFF);
}

// Mirrors readValue slot by slot. Values are converted through QVariant, so a value that does not
// convert is written as that conversion's default.
void writeValue(Writer &w, const Plan &plan, const QVariant &value, const QString &fieldName)
{
    switch (plan.slot) {
    case Slot::Int:
        w.uint(quint64(value.toLongLong()), plan.size);
        return;
    case Slot::UInt:
        w.uint(value.toULongLong(), plan.size);
        return;
    case Slot::Bool:
        w.uint(value.toBool() ? 1 : 0, plan.size);
        return;
    case Slot::Double: {
        const double d = value.toDouble();
        w.bytes(&d, 8);
        return;
    }
    case Slot::Extended: {
        unsigned char b[10];
        toExtended(value.toDouble(), b);
        w.bytes(b, 10);
        return;
    }
    // The float takes four bytes and four zero bytes follow it, filling the slot readValue takes.
    case Slot::Single: {
        const float f = value.toFloat();
        const quint32 filler = 0;
        w.bytes(&f, 4);
        w.bytes(&filler, 4);
        return;
    }
    case Slot::Bcd:
        writeBcd(w, plan, value, fieldName);
        return;
    case Slot::Date:
        w.u32(quint32(qint32(dayNumber(value.toDate()))));
        return;
    case Slot::Time:
        w.u32(quint32(value.toTime().msecsSinceStartOfDay()));
        return;
    case Slot::DateTime: {
        const double ms = double(msFromDateTime(value.toDateTime()));
        w.bytes(&ms, 8);
        return;
    }
    case Slot::TimeStamp:
    case Slot::TimeStampOffset: {
        const QDateTime dt = value.toDateTime();
        const QDate date = dt.date();
        const QTime time = dt.time();
        // The layout matches readValue: a signed year, then month, day, hour, minute and second as
        // 16-bit words, then milliseconds.
        w.u16(quint16(qint16(date.year())));
        for (int part : {date.month(), date.day(), time.hour(), time.minute(), time.second()})
            w.u16(quint16(part));
        w.u32(quint32(time.msec()));
        if (plan.slot == Slot::TimeStampOffset) {
            // Integer division keeps the minutes' sign equal to the hours' sign; for example,
            // −5400 seconds gives −1 and −30.
            const int offset = dt.offsetFromUtc();
            w.u16(quint16(qint16(offset / 3600)));
            w.u16(quint16(qint16((offset % 3600) / 60)));
        }
        return;
    }
    case Slot::String:
    case Slot::FixedString:
        writeString(w, plan, value.toString(), fieldName);
        return;
    case Slot::WideString:
    case Slot::FixedWideString: {
        const QString text = value.toString();
        // Cut at the first zero unit, then held to the slot's byte limit and the declared width,
        // at two bytes per unit. For example, width 20 allows 10 units.
        qsizetype units = text.size();
        if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
            units = zero;
        qsizetype limit = plan.slot == Slot::WideString ? prefixLimit(plan.size) : plan.size;
        if (plan.width > 0)
            limit = std::min<qsizetype>(limit, plan.width);
        units = std::min(units, limit / 2);
        QByteArray bytes(units * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t c = text[i].unicode();
            bytes[2 * i] = char(c & 0xFF);
            bytes[2 * i + 1] = char(c >> 8);
        }
        if (plan.slot == Slot::FixedWideString) {
            bytes.resize(plan.size, '\0');
            w.out.append(bytes);
        } else {
            // Empty varying wide text becomes one zero unit, matching the single zero byte written
            // for narrow strings.
            if (bytes.isEmpty())
                bytes = QByteArray(2, '\0');
            writeLengthPrefixed(w, plan.size, bytes.constData(), bytes.size());
        }
        return;
    }
    // The 4-byte prefix is reserved first, then patched with the encoded byte count.
    case Slot::TextBlob: {
        const qsizetype start = w.out.size();
        w.u32(0);
        if (!appendCp1253(value.toString(), w.out))
            throwNotCp1253(fieldName);
        // The data pointer is taken after encoding, because appending may have moved the buffer.
        qToLittleEndian(quint32(w.out.size() - start - 4), w.out.data() + start);
        return;
    }
    // The prefix counts bytes, at two per UTF-16 unit. This slot is not cut at a zero.
    case Slot::WideTextBlob: {
        const QString text = value.toString();
        w.u32(quint32(text.size() * 2));
        for (QChar c : text) {
            w.u8(quint8(c.unicode() & 0xFF));
            w.u8(quint8(c.unicode() >> 8));
        }
        return;
    }
    case Slot::Blob:
    case Slot::VarBytes: {
        const QByteArray bytes = value.toByteArray();
        // Bytes beyond the prefix's limit are dropped. VarBytes is also held to the declared
        // width.
        qsizetype length = std::min(bytes.size(), prefixLimit(plan.size));
        if (plan.slot == Slot::VarBytes && plan.width > 0)
            length = std::min<qsizetype>(length, plan.width);
        writeLengthPrefixed(w, plan.size, bytes.constData(), length);
        return;
    }
    case Slot::FixedBytes: {
        QByteArray bytes = value.toByteArray();
        bytes.resize(plan.size, '\0');
        w.out.append(bytes);
        return;
    }
    }
}

// Besides an invalid or null variant, a date, time or date-time that does not convert to a valid
// value is written as null rather than stored.
bool isNullValue(const QVariant &value, Slot slot)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (slot) {
    case Slot::Date: return !value.toDate().isValid();
    case Slot::Time: return !value.toTime().isValid();
    case Slot::DateTime: case Slot::TimeStamp: case Slot::TimeStampOffset:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

} // namespace

// Only checks the first four bytes; readBinaryPacket still validates everything else.
bool hasBinaryPacketSignature(QByteArrayView bytes)
{
    return bytes.size() >= 4 && qFromLittleEndian<quint32>(bytes.data()) == kSignature;
}

// Parses the entire packet into memory and fails on the first inconsistency. Trailing bytes after
// the last row are also an error.
DataPacket readBinaryPacket(QByteArrayView bytes)
{
    Reader r(bytes);
    if (bytes.size() < kHeaderSize)
        r.fail(QStringLiteral("τα δεδομένα είναι μικρότερα από την κεφαλίδα πακέτου"));
    if (!hasBinaryPacketSignature(bytes))
        r.fail(QStringLiteral("τα δεδομένα δεν αρχίζουν με την υπογραφή πακέτου"));
    // The major and minor versions are read only to move past them; neither is checked.
    r.take(4, "στην κεφαλίδα");
    r.u16("στην κεφαλίδα");   // major version
    r.u16("στην κεφαλίδα");   // minor version
    const quint32 headerSize = r.u32("στην κεφαλίδα");
    const quint16 fieldCount = r.u16("στην κεφαλίδα");
    const quint32 rowCount = r.u32("στην κεφαλίδα");
    const quint32 flags = r.u32("στην κεφαλίδα");
    const quint16 rowOffset = r.u16("στην κεφαλίδα");
    if (!(flags & kHasMetadata))
        r.fail(QStringLiteral("το πακέτο δεν περιγράφει κανένα πεδίο"));
    // The header size is the offset of the first descriptor, so the reader skips any header bytes
    // it does not know.
    if (headerSize < quint32(kHeaderSize) || headerSize > quint32(bytes.size()))
        r.fail(QStringLiteral("το μέγεθος κεφαλίδας %1 είναι άκυρο").arg(headerSize));
    r.seek(headerSize);

    DataPacket packet;
    // A descriptor takes at least 10 bytes: checked before reserving.
    if (qint64(fieldCount) * 10 > r.remaining())
        r.fail(fieldCount == 1 ? QStringLiteral("1 περιγραφή πεδίου δεν χωράει στα υπόλοιπα byte")
                               : QStringLiteral("%1 περιγραφές πεδίων δεν χωρούν στα υπόλοιπα byte").arg(fieldCount));
    packet.fields.reserve(fieldCount);
    std::vector<Plan> plans;
    plans.reserve(fieldCount);
    // A descriptor is a 1-byte name length, the name, a 32-bit type word, 16-bit attributes and
    // the field's properties. The 10-byte minimum above is these with a 1-byte name and no
    // properties.
    for (int i = 0; i < fieldCount; ++i) {
        Field f;
        const quint8 length = r.u8("σε όνομα πεδίου");
        if (length == 0)
            r.fail(QStringLiteral("το πεδίο %1 έχει κενό όνομα").arg(i + 1));
        f.name = decodeName(QByteArrayView(reinterpret_cast<const char *>(r.take(length, "σε όνομα πεδίου")), length));
        f.typeWord = r.u32("σε περιγραφή πεδίου");
        f.attributes = r.u16("σε περιγραφή πεδίου");
        f.properties = readProperties(r);
        f.type = fieldTypeFor(f.typeWord, subtypeOf(f.properties));
        // A non-empty FIELDNAME property replaces the short name stored in the descriptor. This is
        // how the writer stores names that are too long.
        if (const Property *p = findProperty(f.properties, u"FIELDNAME"); p && !p->value.toString().isEmpty())
            f.name = p->value.toString();
        // A WIDTH property sets the size. Otherwise, plain byte fields take their size from the
        // type word.
        if (const Property *p = findProperty(f.properties, u"WIDTH"))
            f.size = int(p->value.toLongLong());
        else if (f.type == TFieldType::ftBytes)
            f.size = sizeOf(f.typeWord);
        if (const Property *p = findProperty(f.properties, u"DECIMALS")) {
            const qint64 decimals = p->value.toLongLong();
            if (decimals < 0 || decimals > kMaxBcdPrecision)
                r.fail(QStringLiteral("το πεδίο '%1' έχει άκυρο DECIMALS").arg(f.name));
            f.decimals = int(decimals);
        }
        plans.push_back(planFor(f.typeWord, f));
        packet.fields.push_back(std::move(f));
    }
    packet.properties = readProperties(r);
    if ((flags & kHasRowOffset) && rowOffset != r.pos())
        r.fail(QStringLiteral("η κεφαλίδα βάζει την πρώτη εγγραφή στη θέση %1, οι περιγραφές πεδίων τελειώνουν στη θέση %2").arg(rowOffset).arg(r.pos()));

    // Two bits per field, four fields per byte. For example, 5 fields need 2 bytes, and field 4
    // sits in the low two bits of the second byte.
    const qsizetype bitmapSize = (fieldCount + 3) / 4;
    // Each row takes at least its state byte and its bitmap. A row count that cannot fit the data
    // fails here, before any reservation.
    if (rowCount > r.remaining() / (1 + bitmapSize))
        r.fail(rowCount == 1 ? QStringLiteral("η κεφαλίδα μετρά 1 εγγραφή, που δεν χωράει στα υπόλοιπα byte")
                             : QStringLiteral("η κεφαλίδα μετρά %1 εγγραφές, περισσότερες από όσες χωρούν στα υπόλοιπα byte").arg(rowCount));
    // The reservation is capped at about a million rows; larger packets grow as they are read.
    packet.rows.reserve(std::min<quint32>(rowCount, 1u << 20));
    // The cache is shared by all string columns of the packet.
    StringCache strings(rowCount >= 64);   // not worth its table for a few rows
    for (quint32 i = 0; i < rowCount; ++i) {
        // Reports the number of rows done so far, before the row is read.
        THeartbeat::Rows(i + 1ull);
        Row row;
        row.state = r.u8("a row");
        const unsigned char *bitmap = r.take(bitmapSize, "a row");
        // Values are built in place: a packet of many rows is mostly these vectors.
        row.values.reserve(fieldCount);
        for (int f = 0; f < fieldCount; ++f) {
            // A value of 1 marks a null field and 2 an unchanged one. Only a field with both bits
            // clear has stored bytes, and every other field gets an empty value.
            const int bits = (bitmap[f / 4] >> (2 * (f % 4))) & 3;
            if (bits & 2) {
                // The unchanged-field bit array is allocated only for rows that mark a field
                // unchanged.
                if (row.notChanged.isEmpty())
                    row.notChanged.resize(fieldCount);
                row.notChanged.setBit(f);
            }
            if (bits == 0)
                row.values.push_back(readValue(r, plans[f], packet.fields[f], strings));
            else
                row.values.emplace_back();
        }
        packet.rows.push_back(std::move(row));
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("%1 byte ακολουθούν την τελευταία εγγραφή").arg(r.remaining()));
    return packet;
}

// Writes every row of the packet in memory and, with no sink, returns all the bytes at once.
QByteArray writeBinaryPacket(const DataPacket &packet)
{
    return writeBinaryPacket(packet, packet.rows.size(), [&packet](std::size_t i) {
        const Row &row = packet.rows[i];
        return TRowView{row.state, &row.notChanged, row.values};
    });
}

// Rows come from rowAt, so a caller can write records it keeps elsewhere. With a sink, the bytes
// are handed over in pieces and an empty array is returned; without one, the whole packet is
// returned.
QByteArray writeBinaryPacket(const DataPacket &packet, std::size_t rowCount,
                             const std::function<TRowView(std::size_t)> &rowAt,
                             const std::function<void(QByteArrayView)> &sink)
{
    // A sink takes the bytes a few hundred kilobytes at a time, between rows.
    constexpr qsizetype kPiece = 256 * 1024;
    // The format's fields limit a packet to 16-bit field counts and 32-bit row counts.
    const auto fieldCount = packet.fields.size();
    if (fieldCount > 0xFFFF)
        throw EDatabaseError(QStringLiteral("Ένα πακέτο δεδομένων χωράει το πολύ 65535 πεδία"));
    if (rowCount > 0xFFFFFFFFull)
        throw EDatabaseError(QStringLiteral("Πάρα πολλές εγγραφές για ένα πακέτο δεδομένων"));

    Writer w;
    // Without a sink, the reservation is an estimate of the final size; with one, a buffer of two
    // pieces.
    w.out.reserve(sink ? 2 * kPiece
                       : kHeaderSize + qsizetype(fieldCount) * 48 + qsizetype(rowCount) * qsizetype(4 + fieldCount * 12));
    // The header bytes are kept back and filled in once the descriptors are written.
    w.out.resize(kHeaderSize);

    bool versionTwo = false;
    std::vector<Plan> plans;
    plans.reserve(fieldCount);
    for (const Field &field : packet.fields) {
        Descriptor d = describeField(field);
        if (isCompositeTypeWord(d.typeWord))
            throw EDatabaseError(QStringLiteral("Το πεδίο '%1' είναι σύνθετο και δεν αποθηκεύεται").arg(field.name));
        // A base type beyond plain bytes sets the header's major version to 2, and 1 otherwise.
        versionTwo = versionTwo || baseOf(d.typeWord) > btBytes;
        QByteArray name = nameBytes(field.name);
        const bool hasLongName = findProperty(d.properties, u"FIELDNAME") != nullptr;
        const bool derived = field.typeWord == 0 && field.properties.empty();
        // A name longer than kMaxShortName is cut to that length, and its full text goes into a
        // FIELDNAME property. This happens if it already has one, if the field's type and
        // properties are both derived, or if it exceeds the 255 bytes a length byte allows.
        if (name.size() > kMaxShortName && (hasLongName || derived || name.size() > 255)) {
            if (!hasLongName)
                d.properties.push_back({QStringLiteral("FIELDNAME"), twPropertyText, field.name});
            name.truncate(kMaxShortName);
        }
        w.u8(quint8(name.size()));
        w.out.append(name);
        w.u32(d.typeWord);
        w.u16(d.attributes);
        writeProperties(w, d.properties);
        plans.push_back(planFor(d.typeWord, field));
    }
    writeProperties(w, packet.properties);
    const qsizetype metadataEnd = w.out.size();

    // The pointer is taken only after all descriptors and properties are appended, so it points
    // into the final buffer. The header is complete before any row, and therefore before anything
    // reaches a sink.
    char *h = w.out.data();
    qToLittleEndian(kSignature, h);
    qToLittleEndian(quint16(versionTwo ? 2 : 1), h + 4);
    qToLittleEndian(quint16(0), h + 6);
    qToLittleEndian(quint32(kHeaderSize), h + 8);
    qToLittleEndian(quint16(fieldCount), h + 12);
    qToLittleEndian(quint32(rowCount), h + 14);
    // The first-row offset is only 16 bits wide; beyond that the reader parses its way there.
    const bool offsetFits = metadataEnd <= 0xFFFF;
    qToLittleEndian(quint32(offsetFits ? kHasMetadata | kHasRowOffset : kHasMetadata), h + 18);
    qToLittleEndian(quint16(offsetFits ? metadataEnd : 0), h + 22);

    // Uses the same two bits per field as the reader, with the bitmap reserved as zero and marked
    // field by field.
    const qsizetype bitmapSize = qsizetype(fieldCount + 3) / 4;
    // Used when a row has no unchanged-field array or no value for a field.
    static const QBitArray noneMarked;
    static const QVariant null;
    QVariant asVariant;
    for (std::size_t i = 0; i < rowCount; ++i) {
        THeartbeat::Rows(i + 1ull);
        const TRowView row = rowAt(i);
        const std::span<const TRecordValue> values = row.values;
        // A field marked unchanged gets only the bitmap bit, and no value bytes.
        const QBitArray &notChanged = row.notChanged ? *row.notChanged : noneMarked;
        w.u8(row.state);
        const qsizetype bitmapAt = w.out.size();
        w.out.append(bitmapSize, '\0');
        for (std::size_t f = 0; f < fieldCount; ++f) {
            const auto mark = [&](int bits) {
                w.out[bitmapAt + qsizetype(f / 4)] = char(w.out[bitmapAt + qsizetype(f / 4)] | (bits << (2 * (f % 4))));
            };
            // Marks beyond the array's size count as unchanged only when the array covers that
            // field.
            if (qsizetype(f) < notChanged.size() && notChanged.testBit(qsizetype(f))) {
                mark(2);
                continue;
            }
            // Missing trailing values are written as null.
            const QVariant *value = &null;
            if (f < values.size()) {
                const TRecordValue &held = values[f];
                // Text goes to the bytes as it stands, without a QVariant.
                if (held.isText() && (plans[f].slot == Slot::String || plans[f].slot == Slot::FixedString)) {
                    writeString(w, plans[f], held.textView(), packet.fields[f].name);
                    continue;
                }
                if (!held.isNull()) {
                    asVariant = held.toVariant();
                    value = &asVariant;
                }
            }
            // Text held for a string slot was already written above and is never marked null here,
            // even when empty.
            if (isNullValue(*value, plans[f].slot)) {
                mark(1);
                continue;
            }
            writeValue(w, plans[f], *value, packet.fields[f].name);
        }
        // Full pieces are handed over only between rows, so a piece never ends in the middle of a
        // row.
        if (sink && w.out.size() >= kPiece) {
            sink(w.out);
            w.out.resize(0);
        }
    }
    // The sink gets whatever is left, including the whole packet when it never reached a full
    // piece.
    if (sink) {
        sink(w.out);
        return {};
    }
    return w.out;
}
