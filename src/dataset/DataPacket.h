#pragma once

#include "FieldTypes.h"
#include "RecordValue.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// The neutral data packet: one table's field definitions, dataset properties and rows, as the
// binary and XML codecs read and write them and as a dataset gives and takes them. The codecs know
// nothing of datasets and the dataset knows nothing of bytes; this type is where they meet.
//
// Values (row values and property values) are QVariants holding, per TValueKind of the field:
// qint64, quint64, bool, double, QString (decimal text of BCD; all text), QDate, QTime,
// QDateTime (UTC, naive) or QByteArray. A null QVariant is a null value.

namespace packet {

// Attribute bits of a field descriptor.
enum FieldAttribute : quint16 {
    faHidden = 0x0001,
    faReadOnly = 0x0002,
    faRequired = 0x0004,
    faLink = 0x0008,
    faFromXml = 0x0010,   // set by the platform when the data came from XML; no meaning in a file
    faFixed = 0x0020,
};

// Row state bits.
enum RowState : quint8 {
    rsUnchanged = 0x00,
    rsOriginal = 0x01,    // replaced by a later version (not visible)
    rsDeleted = 0x02,
    rsInserted = 0x04,
    rsModified = 0x08,
    rsUnused = 0x20,
    rsDetailUpdates = 0x40,
};

// Kinds in the CHANGE_LOG triples.
enum ChangeKind : quint32 { ckDelete = 2, ckInsert = 4, ckModify = 8 };

// A field or dataset property. `typeWord` is the binary type word (0 lets the writer choose the
// usual one for the value); arrays are held as QList<qint64>.
struct Property {
    QString name;
    quint32 typeWord = 0;
    QVariant value;
    bool operator==(const Property &) const = default;
};

struct Field {
    QString name;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;          // declared size: characters of text, bytes of wide text, precision of BCD
    int decimals = 0;      // scale of BCD
    quint16 attributes = 0;
    // The properties exactly as a file carried them (SUBTYPE, DECIMALS, WIDTH, ...). Empty for a
    // packet built from a dataset: the writer then derives them from type, size and decimals.
    std::vector<Property> properties;
    quint32 typeWord = 0;  // as read from a binary file; 0 for a packet built from a dataset
    bool operator==(const Field &) const = default;
};

struct Row {
    quint8 state = rsUnchanged;
    std::vector<TRecordValue> values;   // one per field, as a record holds them; null value = null
    // Fields whose "not changed" bit was set (empty when none was). Such a value reads as null,
    // or, for a blob of a modified version, as the value of the version it replaced.
    QBitArray notChanged;
    bool operator==(const Row &) const = default;
};

struct DataPacket {
    std::vector<Field> fields;
    std::vector<Property> properties;   // dataset properties in file order
    std::vector<Row> rows;              // every row version in file order

    const Property *property(const QString &name) const;
    // CHANGE_LOG as triples (row, replaced row, kind); empty when the packet has none.
    std::vector<std::uint32_t> changeLog() const;
    bool operator==(const DataPacket &) const = default;
};

} // namespace packet
