/*
 * Describes the platform field types: how a value of each type is held (valueKind), the type's
 * name, and whether it is a string type or a blob type. Packet codecs and records can use these to
 * agree on the in-memory form of values.
 */
#include "FieldTypes.h"

#include <array>

// Every type not listed, among them ftUnknown, ftCursor, ftADT, ftArray, ftReference, ftDataSet,
// ftVariant, ftInterface, ftIDispatch, ftOraInterval, ftConnection, ftParams and ftObject, falls
// to Composite.
TValueKind valueKind(TFieldType type)
{
    using enum TFieldType;
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftShortint: case ftByte:
        return TValueKind::Integer;
    case ftLongWord:
        return TValueKind::Unsigned;
    case ftBoolean:
        return TValueKind::Boolean;
    case ftFloat: case ftCurrency: case ftExtended: case ftSingle:
        return TValueKind::Float;
    case ftBCD: case ftFMTBcd:
        return TValueKind::Decimal;
    case ftDate:
        return TValueKind::Date;
    case ftTime:
        return TValueKind::Time;
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset:
        return TValueKind::DateTime;
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
    case ftMemo: case ftFmtMemo: case ftOraClob: case ftWideMemo:
        return TValueKind::Text;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftStream:
        return TValueKind::Bytes;
    default:
        return TValueKind::Composite;
    }
}

QString fieldTypeName(TFieldType type)
{
    // The table is indexed by the enumerator's value, so it must hold one name per enumerator in
    // declaration order; a new type needs its name at the same position.
    static constexpr std::array names = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
        "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
        "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
        "ftSingle"};
    const auto index = static_cast<std::size_t>(type);
    // A value outside the table, for example one cast from a number read from a file, gives
    // "ftUnknown".
    return index < names.size() ? QString::fromLatin1(names[index]) : QStringLiteral("ftUnknown");
}

bool isStringType(TFieldType type)
{
    using enum TFieldType;
    // Memo types are left out because their Size is not a character count.
    return type == ftString || type == ftFixedChar || type == ftWideString
        || type == ftFixedWideChar || type == ftGuid;
}

bool isBlobType(TFieldType type)
{
    using enum TFieldType;
    // Memo and clob text types count as blobs as well as byte streams; ftBytes and ftVarBytes,
    // which have a fixed size, do not.
    switch (type) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo: case ftStream:
        return true;
    default:
        return false;
    }
}
