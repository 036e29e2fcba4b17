/*
 * Converts between code page 1253 bytes and UTF-16 through tables built at compile time: a
 * 256-entry decode table, and two reverse tables filled from kUpper, one for each range its
 * characters fall in. Bytes that kUpper leaves undefined decode to kUndefinedBase plus the byte
 * and encode back, so every byte string converts both ways. Each UTF-16 unit maps to exactly one
 * byte, so encoded and decoded lengths equal the input length.
 */
#include "Cp1253.h"

#include "Errors.h"

#include <array>

namespace {

constexpr char16_t kUndefinedBase = 0xF700;

// Upper half of the code page; 0 marks the bytes the code page leaves undefined.
constexpr std::array<char16_t, 128> kUpper = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0,      0x2030, 0,      0x2039, 0,      0,      0,      0,      // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0,      0x2122, 0,      0x203A, 0,      0,      0,      0,      // 98
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0,      0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, // B8
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, // C0
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, // C8
    0x03A0, 0x03A1, 0,      0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, // D0
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, // D8
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, // E0
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, // E8
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, // F0
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0,      // F8
};

struct DecodeTable {
    std::array<char16_t, 256> map{};
    constexpr DecodeTable()
    {
        // Bytes below 128 map to the code point of the same value.
        for (int b = 0; b < 128; ++b)
            map[b] = char16_t(b);
        for (int b = 128; b < 256; ++b)
            map[b] = kUpper[b - 128] ? kUpper[b - 128] : char16_t(kUndefinedBase + b);
    }
};
constexpr DecodeTable kDecode;

// Reverse map for U+0080..U+03FF and U+2000..U+21FF; 0 = no byte.
struct EncodeTable {
    std::array<unsigned char, 0x400> low{};
    std::array<unsigned char, 0x200> punct{};
    constexpr EncodeTable()
    {
        for (int b = 128; b < 256; ++b) {
            const char16_t c = kUpper[b - 128];
            // Entries left 0 in kUpper fall in neither range and so get no reverse entry.
            if (c >= 0x80 && c < 0x400)
                low[c] = static_cast<unsigned char>(b);
            else if (c >= 0x2000 && c < 0x2200)
                punct[c - 0x2000] = static_cast<unsigned char>(b);
        }
    }
};
constexpr EncodeTable kEncode;

// The byte of one UTF-16 unit, or -1.
inline int byteOf(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c < 0x400)
        return kEncode.low[c] ? kEncode.low[c] : -1;
    if (c >= 0x2000 && c < 0x2200)
        return kEncode.punct[c - 0x2000] ? kEncode.punct[c - 0x2000] : -1;
    // Only private-use units that stand for an undefined byte encode back. A unit carrying a
    // defined byte gives -1, so no byte has two characters.
    if (c >= kUndefinedBase + 0x80 && c <= kUndefinedBase + 0xFF) {
        const int b = c - kUndefinedBase;
        return kUpper[b - 128] == 0 ? b : -1;
    }
    return -1;
}

} // namespace

QString decodeCp1253(QByteArrayView bytes)
{
    // Each byte yields one UTF-16 unit, so the string is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        out[i] = kDecode.map[in[i]];
    return text;
}

bool appendCp1253(QStringView text, QByteArray &out)
{
    const qsizetype start = out.size();
    // Grows out by one byte per UTF-16 unit up front. Surrogates and other units not in the tables
    // fail the lookup.
    out.resize(start + text.size());
    char *dst = out.data() + start;
    const char16_t *src = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const int b = byteOf(src[i]);
        if (b < 0) {
            // Shrinks back so that out holds exactly what it held before the call.
            out.resize(start);
            return false;
        }
        dst[i] = static_cast<char>(b);
    }
    return true;
}

QByteArray encodeCp1253(QStringView text, bool *ok)
{
    QByteArray out;
    const bool good = appendCp1253(text, out);
    // When ok is given, the caller gets an empty result instead of an exception, since
    // appendCp1253 has already rolled back.
    if (ok)
        *ok = good;
    else if (!good)
        throw EDatabaseError(QStringLiteral("Το κείμενο έχει χαρακτήρα που δεν υπάρχει στην ελληνική κωδικοσελίδα 1253"));
    return out;
}

bool isCp1253Encodable(QStringView text)
{
    // Uses the same per-unit test as appendCp1253, without building the bytes.
    for (QChar c : text)
        if (byteOf(c.unicode()) < 0)
            return false;
    return true;
}

void throwNotCp1253(const QString &fieldName)
{
    throw EDatabaseError(QStringLiteral("Το πεδίο '%1' έχει χαρακτήρα που δεν υπάρχει στην ελληνική κωδικοσελίδα 1253")
                             .arg(fieldName));
}
