/*
 * Shared helpers for the packet codec tests: finding, reading and writing sample files, building
 * fields, building a reference packet that covers every field type, and comparing two packets
 * table by table. The file helpers all work on paths under one samples folder. allTypesPacket and
 * field build packets in memory. The codec tests write those packets and read them back, then pass
 * the result and the original to expectSameTable, which compares them field by field and value by
 * value.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

// Helpers shared by the packet codec tests.
namespace packettest {

// The folder is joined to the build macro LYSSOR_SHARED_DIR by literal concatenation, so the macro
// has to expand to a string literal.
inline QString samplesDir() { return QStringLiteral(LYSSOR_SHARED_DIR "/samples/packets"); }

// Base names of the sample pairs that have a file with this suffix, found by listing the folder.
inline QStringList sampleNames(const QString &suffix)
{
    QStringList names;
    const QDir dir(samplesDir());
    // Only regular files matching *.suffix are listed, sorted by name, so the names come in a
    // stable order; chopped drops the suffix and its dot, so with suffix "xml" the file
    // "orders.xml" gives "orders".
    for (const QString &file : dir.entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name))
        names << file.chopped(suffix.size() + 1);
    return names;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // cannot tell the two apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QByteArray sample(const QString &name, const QString &suffix)
{
    // Builds samplesDir/name.suffix; a missing sample reads as empty bytes.
    return readAll(samplesDir() + u'/' + name + u'.' + suffix);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // WriteOnly on a QFile truncates an existing file; the write is skipped when opening fails,
    // and true means every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace packettest

#include "DataPacket.h"
#include "PacketRows.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace packettest {

// Size, decimals and attributes default to zero, so most fields need only a name and a type; the
// name is taken as Latin-1.
inline packet::Field field(const char *name, TFieldType type, int size = 0, int decimals = 0, quint16 attributes = 0)
{
    packet::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    f.decimals = decimals;
    f.attributes = attributes;
    return f;
}

// A packet as a dataset would give it (no type words, no properties): one field of every type
// that both forms carry, a row of ordinary values, a row of nulls and a row of edge values.
inline packet::DataPacket allTypesPacket()
{
    using enum TFieldType;
    packet::DataPacket p;
    // The value lists below match these fields by position, so a field added here needs a value at
    // the same index in both the ordinary row and the edge row.
    p.fields = {
        field("Name", ftString, 20), field("Code", ftFixedChar, 5), field("Id", ftGuid, 38),
        field("Wide", ftWideString, 40), field("WideFix", ftFixedWideChar, 10),
        field("Tiny", ftShortint), field("Small", ftSmallint), field("Int", ftInteger, 0, 0, packet::faRequired),
        field("Auto", ftAutoInc, 0, 0, packet::faReadOnly), field("Large", ftLargeint), field("Byte", ftByte),
        field("Word", ftWord), field("LongWord", ftLongWord), field("Flag", ftBoolean), field("Float", ftFloat),
        field("Money", ftCurrency), field("Single", ftSingle), field("Bcd", ftBCD, 10, 2),
        field("FmtBcd", ftFMTBcd, 18, 4), field("Date", ftDate), field("Time", ftTime),
        field("Stamp", ftDateTime), field("SqlStamp", ftTimeStamp), field("Raw", ftBytes, 4),
        field("Memo", ftMemo, 50), field("Clob", ftOraClob), field("FmtMemo", ftFmtMemo),
        field("WideMemo", ftWideMemo), field("Blob", ftBlob), field("Picture", ftGraphic),
        field("Typed", ftTypedBinary), field("OraBlob", ftOraBlob), field("Ole", ftParadoxOle),
        field("DbOle", ftDBaseOle), field("LongText", ftString, 300),
    };
    const QString greek = QStringLiteral(u"Καλημέρα «κόσμε» € ΆΈΉ");
    // The explicit length 8 keeps the leading zero byte and everything after it; without the
    // length the array would stop at that zero and be empty.
    const QByteArray bytes("\x00\x01\xFE\xFF<>&\"", 8);
    packet::Row ordinary;
    // Together with the edge row, each integer field gets both ends of its range: Tiny -128 and
    // 127, Small -32768 and 32767, Int 2147483647 and its minimum, Large both 64-bit limits, Byte
    // 255 and 0, Word 65535 and 0, LongWord 4294967295 and 0.
    ordinary.values = values({
        QStringLiteral(u"Ελλάδα & <co>"), QStringLiteral("AB"), QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"),
        QStringLiteral(u"Wide Ωμέγα ✓"), QStringLiteral(u"Ωω"), qint64(-128), qint64(-32768),
        qint64(2147483647), qint64(42), qint64(-9223372036854775807LL - 1), qint64(255), qint64(65535),
        QVariant::fromValue<quint64>(4294967295ULL), true, 859.57, 1234.5, 1.5, QStringLiteral("-12345678.90"),
        QStringLiteral("12345678901234.5678"), QDate(1, 1, 1), QTime(23, 59, 59, 999),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 123), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(23, 0, 1, 5), Qt::UTC), QByteArray("\x01\x00\x02\x03", 4),
        greek + QStringLiteral("\r\nline\ttab\\ \"q\" 'a'"), greek, QStringLiteral("{\\rtf1 x}"),
        QStringLiteral(u"Ωμέγα ✓ \U0001F600"), bytes, bytes, bytes, bytes, bytes, bytes,
        QString(300, u'x'),
    });
    packet::Row nulls;
    // Sized from the field list, so the row keeps one value per field however many fields are
    // listed.
    nulls.values.resize(p.fields.size());
    packet::Row edges;
    // The minima are written as one below the negated maximum (here -2147483647 - 1, above
    // -9223372036854775807LL - 1) because the positive literal of the minimum does not fit its
    // type before negation.
    edges.values = values({
        QString(), QString(), QString(), QString(), QString(), qint64(127), qint64(32767),
        qint64(-2147483647 - 1), qint64(1), qint64(9223372036854775807LL), qint64(0), qint64(0),
        QVariant::fromValue<quint64>(0), false, -0.000123, -1e300, -2.25, QStringLiteral("0.00"),
        QStringLiteral("-0.0001"), QDate(9999, 12, 31), QTime(0, 0), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), QByteArray(4, '\0'), QString(), QString(),
        QString(), QString(), QByteArray(), QByteArray(), QByteArray(), QByteArray(), QByteArray(),
        QByteArray(), QString(),
    });
    p.rows = {ordinary, nulls, edges};
    return p;
}

// Fields (name, type, size, decimals, attributes) and row values are the same.
inline void expectSameTable(const packet::DataPacket &read, const packet::DataPacket &written)
{
    // ASSERT stops the comparison on a count mismatch, before the loop can index past the end of
    // the shorter list.
    ASSERT_EQ(read.fields.size(), written.fields.size());
    for (std::size_t i = 0; i < read.fields.size(); ++i) {
        // Tags every failure in this iteration with the field's name.
        SCOPED_TRACE(written.fields[i].name.toStdString());
        EXPECT_EQ(read.fields[i].name, written.fields[i].name);
        EXPECT_EQ(read.fields[i].type, written.fields[i].type);
        EXPECT_EQ(read.fields[i].size, written.fields[i].size);
        EXPECT_EQ(read.fields[i].decimals, written.fields[i].decimals);
        EXPECT_EQ(read.fields[i].attributes, written.fields[i].attributes);
    }
    // Rows are compared only once the row counts agree; each row's state is compared as well as
    // its values.
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (std::size_t r = 0; r < read.rows.size(); ++r) {
        EXPECT_EQ(read.rows[r].state, written.rows[r].state);
        // Values are compared through toVariant, and the loop assumes every row holds one value
        // per field of read.
        for (std::size_t f = 0; f < read.fields.size(); ++f)
            EXPECT_EQ(read.rows[r].values[f].toVariant(), written.rows[r].values[f].toVariant())
                << "row " << r << " field " << written.fields[f].name.toStdString();
    }
}

} // namespace packettest
