// The XML packet reader: a byte-wise scanner, as a code-page document holds raw code page 1253
// bytes that no UTF-8 XML parser accepts.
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
using namespace xmlpacket;

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void damaged(const QString &what)
{
    // Every parse failure in this reader except the composite-field rejection in fieldFromTag ends
    // here, so callers see one EFileError whose message starts with the same prefix followed by
    // the detail.
    throw EFileError(QStringLiteral("Κατεστραμμένο πακέτο δεδομένων XML: %1").arg(what));
}

// Both views point into the caller's document bytes, so an XmlAttr is only usable while
// readXmlPacket's input buffer stays alive.
struct XmlAttr {
    QByteArrayView name;
    QByteArrayView value;   // raw, entities not yet resolved
};

// One XmlTag is reused for the whole document: parseTag clears attrs and both flags before filling
// it, so nothing from the previous tag leaks into the next.
struct XmlTag {
    QByteArrayView name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<XmlAttr> attrs;
};

// Clamps n to the view's size, so asking for 40 bytes of a 12-byte value returns all 12; used for
// error excerpts and for the date part of a dateTime.
inline QByteArrayView headOf(QByteArrayView v, qsizetype n) { return v.first(std::min(n, v.size())); }

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII case-insensitive equality: lowercase letters on both sides are shifted to uppercase before
// comparing, and lengths must match exactly, so "fieldtype" matches "FIELDTYPE" but "fixed" never
// matches "fixedFMT".
bool sameName(QByteArrayView a, const char *b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A forward-only cursor over the raw bytes that yields only start and end tags; text between tags
// is skipped, because every value of a packet is carried in attributes.
class Scanner {
public:
    explicit Scanner(QByteArrayView doc) : m_p(doc.data()), m_end(doc.data() + doc.size()), m_begin(doc.data()) {}

    // The next start or end tag; false at the end of the document.
    bool next(XmlTag &tag)
    {
        // Comments, processing instructions, CDATA sections and declarations are consumed and the
        // search resumes at the next '<', so only a real element returns to the caller.
        for (;;) {
            const void *lt = std::memchr(m_p, '<', size_t(m_end - m_p));
            if (!lt) {
                m_p = m_end;
                return false;
            }
            m_p = static_cast<const char *>(lt);
            // The longer prefixes must be tested before the bare "<!", otherwise a comment or
            // CDATA section would end at its first '>' instead of at its proper terminator.
            if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("<!")) {
                skipPast(">");
            } else {
                parseTag(tag);
                return true;
            }
        }
    }

    // Measured from the start of the view given to the constructor, which is the document after
    // leading whitespace and any BOM were cut off.
    qsizetype offset() const { return m_p - m_begin; }

private:
    // The length check comes first so memcmp never reads past m_end near the end of the document.
    bool startsWith(const char *s) const
    {
        const size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }
    // Moves m_p just past the terminator; a terminator that never appears means the document is
    // cut short and is reported as damage.
    void skipPast(const char *s)
    {
        const QByteArrayView rest(m_p, m_end - m_p);
        const qsizetype at = rest.indexOf(QByteArrayView(s));
        if (at < 0)
            damaged(QStringLiteral("το έγγραφο τελειώνει μέσα σε ετικέτα"));
        m_p += at + qsizetype(std::strlen(s));
    }
    // Stops at whitespace, '>', '/', '=', '<' or the end, and may return an empty view; each
    // caller treats an empty name as damage.
    QByteArrayView name()
    {
        const char *start = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '>' && *m_p != '/' && *m_p != '=' && *m_p != '<')
            ++m_p;
        return QByteArrayView(start, m_p - start);
    }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    // Expects m_p on the '<' that next() found and leaves it just after the tag's closing '>' or
    // "/>".
    void parseTag(XmlTag &tag)
    {
        tag.attrs.clear();
        tag.closing = tag.selfClosing = false;
        ++m_p;
        if (m_p < m_end && *m_p == '/') {
            tag.closing = true;
            ++m_p;
        }
        tag.name = name();
        if (tag.name.isEmpty())
            damaged(QStringLiteral("στοιχείο χωρίς όνομα στη θέση %1").arg(offset()));
        // Each pass either ends the tag or reads exactly one name="value" pair, with whitespace
        // allowed around '='.
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                damaged(QStringLiteral("το έγγραφο τελειώνει μέσα στο στοιχείο <%1>").arg(QString::fromLatin1(tag.name)));
            if (*m_p == '>') {
                ++m_p;
                return;
            }
            // A '/' is only accepted directly before '>'; anything else after it is damage.
            if (*m_p == '/') {
                ++m_p;
                if (m_p >= m_end || *m_p != '>')
                    damaged(QStringLiteral("περιττό '/' στη θέση %1").arg(offset()));
                ++m_p;
                tag.selfClosing = true;
                return;
            }
            XmlAttr a;
            a.name = name();
            if (a.name.isEmpty())
                damaged(QStringLiteral("απρόσμενος χαρακτήρας στη θέση %1").arg(offset()));
            skipSpace();
            if (m_p >= m_end || *m_p != '=')
                damaged(QStringLiteral("χαρακτηριστικό χωρίς τιμή στη θέση %1").arg(offset()));
            ++m_p;
            skipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                damaged(QStringLiteral("τιμή χαρακτηριστικού χωρίς εισαγωγικά στη θέση %1").arg(offset()));
            const char quote = *m_p++;
            // The value ends at the first matching quote; there is no escaping, so a quote inside
            // a value has to arrive as an entity, which stays unresolved here.
            const void *close = std::memchr(m_p, quote, size_t(m_end - m_p));
            if (!close)
                damaged(QStringLiteral("το έγγραφο τελειώνει μέσα σε τιμή χαρακτηριστικού"));
            a.value = QByteArrayView(m_p, static_cast<const char *>(close) - m_p);
            m_p = static_cast<const char *>(close) + 1;
            tag.attrs.push_back(a);
        }
    }

    const char *m_p;
    const char *m_end;
    const char *m_begin;
};

// Checks UTF-8 structure and also rejects overlong forms, surrogates and code points above
// U+10FFFF; for example C0 80 decodes to 0 with one continuation byte, which is below minimum[1] =
// 0x80 and fails.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // A lead byte needs n continuation bytes after it, so at least n + 1 bytes must remain
        // from p.
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point each length may encode, indexed by the number of continuation
        // bytes.
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

// Resolves one entity at `p` (pointing at '&'); returns its length, 0 when it is not one.
qsizetype entityAt(QByteArrayView s, qsizetype p, char32_t *c)
{
    // Entities are short: look no further than that, so a run of bare '&' stays linear.
    const qsizetype semi = s.sliced(p, std::min<qsizetype>(s.size() - p, 14)).indexOf(';') + p;
    // indexOf returned -1, making semi equal to p - 1: no ';' within the 14-byte window, so this
    // '&' is not an entity.
    if (semi < p)
        return 0;
    const QByteArrayView body = s.sliced(p + 1, semi - p - 1);
    // Only the five predefined XML entities are known; any other name makes the '&' literal text.
    if (body == "lt") *c = '<';
    else if (body == "gt") *c = '>';
    else if (body == "amp") *c = '&';
    else if (body == "quot") *c = '"';
    else if (body == "apos") *c = '\'';
    else if (body.size() >= 2 && body[0] == '#') {
        // "#x" or "#X" selects hex digits, otherwise decimal; a '-' or '+' is refused by
        // from_chars for an unsigned value.
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const QByteArrayView digits = body.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            return 0;
        unsigned long v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        // The whole digit run must parse, and surrogates or values above U+10FFFF are refused, so
        // "&#xD800;" stays literal text.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v > 0x10FFFF
            || (v >= 0xD800 && v <= 0xDFFF))
            return 0;
        *c = char32_t(v);
    } else {
        return 0;
    }
    // Length from '&' through ';', so "&amp;" gives 5 and the caller resumes right after it.
    return semi - p + 1;
}

// A run that contains no entity is decoded in one call, in UTF-8 or code page 1253 as the document
// declares.
QString decodeRun(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : decodeCp1253(bytes);
}

// The text of an attribute value: raw bytes in the document's encoding plus entities.
QString decodeText(QByteArrayView raw, bool utf8)
{
    // Values without '&', the usual case, skip the entity loop entirely.
    qsizetype amp = raw.indexOf('&');
    if (amp < 0)
        return decodeRun(raw, utf8);
    QString text;
    text.reserve(raw.size());
    qsizetype from = 0;
    while (amp >= 0) {
        char32_t c = 0;
        const qsizetype length = entityAt(raw, amp, &c);
        // from is not moved, so an unrecognised '&' stays in the raw run and is decoded with the
        // following bytes as ordinary text.
        if (length == 0) {
            amp = raw.indexOf('&', amp + 1);
            continue;
        }
        // Splitting at '&' never cuts a UTF-8 sequence, since '&' is ASCII and never occurs inside
        // a multi-byte sequence.
        text.append(decodeRun(raw.sliced(from, amp - from), utf8));
        // A reference to code point 0, such as "&#0;", yields no character at all.
        if (c != 0) {
            // Code points above the BMP need two UTF-16 units, so they are appended as a high and
            // a low surrogate.
            if (c > 0xFFFF) {
                text.append(QChar(QChar::highSurrogate(c)));
                text.append(QChar(QChar::lowSurrogate(c)));
            } else {
                text.append(QChar(char16_t(c)));
            }
        }
        from = amp + length;
        amp = raw.indexOf('&', from);
    }
    text.append(decodeRun(raw.sliced(from), utf8));
    return text;
}

// Entities resolved, for values that are plain ASCII by nature (numbers, base64).
QByteArray decodeAscii(QByteArrayView raw)
{
    // For ASCII text, decoding through code page 1253 and back to Latin-1 returns the same bytes
    // with the entities resolved.
    if (raw.indexOf('&') < 0)
        return raw.toByteArray();
    return decodeText(raw, false).toLatin1();
}

// Together with kCellsPerByte this bounds the values a document may create: the limit is the
// larger of 2 << 20 = 2,097,152 cells and eight cells per input byte.
constexpr qint64 kMinCellLimit = 2 << 20;
constexpr qint64 kCellsPerByte = 8;

// attrName stays as raw bytes, entities unresolved, because ROW attributes are matched against it
// byte for byte.
struct ReadField {
    Field field;
    QByteArray attrName;   // raw bytes, as the rows name it
    XKind kind = XKind::Int;
};

// At most 40 raw bytes of the offending value go into the message.
[[noreturn]] void badValue(const Field &field, QByteArrayView raw)
{
    damaged(QStringLiteral("το πεδίο '%1' έχει άκυρη τιμή '%2'")
                .arg(field.name, QString::fromLatin1(headOf(raw, 40))));
}

// A whole decimal number, an optional leading '+' allowed, nothing else around it.
template <typename Int>
bool parseWhole(QByteArrayView text, Int *v)
{
    // from_chars refuses a leading '+', so it is stripped first; surrounding whitespace is trimmed
    // and nothing else may follow the digits.
    text = text.trimmed();
    if (!text.isEmpty() && text[0] == '+')
        text = text.sliced(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
    // Fails on empty text, on trailing characters and on overflow, since from_chars then reports
    // result_out_of_range.
    return !text.isEmpty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseInt(QByteArrayView text, qint64 *v) { return parseWhole(text, v); }
bool parseUInt(QByteArrayView text, quint64 *v) { return parseWhole(text, v); }

// NaN and infinity are recognised in any letter case, with an optional sign on the infinity; other
// text goes to from_chars.
bool parseDouble(QByteArrayView text, double *v)
{
    text = text.trimmed();
    if (!text.isEmpty() && text[0] == '+')
        text = text.sliced(1);
    const QByteArray upper = text.toByteArray().toUpper();
    if (upper == "NAN" || upper == "-NAN") {
        *v = std::nan("");
        return true;
    }
    if (upper == "INF" || upper == "-INF") {
        *v = upper[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
    // A value outside the double range does not make the parse fail, unlike the integer parser.
    return !text.isEmpty() && r.ptr == text.data() + text.size()
        && (r.ec == std::errc() || r.ec == std::errc::result_out_of_range);
}

// Reads exactly n ASCII digits starting at at, with no sign; fails if the view is too short.
bool digitsAt(QByteArrayView s, qsizetype at, qsizetype n, int *v)
{
    if (at + n > s.size())
        return false;
    int x = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        x = x * 10 + (s[i] - '0');
    }
    *v = x;
    return true;
}

bool parseDate(QByteArrayView s, QDate *d)
{
    int y, m, day;
    // Exactly eight digits, YYYYMMDD with no separators; QDate then rejects impossible
    // combinations such as month 13.
    if (s.size() != 8 || !digitsAt(s, 0, 4, &y) || !digitsAt(s, 4, 2, &m) || !digitsAt(s, 6, 2, &day))
        return false;
    *d = QDate(y, m, day);
    return d->isValid();
}

// HH:MM:SSmmm, the last group being seconds × 1000 + milliseconds; plain HH:MM:SS is accepted.
bool parseTime(QByteArrayView s, QTime *t)
{
    // The fixed prefix is HH:MM: (six bytes), and the remainder is the seconds group.
    int h, m, group;
    if (s.size() < 8 || !digitsAt(s, 0, 2, &h) || s[2] != ':' || !digitsAt(s, 3, 2, &m) || s[5] != ':')
        return false;
    // n counts the seconds-group digits; testing n > 5 before digitsAt keeps the int from
    // overflowing on long input.
    const qsizetype n = s.size() - 6;
    if (n > 5 || !digitsAt(s, 6, n, &group))
        return false;
    // Two digits are whole seconds and five are seconds × 1000 + milliseconds, so "12:30:45123"
    // gives 45 s 123 ms; three or four digits are refused.
    if (n == 2)
        group *= 1000;
    else if (n != 5)
        return false;
    *t = QTime(h, m, group / 1000, group % 1000);
    return t->isValid();
}

// Turns one ROW attribute value into the QVariant stored in the row, choosing the parser by the
// field's kind; any value that fails to parse throws through badValue.
QVariant parseValue(const ReadField &rf, QByteArrayView raw, bool utf8)
{
    const Field &f = rf.field;
    switch (rf.kind) {
    case XKind::Int: {
        qint64 v;
        if (!parseInt(decodeAscii(raw), &v))
            badValue(f, raw);
        return v;
    }
    case XKind::UInt: {
        quint64 v;
        if (!parseUInt(decodeAscii(raw), &v))
            badValue(f, raw);
        return QVariant::fromValue<quint64>(v);
    }
    case XKind::Bool: {
        const QByteArray t = decodeAscii(raw).trimmed();
        // Any value not starting with 'T' or 't' reads as false, including garbage, rather than
        // raising an error.
        return !t.isEmpty() && (t[0] == 'T' || t[0] == 't');
    }
    case XKind::Float:
    case XKind::Single: {
        double v;
        if (!parseDouble(decodeAscii(raw), &v))
            badValue(f, raw);
        // Single values are rounded through float, so they hold no more precision than the field
        // stores.
        return rf.kind == XKind::Single ? double(float(v)) : v;
    }
    case XKind::Bcd: {
        Decimal d;
        if (!parseDecimal(QString::fromLatin1(decodeAscii(raw)), d))
            badValue(f, raw);
        // A BCD value is validated and kept as its formatted decimal text, not as a binary number.
        return formatDecimal(d);
    }
    case XKind::Date: {
        QDate d;
        if (!parseDate(decodeAscii(raw).trimmed(), &d))
            badValue(f, raw);
        return d;
    }
    case XKind::Time: {
        QTime t;
        if (!parseTime(decodeAscii(raw).trimmed(), &t))
            badValue(f, raw);
        return t;
    }
    case XKind::DateTime: {
        const QByteArray text = decodeAscii(raw).trimmed();
        const qsizetype tpos = text.indexOf('T');
        QDate d;
        QTime t(0, 0);
        // The date is the part before 'T'; without a 'T' the whole text must be a date and the
        // time stays 00:00.
        if (!parseDate(headOf(text, tpos < 0 ? text.size() : tpos), &d)
            || (tpos >= 0 && !parseTime(QByteArrayView(text).sliced(tpos + 1), &t)))
            badValue(f, raw);
        // The result is always tagged UTC; the text carries no zone.
        return QDateTime(d, t, Qt::UTC);
    }
    case XKind::Text:
    case XKind::WideText:
        return decodeText(raw, utf8);
    case XKind::TextBase64:
    case XKind::Bytes: {
        QByteArray b64 = decodeAscii(raw);
        // Whitespace inside the base64, such as line breaks, is removed before strict decoding.
        b64.removeIf([](char c) { return isSpace(c); });
        auto result = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            badValue(f, raw);
        // Text carried as base64 is code page 1253 bytes in both document encodings.
        if (rf.kind == XKind::TextBase64)
            return decodeCp1253(*result);
        return *result;
    }
    }
    return {};
}

// Case-insensitive mapping of a fieldtype name to a type word; width is the field's WIDTH and
// picks the size of BCD and fixed-byte types and the length prefix of strings.
quint32 typeWordForName(QByteArrayView name, int width, bool hasSubtype, bool *ok)
{
    *ok = true;
    static const struct {
        const char *name;
        quint32 typeWord;
    } fixed[] = {
        {"i1", 0x00010001}, {"i2", 0x00010002}, {"i4", 0x00010004}, {"i8", 0x00010008},
        {"ui1", 0x00020001}, {"ui2", 0x00020002}, {"ui4", 0x00020004}, {"ui8", 0x00020008},
        {"boolean", 0x00030002}, {"r8", 0x00040008}, {"r4", 0x001B0004}, {"date", 0x00060004},
        {"time", 0x00070004}, {"dateTime", 0x00080008}, {"SQLdateTime", 0x00110010},
        {"SQLdateTimeOffset", 0x00240014},
    };
    // Fixed-size types come from the table; names needing the width follow.
    for (const auto &e : fixed)
        if (sameName(name, e.name))
            return e.typeWord;
    // Strings shorter than 255 get a one-byte length prefix and longer ones two, so WIDTH 20 gives
    // 1 and WIDTH 300 gives 2.
    const int prefix = width < 255 ? 1 : 2;
    if (sameName(name, "fixed"))
        return makeTypeWord(btBcd, bcdTypeSize(width));
    if (sameName(name, "fixedFMT"))
        return makeTypeWord(btFmtBcd, bcdTypeSize(width));
    if (sameName(name, "string"))
        return makeTypeWord(btString, prefix, twVarying);
    if (sameName(name, "string.uni"))
        return makeTypeWord(btWideString, prefix, twVarying);
    if (sameName(name, "bin.hex")) {
        // Without a subtype it is fixed bytes (a var-bytes field comes back as fixed bytes).
        if (hasSubtype || width <= 0)
            return twBlob;
        // With a positive width and no subtype, bin.hex is a fixed-byte field of exactly width
        // bytes.
        return makeTypeWord(btBytes, width);
    }
    *ok = false;
    return 0;
}

// Parses a property value by its type word: arrays as space-separated integers, then integers,
// booleans, floats and strings, with any other base read as base64 bytes.
QVariant propertyValueFromText(quint32 tw, QByteArrayView raw, bool utf8, const QString &name)
{
    const int base = baseOf(tw);
    if (isArray(tw)) {
        QList<qint64> list;
        const QByteArray text = decodeAscii(raw);
        // simplified() collapses the whitespace and empty parts are skipped, so an empty value
        // yields an empty list.
        for (const QByteArray &part : text.simplified().split(' ')) {
            if (part.isEmpty())
                continue;
            qint64 v;
            if (!parseInt(part, &v))
                damaged(QStringLiteral("η ιδιότητα '%1' έχει άκυρη τιμή").arg(name));
            list.append(v);
        }
        return QVariant::fromValue(list);
    }
    // Unsigned properties also go through the signed parser, so they are limited to the qint64
    // range.
    if (base == btInt || base == btUInt) {
        qint64 v;
        if (!parseInt(decodeAscii(raw), &v))
            damaged(QStringLiteral("η ιδιότητα '%1' έχει άκυρη τιμή").arg(name));
        return v;
    }
    if (base == btBool) {
        const QByteArray t = decodeAscii(raw).trimmed();
        return !t.isEmpty() && (t[0] == 'T' || t[0] == 't');
    }
    if (base == btFloat) {
        double v;
        if (!parseDouble(decodeAscii(raw), &v))
            damaged(QStringLiteral("η ιδιότητα '%1' έχει άκυρη τιμή").arg(name));
        return v;
    }
    if (base == btString || base == btWideString)
        return decodeText(raw, utf8);
    auto bytes = QByteArray::fromBase64Encoding(decodeAscii(raw), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        damaged(QStringLiteral("η ιδιότητα '%1' έχει άκυρη τιμή").arg(name));
    return *bytes;
}

// Builds one property from a PARAM element; attribute names match in any case, and a repeated
// attribute overwrites the earlier one.
Property paramElementProperty(const XmlTag &tag, bool utf8)
{
    QString name;
    QByteArrayView value, type;
    bool roundTrip = false;
    for (const XmlAttr &a : tag.attrs) {
        if (sameName(a.name, "Name"))
            name = decodeText(a.value, utf8);
        else if (sameName(a.name, "Value"))
            value = a.value;
        else if (sameName(a.name, "Type"))
            type = a.value;
        else if (sameName(a.name, "Roundtrip"))
            roundTrip = !a.value.isEmpty() && (a.value[0] == 'T' || a.value[0] == 't');
    }
    if (name.isEmpty())
        damaged(QStringLiteral("στοιχείο PARAM χωρίς όνομα"));
    // Without a Type attribute the type word comes from the known-property table; an unrecognised
    // Type falls back to plain text.
    quint32 tw = knownPropertyTypeWord(name);
    if (!type.isEmpty()) {
        bool ok = false;
        // Width 0 with hasSubtype set makes "bin.hex" a blob, since a property has no width of its
        // own.
        tw = typeWordForName(type, 0, true, &ok);
        if (!ok)
            tw = twPropertyText;
    }
    // The round-trip flag is kept in the stored type word, while the value is parsed with the
    // plain one.
    Property p{name, tw | (roundTrip ? twRoundTrip : 0), {}};
    p.value = propertyValueFromText(tw, value, utf8, name);
    return p;
}

// Builds a field from one FIELD tag: the four flag attributes set field attributes, and any other
// attribute is kept as a property only if isAttributeProperty knows its uppercased name.
ReadField fieldFromTag(const XmlTag &tag, bool utf8)
{
    ReadField rf;
    Field &f = rf.field;
    QByteArrayView fieldType;
    QString fieldName;
    std::vector<Property> leading, trailing;
    for (const XmlAttr &a : tag.attrs) {
        // A flag is true when its value starts with 't' or 'T'; any other value adds nothing.
        const auto isTrue = [&] { return !a.value.isEmpty() && (a.value[0] == 't' || a.value[0] == 'T'); };
        if (sameName(a.name, "attrname")) {
            rf.attrName = a.value.toByteArray();
        } else if (sameName(a.name, "fieldname")) {
            fieldName = decodeText(a.value, utf8);
        } else if (sameName(a.name, "fieldtype")) {
            fieldType = a.value;
        } else if (sameName(a.name, "readonly")) {
            f.attributes |= isTrue() ? faReadOnly : 0;
        } else if (sameName(a.name, "required")) {
            f.attributes |= isTrue() ? faRequired : 0;
        } else if (sameName(a.name, "hidden")) {
            f.attributes |= isTrue() ? faHidden : 0;
        } else if (sameName(a.name, "linkfield")) {
            f.attributes |= isTrue() ? faLink : 0;
        } else {
            const QString name = QString::fromLatin1(a.name).toUpper();
            if (!isAttributeProperty(name))
                continue;
            // SUBTYPE is always read as text, whatever the known-property table says.
            const quint32 tw = name == u"SUBTYPE" ? twPropertyText : knownPropertyTypeWord(name);
            Property p{name, tw, propertyValueFromText(tw, a.value, utf8, name)};
            // The binary order is SUBTYPE, DECIMALS, WIDTH, then the rest.
            if (name == u"SUBTYPE" || name == u"DECIMALS" || name == u"WIDTH")
                leading.push_back(std::move(p));
            else
                trailing.push_back(std::move(p));
        }
    }
    if (rf.attrName.isEmpty())
        damaged(QStringLiteral("στοιχείο FIELD χωρίς attrname"));
    // Leading properties are reordered to SUBTYPE, DECIMALS, WIDTH whatever their order in the
    // tag; trailing ones keep document order.
    static const char16_t *const order[] = {u"SUBTYPE", u"DECIMALS", u"WIDTH"};
    for (const char16_t *n : order)
        for (auto &p : leading)
            if (p.name == QStringView(n))
                f.properties.push_back(p);
    for (auto &p : trailing)
        f.properties.push_back(std::move(p));

    // fieldname, when present, is the real name; otherwise the attrname with its entities resolved
    // is used.
    f.name = fieldName.isEmpty() ? decodeText(rf.attrName, utf8) : fieldName;
    const Property *width = findProperty(f.properties, u"WIDTH");
    const Property *decimals = findProperty(f.properties, u"DECIMALS");
    // An absent WIDTH means 0; the value must fit in 0..0xFFFF.
    const qint64 w = width ? width->value.toLongLong() : 0;
    if (w < 0 || w > 0xFFFF)
        damaged(QStringLiteral("το πεδίο '%1' έχει άκυρο WIDTH").arg(f.name));
    f.size = int(w);
    // No number the format stores has more decimals than digits; more would only make every value
    // written back that long.
    const qint64 d = decimals ? decimals->value.toLongLong() : 0;
    if (d < 0 || d > kMaxBcdPrecision)
        damaged(QStringLiteral("το πεδίο '%1' έχει άκυρο DECIMALS").arg(f.name));
    f.decimals = int(d);
    // Composite types are rejected here with their own message, before the lookup below would
    // report them as an unknown fieldtype.
    if (sameName(fieldType, "nested") || sameName(fieldType, "struct") || sameName(fieldType, "array"))
        throw EFileError(QStringLiteral("Το πακέτο δεδομένων έχει σύνθετο πεδίο (ADT, πίνακα ή εμφωλευμένο πίνακα), που δεν υποστηρίζεται"));
    const QString subtype = subtypeOf(f.properties);
    bool ok = false;
    // Whether a subtype is present decides whether bin.hex becomes a blob or fixed bytes.
    f.typeWord = typeWordForName(fieldType, f.size, !subtype.isEmpty(), &ok);
    if (!ok)
        damaged(QStringLiteral("το πεδίο '%1' έχει άγνωστο fieldtype '%2'").arg(f.name, QString::fromLatin1(headOf(fieldType, 40))));
    f.type = fieldTypeFor(f.typeWord, subtype);
    // A fixed-byte field with no WIDTH takes its size from the type word.
    if (f.type == TFieldType::ftBytes && f.size == 0)
        f.size = sizeOf(f.typeWord);
    // A name longer than kMaxShortName UTF-8 bytes also gets a FIELDNAME property carrying the
    // full name.
    if (f.name.toUtf8().size() > kMaxShortName && !findProperty(f.properties, u"FIELDNAME"))
        f.properties.push_back({QStringLiteral("FIELDNAME"), twPropertyText, f.name});
    // The kind picks the parseValue branch for every value of this field in the rows.
    rf.kind = kindFor(f.typeWord, f.type);
    return rf;
}

} // namespace

// Finds the encoding from the BOM or the declaration, then makes one pass over the tags, using
// where to attach FIELD, PARAM and ROW elements to the right container.
DataPacket readXmlPacket(QByteArrayView bytes)
{
    QByteArrayView doc = bytes;
    bool utf8 = false;
    while (!doc.isEmpty() && isSpace(doc.front()))
        doc = doc.sliced(1);
    // A UTF-8 BOM decides the encoding by itself, with no validation of the rest.
    if (doc.startsWith("\xEF\xBB\xBF")) {
        utf8 = true;
        doc = doc.sliced(3);
    }
    Scanner scanner(doc);
    {
        // The declaration decides the encoding; UTF-8 only when the bytes really are UTF-8.
        QByteArrayView rest = doc.trimmed();
        // Without a BOM, UTF-8 needs both a quoted utf-8 encoding value and a document that passes
        // isValidUtf8; a document declaring UTF-8 but holding a stray 0xE9 byte is read as code
        // page 1253.
        if (!utf8 && rest.startsWith("<?xml")) {
            const qsizetype end = rest.indexOf("?>");
            if (end < 0)
                damaged(QStringLiteral("η δήλωση XML δεν κλείνει"));
            const QByteArray decl = headOf(rest, end).toByteArray().toLower();
            const qsizetype enc = decl.indexOf("encoding");
            if (enc >= 0) {
                // Skips the eight letters of "encoding" to reach the '=' and the quoted value.
                QByteArray value = decl.mid(enc + 8).trimmed();
                if (value.startsWith('='))
                    value = value.mid(1).trimmed();
                if (value.startsWith("\"utf-8\"") || value.startsWith("'utf-8'"))
                    utf8 = isValidUtf8(doc);
            }
        }
    }

    DataPacket packet;
    std::vector<ReadField> fields;
    QHash<QByteArray, int> byAttrName;
    // Records which container the last opening tag entered; FIELD must be inside FIELDS, ROW
    // inside ROWDATA, and PARAM attaches to either the open field or PARAMS.
    enum class Where { Outside, Fields, Field, Params, RowData } where = Where::Outside;
    bool sawPacket = false, sawFields = false, sawEnd = false;
    XmlTag tag;
    tag.attrs.reserve(64);
    std::vector<char> present;
    qint64 cells = 0;
    while (scanner.next(tag)) {
        if (sameName(tag.name, "DATAPACKET")) {
            if (tag.closing)
                sawEnd = true;
            else
                sawPacket = true;
            continue;
        }
        // Any other tag before the opening DATAPACKET means the input is not a data packet.
        if (!sawPacket)
            damaged(QStringLiteral("το έγγραφο δεν είναι πακέτο δεδομένων"));
        // A closing or self-closing FIELDS still counts as seen, so a packet with no fields is
        // accepted.
        if (sameName(tag.name, "FIELDS")) {
            sawFields = true;
            where = tag.closing || tag.selfClosing ? Where::Outside : Where::Fields;
        } else if (sameName(tag.name, "FIELD")) {
            if (tag.closing) {
                where = Where::Fields;
                continue;
            }
            if (where != Where::Fields)
                damaged(QStringLiteral("στοιχείο FIELD έξω από το FIELDS"));
            // At most 0xFFFF fields are allowed.
            if (fields.size() >= 0xFFFF)
                damaged(QStringLiteral("πάρα πολλά πεδία"));
            ReadField rf = fieldFromTag(tag, utf8);
            // Attribute names must be unique byte for byte, since each names one column in the
            // rows.
            if (byAttrName.contains(rf.attrName))
                damaged(QStringLiteral("δύο πεδία ονομάζονται '%1'").arg(QString::fromLatin1(rf.attrName)));
            byAttrName.insert(rf.attrName, int(fields.size()));
            fields.push_back(std::move(rf));
            // Only an open FIELD element can hold PARAM children.
            if (!tag.selfClosing)
                where = Where::Field;
        } else if (sameName(tag.name, "PARAMS")) {
            if (tag.closing) {
                where = Where::Outside;
                continue;
            }
            // PARAMS attributes become packet properties; their names are decoded as code page
            // 1253 in either encoding.
            for (const XmlAttr &a : tag.attrs) {
                const QString name = decodeText(a.name, false);
                const quint32 tw = knownPropertyTypeWord(name);
                packet.properties.push_back({name, tw, propertyValueFromText(tw, a.value, utf8, name)});
            }
            if (!tag.selfClosing)
                where = Where::Params;
        } else if (sameName(tag.name, "PARAM")) {
            if (tag.closing)
                continue;
            // A PARAM outside an open field or PARAMS element is ignored.
            if (where == Where::Field)
                fields.back().field.properties.push_back(paramElementProperty(tag, utf8));
            else if (where == Where::Params)
                packet.properties.push_back(paramElementProperty(tag, utf8));
        } else if (sameName(tag.name, "ROWDATA")) {
            where = tag.closing || tag.selfClosing ? Where::Outside : Where::RowData;
        } else if (sameName(tag.name, "ROW")) {
            if (tag.closing)
                continue;
            if (where != Where::RowData)
                damaged(QStringLiteral("στοιχείο ROW έξω από το ROWDATA"));
            // An empty ROW costs a few bytes and a full row of values: cap what a document can make.
            cells += qint64(fields.size());
            // For a 100 kB document 8 × 102,400 = 819,200 is below the floor, so 2,097,152 cells
            // are allowed; at 1 MB the limit rises to 8,388,608.
            if (cells > std::max<qint64>(kMinCellLimit, qint64(bytes.size()) * kCellsPerByte))
                damaged(QStringLiteral("περισσότερες κενές εγγραφές από όσες μπορεί να περιγράψει έγγραφο αυτού του μεγέθους"));
            Row row;
            row.values.resize(fields.size());
            present.assign(fields.size(), 0);
            // hint is the field expected next, so attributes in field order match without a hash
            // lookup; for fields A, B, C and a row with A and C, C misses hint 1 and is found in
            // byAttrName.
            std::size_t hint = 0;
            for (const XmlAttr &a : tag.attrs) {
                int index = -1;
                if (hint < fields.size() && fields[hint].attrName == a.name) {
                    index = int(hint);
                } else if (sameName(a.name, "RowState")) {
                    qint64 state;
                    if (!parseInt(decodeAscii(a.value), &state) || state < 0 || state > 255)
                        damaged(QStringLiteral("μια εγγραφή έχει άκυρο RowState"));
                    row.state = quint8(state);
                    continue;
                } else {
                    index = byAttrName.value(a.name.toByteArray(), -1);
                }
                // Attributes that name no field are skipped.
                if (index < 0)
                    continue;
                hint = std::size_t(index) + 1;
                // A repeated attribute overwrites the earlier value.
                row.values[index] = parseValue(fields[index], a.value, utf8);
                present[index] = 1;
            }
            // In a modified version an absent blob means "as in the replaced version".
            if (row.state & rsModified) {
                // The bit array is sized only when the first absent blob is found, so rows without
                // one keep an empty notChanged.
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    if (!present[f] && isBlobType(fields[f].field.type)) {
                        if (row.notChanged.isEmpty())
                            row.notChanged.resize(qsizetype(fields.size()));
                        row.notChanged.setBit(qsizetype(f));
                    }
                }
            }
            packet.rows.push_back(std::move(row));
        }
    }
    if (!sawPacket || !sawFields)
        damaged(QStringLiteral("το έγγραφο δεν είναι πακέτο δεδομένων"));
    if (!sawEnd)
        damaged(QStringLiteral("το έγγραφο τελειώνει πριν από το </DATAPACKET>"));
    // Fields move into the packet only after all rows are read, because rows use the ReadField
    // kinds and names.
    packet.fields.reserve(fields.size());
    for (auto &rf : fields)
        packet.fields.push_back(std::move(rf.field));
    return packet;
}
