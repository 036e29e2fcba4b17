#pragma once

#include "DataPacket.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>

// What the binary and the XML packet codecs share: type words, the mapping between type words
// and field types, the properties a field of a given type carries, and the day count of dates.

namespace packet::format {

inline constexpr quint32 kSignature = 0xBDE01996u;
inline constexpr int kHeaderSize = 24;
inline constexpr quint32 kHasMetadata = 0x1;
inline constexpr quint32 kHasRowOffset = 0x2;
inline constexpr int kMaxShortName = 31;   // longer names go to a FIELDNAME property

// Type word bits.
inline constexpr quint32 twSizeMask = 0x0000FFFFu;
inline constexpr quint32 twVarying = 0x00400000u;
inline constexpr quint32 twArray = 0x00800000u;
inline constexpr quint32 twComposite = 0x01000000u;
inline constexpr quint32 twCompressedArray = 0x02000000u;
inline constexpr quint32 twNestedTable = 0x04000000u;
inline constexpr quint32 twRoundTrip = 0x80000000u;

enum BaseType : int {
    btUnknown = 0, btInt = 1, btUInt = 2, btBool = 3, btFloat = 4, btBcd = 5, btDate = 6,
    btTime = 7, btDateTime = 8, btString = 9, btWideString = 10, btBytes = 11, btAdt = 12,
    btArray = 13, btNestedTable = 14, btReference = 15, btBigDecimal = 16, btSqlTimeStamp = 17,
    btFmtBcd = 18, btSingle = 27, btTimeStampOffset = 36
};

constexpr int baseOf(quint32 tw) { return int((tw >> 16) & 0x3F); }
constexpr int sizeOf(quint32 tw) { return int(tw & twSizeMask); }
constexpr bool isVarying(quint32 tw) { return (tw & twVarying) != 0; }
constexpr bool isArray(quint32 tw) { return (tw & twArray) != 0; }
constexpr quint32 makeTypeWord(int base, int size, quint32 flags = 0)
{
    return (quint32(base) << 16) | quint32(size) | flags;
}
constexpr bool isCompositeTypeWord(quint32 tw)
{
    const int b = baseOf(tw);
    return (tw & (twComposite | twCompressedArray | twNestedTable)) != 0 || (b >= btAdt && b <= btReference);
}

// Type words of the usual properties.
inline constexpr quint32 twUInt16 = 0x00020002u;
inline constexpr quint32 twInt16 = 0x00010002u;
inline constexpr quint32 twInt32 = 0x00010004u;
inline constexpr quint32 twBoolean = 0x00030002u;
inline constexpr quint32 twDouble = 0x00040008u;
inline constexpr quint32 twPropertyText = 0x00490002u;   // with its terminating zero counted
inline constexpr quint32 twUInt16Array = 0x00820002u;
inline constexpr quint32 twInt16Array = 0x00810002u;
inline constexpr quint32 twUInt32Array = 0x00820004u;
inline constexpr quint32 twBlob = 0x004B0004u;

// Bytes a value takes in a row regardless of the descriptor.
inline constexpr int kBcdValueSize = 18;
inline constexpr int kSingleValueSize = 8;
inline constexpr int kMaxBcdPrecision = 32;

const Property *findProperty(const std::vector<Property> &properties, QStringView name);
QString subtypeOf(const std::vector<Property> &properties);

// The SUBTYPE a field of this type carries (empty for none).
QString subtypeFor(TFieldType type);
// The field type of a type word and SUBTYPE; throws EFileError for composite and unknown types.
TFieldType fieldTypeFor(quint32 typeWord, QStringView subtype);
// Size of a BCD type word for a precision.
int bcdTypeSize(int precision);

// Type word, attributes and properties a writer puts in the descriptor of `field`: those the field
// holds, or for a field built from a dataset (type word 0, no properties) the usual ones.
struct Descriptor {
    quint32 typeWord = 0;
    quint16 attributes = 0;
    std::vector<Property> properties;
};
Descriptor describeField(const Field &field);

// A property's type word: the one it holds, or the usual one for its name and value.
quint32 propertyTypeWord(const Property &property);
quint32 usualPropertyTypeWord(QStringView name, const QVariant &value);

// Day numbers: day 1 = 0001-01-01.
inline constexpr qint64 kJulianDayOfDayZero = 1721425;
inline constexpr qint64 kMsPerDay = 86400000;
inline QDate dateFromDayNumber(qint64 day) { return QDate::fromJulianDay(day + kJulianDayOfDayZero); }
inline qint64 dayNumber(QDate date) { return date.toJulianDay() - kJulianDayOfDayZero; }
// Date-times as milliseconds on that day count; the QDateTime is naive UTC.
QDateTime dateTimeFromMs(qint64 ms);
qint64 msFromDateTime(const QDateTime &dateTime);

// Decimal text of BCD values: an optional '-', digits, an optional '.' and digits.
struct Decimal {
    bool negative = false;
    QByteArray intDigits;    // without leading zeros
    QByteArray fracDigits;
};
bool parseDecimal(QStringView text, Decimal &out);
// Rounds (half away from zero) or pads the fraction to `scale` digits.
void rescaleDecimal(Decimal &value, int scale);
QString formatDecimal(const Decimal &value);

} // namespace packet::format
