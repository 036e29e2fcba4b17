/*
 * Maps between the packet's type words and field types in both directions, picks the properties a
 * descriptor carries, and converts dates and BCD decimal text. fieldTypeFor validates a type word
 * read from a packet and throws EFileError on anything it cannot map. describeField builds the
 * type word and usual properties a writer emits, throwing EDatabaseError for fields that cannot be
 * stored. Property names and subtypes are compared without regard to case throughout. Decimal text
 * passes through parseDecimal, then rescaleDecimal, then formatDecimal.
 */
#include "PacketFormat.h"

#include "Errors.h"

#include <QTimeZone>

namespace packet::format {

namespace {

// One name for a blob type; several names may share a type, and lookups scan in table order.
struct SubtypeEntry {
    const char16_t *name;
    TFieldType type;
};

// Blob subtypes; the first entry of a type is the one written for it.
constexpr SubtypeEntry kBlobSubtypes[] = {
    {u"Text", TFieldType::ftMemo},
    {u"HMemo", TFieldType::ftOraClob},
    {u"Formatted", TFieldType::ftFmtMemo},
    {u"WideText", TFieldType::ftWideMemo},
    {u"Binary", TFieldType::ftBlob},
    {u"Graphics", TFieldType::ftGraphic},
    {u"TypedBinary", TFieldType::ftTypedBinary},
    {u"HBinary", TFieldType::ftOraBlob},
    {u"Ole", TFieldType::ftParadoxOle},
    {u"dBASEOle", TFieldType::ftDBaseOle},
    {u"AccessOle", TFieldType::ftBlob},
    {u"BFile", TFieldType::ftBlob},
};

// Formats the whole type word as eight zero-padded hex digits for the corruption message.
[[noreturn]] void unknownType(quint32 tw)
{
    throw EFileError(QStringLiteral("Κατεστραμμένο πακέτο δεδομένων: άγνωστος τύπος πεδίου 0x%1")
                         .arg(tw, 8, 16, QLatin1Char('0')));
}

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Returns the first property whose name matches without regard to case, or nullptr when none does;
// the pointer is valid only while the vector is not changed.
const Property *findProperty(const std::vector<Property> &properties, QStringView name)
{
    for (const auto &p : properties)
        if (sameName(p.name, name))
            return &p;
    return nullptr;
}

// An absent SUBTYPE gives a null QString, which every sameName comparison in fieldTypeFor treats
// as no match.
QString subtypeOf(const std::vector<Property> &properties)
{
    const Property *p = findProperty(properties, u"SUBTYPE");
    return p ? p->value.toString() : QString();
}

// Non-blob types are answered by the switch first, so ftTimeStamp gets Formatted even though the
// table maps Formatted to ftFmtMemo; blob types take the first table entry of their type, so
// ftBlob writes Binary, never AccessOle or BFile.
QString subtypeFor(TFieldType type)
{
    using enum TFieldType;
    switch (type) {
    case ftCurrency: return QStringLiteral("Money");
    case ftAutoInc: return QStringLiteral("Autoinc");
    case ftFixedChar: case ftFixedWideChar: return QStringLiteral("FixedChar");
    case ftGuid: return QStringLiteral("Guid");
    case ftTimeStamp: return QStringLiteral("Formatted");
    case ftStream: return QStringLiteral("Binary");
    default:
        break;
    }
    for (const auto &e : kBlobSubtypes)
        if (e.type == type)
            return QString::fromUtf16(e.name);
    return {};
}

// Checks run in a fixed order: composite types get their own message, then arrays, the bits in
// 0x38000000 and the round-trip flag are refused, then the varying size and base are checked
// before base and size choose the type.
TFieldType fieldTypeFor(quint32 tw, QStringView subtype)
{
    using enum TFieldType;
    if (isCompositeTypeWord(tw))
        throw EFileError(QStringLiteral("Το πακέτο δεδομένων έχει σύνθετο πεδίο (ADT, πίνακα ή εμφωλευμένο πίνακα), που δεν υποστηρίζεται"));
    if (isArray(tw) || (tw & 0x38000000u) || (tw & twRoundTrip))
        unknownType(tw);
    const int size = sizeOf(tw);
    const bool varying = isVarying(tw);
    // A varying type word's size is the width of its length prefix, so only 1, 2 or 4 are
    // accepted.
    if (varying && size != 1 && size != 2 && size != 4)
        unknownType(tw);
    const int base = baseOf(tw);
    if (varying && base != btString && base != btWideString && base != btBytes)
        unknownType(tw);
    switch (base) {
    case btInt:
        switch (size) {
        case 1: return ftShortint;
        case 2: return ftSmallint;
        // Only a 4-byte integer can be Autoinc; a SUBTYPE on other sizes is ignored.
        case 4: return sameName(subtype, u"Autoinc") ? ftAutoInc : ftInteger;
        case 8: return ftLargeint;
        }
        break;
    case btUInt:
        switch (size) {
        case 1: return ftByte;
        case 2: return ftWord;
        // Unsigned 8-byte values also map to ftLongWord, which describeField writes back with size
        // 4.
        case 4: case 8: return ftLongWord;
        }
        break;
    case btBool:
        if (size == 1 || size == 2 || size == 4)
            return ftBoolean;
        break;
    case btFloat:
        if (size == 8)
            return sameName(subtype, u"Money") ? ftCurrency : ftFloat;
        if (size == 10)
            return ftExtended;
        break;
    case btBcd:
        // BCD sizes run from 1 to kBcdValueSize (18).
        if (size >= 1 && size <= kBcdValueSize)
            return ftBCD;
        break;
    case btFmtBcd:
        if (size >= 1 && size <= kBcdValueSize)
            return ftFMTBcd;
        break;
    case btDate:
        if (size == 4)
            return ftDate;
        break;
    case btTime:
        if (size == 4)
            return ftTime;
        break;
    case btDateTime:
        if (size == 8)
            return ftDateTime;
        break;
    case btSqlTimeStamp:
        if (size == 16)
            return ftTimeStamp;
        break;
    case btTimeStampOffset:
        if (size == 20)
            return ftTimeStampOffset;
        break;
    case btSingle:
        if (size == 4)
            return ftSingle;
        break;
    case btString:
        // A string of size 0 is not a type and falls through to unknownType.
        if (size == 0)
            break;
        if (sameName(subtype, u"FixedChar"))
            return ftFixedChar;
        if (sameName(subtype, u"Guid"))
            return ftGuid;
        return ftString;
    case btWideString:
        if (size == 0)
            break;
        return sameName(subtype, u"FixedChar") ? ftFixedWideChar : ftWideString;
    case btBytes:
        // Fixed bytes of size 0 give ftUnknown instead of an error.
        if (!varying)
            return size > 0 ? ftBytes : ftUnknown;
        // Varying bytes with a 1- or 2-byte prefix are ftVarBytes; a 4-byte prefix is a blob whose
        // SUBTYPE picks the type, e.g. HBinary gives ftOraBlob, and an absent or unlisted SUBTYPE
        // gives ftBlob.
        if (size != 4)
            return ftVarBytes;
        for (const auto &e : kBlobSubtypes)
            if (sameName(subtype, QStringView(e.name)))
                return e.type;
        return ftBlob;
    default:
        break;
    }
    // Every break above, a base with no matching size, ends here.
    unknownType(tw);
}

// Two bytes plus one per two digits, rounded up to an even count and capped at kBcdValueSize:
// precision 10 gives 2 + 5 = 7, raised to 8; precision 1 gives 3, raised to 4; precision 33 gives
// 19, raised to 20, capped to 18.
int bcdTypeSize(int precision)
{
    int size = 2 + (precision + 1) / 2;
    if (size % 2)
        ++size;
    return std::min(size, kBcdValueSize);
}

// A field that holds a type word is returned as held, with its own properties and attributes. A
// field with properties but no type word gets a derived type word yet keeps only its own
// properties; only a field with neither gets the usual SUBTYPE, DECIMALS, WIDTH and read-only
// flag.
Descriptor describeField(const Field &field)
{
    Descriptor d;
    d.typeWord = field.typeWord;
    d.attributes = field.attributes;
    const bool derive = field.typeWord == 0 && field.properties.empty();
    if (!derive) {
        d.properties = field.properties;
        if (d.typeWord != 0)
            return d;
    }
    using enum TFieldType;
    // Negative sizes count as 0; sizes below 255 get a 1-byte length prefix, 255 and more a 2-byte
    // one, e.g. size 100 gives 1 and size 300 gives 2.
    const int size = std::max(field.size, 0);
    const int prefix = size < 255 ? 1 : 2;
    bool width = false;
    bool decimals = false;
    switch (field.type) {
    case ftString: case ftFixedChar: case ftGuid:
        d.typeWord = makeTypeWord(btString, prefix, twVarying);
        width = true;
        break;
    case ftWideString: case ftFixedWideChar:
        d.typeWord = makeTypeWord(btWideString, prefix, twVarying);
        width = true;
        break;
    case ftShortint: d.typeWord = makeTypeWord(btInt, 1); break;
    case ftSmallint: d.typeWord = makeTypeWord(btInt, 2); break;
    case ftInteger: case ftAutoInc: d.typeWord = makeTypeWord(btInt, 4); break;
    case ftLargeint: d.typeWord = makeTypeWord(btInt, 8); break;
    case ftByte: d.typeWord = makeTypeWord(btUInt, 1); break;
    case ftWord: d.typeWord = makeTypeWord(btUInt, 2); break;
    case ftLongWord: d.typeWord = makeTypeWord(btUInt, 4); break;
    // Booleans are written as 2 bytes, one of the sizes fieldTypeFor reads back as ftBoolean.
    case ftBoolean: d.typeWord = makeTypeWord(btBool, 2); break;
    case ftFloat: case ftCurrency: d.typeWord = makeTypeWord(btFloat, 8); break;
    case ftExtended: d.typeWord = makeTypeWord(btFloat, 10); break;
    case ftSingle: d.typeWord = makeTypeWord(btSingle, 4); break;
    case ftBCD: case ftFMTBcd:
        // The field's size serves as the precision, so a BCD field of size 10 gets a type word of
        // size 8.
        d.typeWord = makeTypeWord(field.type == ftBCD ? btBcd : btFmtBcd, bcdTypeSize(size));
        width = decimals = true;
        break;
    case ftDate: d.typeWord = makeTypeWord(btDate, 4); break;
    case ftTime: d.typeWord = makeTypeWord(btTime, 4); break;
    case ftDateTime: d.typeWord = makeTypeWord(btDateTime, 8); break;
    case ftTimeStamp: d.typeWord = makeTypeWord(btSqlTimeStamp, 16); break;
    case ftTimeStampOffset: d.typeWord = makeTypeWord(btTimeStampOffset, 20); break;
    case ftBytes:
        // Fixed bytes carry their length in the type word's 16 size bits, hence the 1 to 0xFFFF
        // range.
        if (size < 1 || size > 0xFFFF)
            throw EDatabaseError(QStringLiteral("Το πεδίο '%1' έχει άκυρο μέγεθος %2").arg(field.name).arg(field.size));
        d.typeWord = makeTypeWord(btBytes, size);
        width = true;
        break;
    case ftVarBytes:
        d.typeWord = makeTypeWord(btBytes, prefix, twVarying);
        width = true;
        break;
    default:
        if (!isBlobType(field.type))
            throw EDatabaseError(QStringLiteral("Το πεδίο '%1' τύπου %2 δεν αποθηκεύεται σε πακέτο δεδομένων")
                                     .arg(field.name, fieldTypeName(field.type)));
        // All blobs share one type word, so SUBTYPE tells them apart; WIDTH is added only for a
        // positive size.
        d.typeWord = twBlob;
        width = size > 0;
        break;
    }
    if (!derive)
        return d;
    // Only a derived descriptor marks an Autoinc field read-only; a held type word keeps the
    // field's attributes.
    if (field.type == ftAutoInc)
        d.attributes |= faReadOnly;
    if (const QString subtype = subtypeFor(field.type); !subtype.isEmpty())
        d.properties.push_back({QStringLiteral("SUBTYPE"), twPropertyText, subtype});
    // Negative decimals are written as 0; DECIMALS comes before WIDTH in the property list.
    if (decimals)
        d.properties.push_back({QStringLiteral("DECIMALS"), twUInt16, qint64(std::max(field.decimals, 0))});
    if (width) {
        // WIDTH is a 16-bit property, so a string, byte or blob field wider than 0xFFFF is refused
        // here.
        if (size > 0xFFFF)
            throw EDatabaseError(QStringLiteral("Το πεδίο '%1' έχει άκυρο μέγεθος %2").arg(field.name).arg(field.size));
        d.properties.push_back({QStringLiteral("WIDTH"), twUInt16, qint64(size)});
    }
    return d;
}

// Known names win over the value's type, compared without regard to case; otherwise the listed
// integer types of every width become twInt32, doubles and floats twDouble, byte arrays twBlob, a
// QList<qint64> twUInt32Array, and anything else text.
quint32 usualPropertyTypeWord(QStringView name, const QVariant &value)
{
    static const struct {
        const char16_t *name;
        quint32 typeWord;
    } known[] = {
        {u"WIDTH", twUInt16}, {u"DECIMALS", twUInt16}, {u"CALCULATED", twUInt16},
        {u"SUBTYPE", twPropertyText}, {u"FIELDNAME", twPropertyText}, {u"TABLENAME", twPropertyText},
        {u"LCID", twInt32}, {u"AUTOINCVALUE", twInt32},
        {u"DEFAULT_ORDER", twUInt16Array}, {u"PRIMARY_KEY", twUInt16Array}, {u"UNIQUE_KEY", twUInt16Array},
        {u"CHANGE_LOG", twUInt32Array}, {u"MD_FIELDLINKS", twInt16Array},
    };
    for (const auto &k : known)
        if (sameName(name, QStringView(k.name)))
            return k.typeWord;
    switch (value.metaType().id()) {
    case QMetaType::Bool: return twBoolean;
    case QMetaType::Double: case QMetaType::Float: return twDouble;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return twInt32;
    case QMetaType::QByteArray: return twBlob;
    default:
        break;
    }
    if (value.canConvert<QList<qint64>>() && value.metaType() == QMetaType::fromType<QList<qint64>>())
        return twUInt32Array;
    return twPropertyText;
}

// A held type word of 0 means unset, so the usual one is looked up.
quint32 propertyTypeWord(const Property &property)
{
    return property.typeWord ? property.typeWord : usualPropertyTypeWord(property.name, property.value);
}

// Splits with floor division so times before day 0 keep a time of day in range: ms = -1 gives day
// -1 and rest 86399999, that is 23:59:59.999 of the day before day 0.
QDateTime dateTimeFromMs(qint64 ms)
{
    qint64 days = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return QDateTime(dateFromDayNumber(days), QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
}

// The inverse of dateTimeFromMs: day 1 at 00:00:01 gives 86400000 + 1000 = 86401000.
qint64 msFromDateTime(const QDateTime &dateTime)
{
    // Naive: the date and the time of day as held, never shifted to another zone.
    return dayNumber(dateTime.date()) * kMsPerDay + dateTime.time().msecsSinceStartOfDay();
}

// Accepts surrounding whitespace, one sign, digits and a single '.' or ',' as the point; any other
// character or a second point returns false, as does text without a digit. Leading integer zeros
// are dropped, so "-007,50" gives negative, intDigits "7" and fracDigits "50", and "0.5" leaves
// intDigits empty.
bool parseDecimal(QStringView text, Decimal &out)
{
    text = text.trimmed();
    out = Decimal();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        out.negative = text[i++] == u'-';
    bool any = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            any = true;
            if (point)
                out.fracDigits.append(char(c));
            else if (!out.intDigits.isEmpty() || c != u'0')
                out.intDigits.append(char(c));
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return any;
}

void rescaleDecimal(Decimal &value, int scale)
{
    if (value.fracDigits.size() <= scale) {
        value.fracDigits.append(QByteArray(scale - value.fracDigits.size(), '0'));
        return;
    }
    const bool up = value.fracDigits.at(scale) >= '5';
    value.fracDigits.truncate(scale);
    if (!up)
        return;
    QByteArray all = value.intDigits + value.fracDigits;
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all[i] == '9') {
            all[i] = '0';
        } else {
            all[i] = char(all[i] + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend('1');
    value.intDigits = all.left(all.size() - scale);
    value.fracDigits = all.right(scale);
    while (value.intDigits.startsWith('0'))
        value.intDigits.remove(0, 1);
}

// An empty integer part is written as 0 and the point is always '.', so empty intDigits with
// fracDigits "5" give "0.5".
QString formatDecimal(const Decimal &value)
{
    QByteArray text;
    if (value.negative)
        text.append('-');
    text.append(value.intDigits.isEmpty() ? QByteArray("0") : value.intDigits);
    if (!value.fracDigits.isEmpty())
        text.append('.').append(value.fracDigits);
    return QString::fromLatin1(text);
}

} // namespace packet::format
