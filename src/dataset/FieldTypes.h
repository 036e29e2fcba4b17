#pragma once

#include <QString>

// The platform's field types, in its own order. Our datasets use a handful of them; a dataset that
// takes its fields from a file may carry any.
enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
    ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
    ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

// How a value of each type is held in memory (a record value and a packet value alike).
enum class TValueKind {
    Integer,   // qint64 (all signed and unsigned integers up to 32 bits, largeint, autoinc)
    Unsigned,  // quint64 (ftLongWord, 64-bit unsigned)
    Boolean,   // bool
    Float,     // double (float, currency, single, extended)
    Decimal,   // QString with the decimal text (BCD, formatted BCD)
    Date,      // QDate
    Time,      // QTime
    DateTime,  // QDateTime in UTC: naive, never shifted by a time zone
    Text,      // QString (single-byte text, memos, clob, wide text, GUID)
    Bytes,     // QByteArray (blobs, bytes)
    Composite  // ADT, array, nested table, references: not supported in records
};

TValueKind valueKind(TFieldType type);
// The platform's name of a type, e.g. "ftInteger".
QString fieldTypeName(TFieldType type);
// True for the types whose Size is a character count (strings, fixed and wide text, GUID).
bool isStringType(TFieldType type);
// True for memo and blob types (values of any length).
bool isBlobType(TFieldType type);
