// The binary packet codec on packets built in memory: every field type, the layout rules of
// a packet built from a dataset, change logs and the limits of strings.
#include "BinaryPacket.h"
#include "Errors.h"
#include "Heartbeat.h"
#include "PacketFormat.h"
#include "PacketTestUtil.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>

using namespace packettest;
using packet::DataPacket;

namespace {

// Starts from the shared all-types packet and adds three more types, one value per row each; equal
// tables and byte-identical rewritten output show that nothing is lost in either direction.
TEST(BinaryPacket, EveryFieldTypeRoundTrips)
{
    DataPacket p = allTypesPacket();
    p.fields.push_back(field("Extended", TFieldType::ftExtended));
    p.fields.push_back(field("VarBytes", TFieldType::ftVarBytes, 16));
    p.fields.push_back(field("Zoned", TFieldType::ftTimeStampOffset));
    // The rows follow the shared packet's order: ordinary, nulls, edges. 1e-310 is below the
    // smallest normal double, so it is a subnormal; the offsets are 7200 s (+02:00) and
    // -3600*5-1800 = -19800 s (-05:30).
    const QVariant extras[3][3] = {
        {-3.25, QByteArray("\x01\x02", 2), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 10), Qt::OffsetFromUTC, 7200)},
        {QVariant(), QVariant(), QVariant()},
        {1e-310, QByteArray(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, -3600 * 5 - 1800)},
    };
    // Appended in field order, so each value lands at the index of the field pushed above.
    for (int r = 0; r < 3; ++r)
        for (const QVariant &v : extras[r])
            p.rows[r].values.emplace_back(v);

    const QByteArray bytes = writeBinaryPacket(p);
    const DataPacket read = readBinaryPacket(bytes);
    expectSameTable(read, p);
    // What was read writes back to the same bytes.
    EXPECT_TRUE(writeBinaryPacket(read) == bytes);
}

TEST(BinaryPacket, DerivedTypeWordsAndProperties)
{
    // The shared packet carries no type words or properties, so the ones read here are those the
    // writer derived from type, size and decimals.
    const DataPacket read = readBinaryPacket(writeBinaryPacket(allTypesPacket()));
    const struct {
        const char *name;
        quint32 typeWord;
        const char *properties;   // names in order
    } cases[] = {
        {"Name", 0x00490001, "WIDTH"}, {"Code", 0x00490001, "SUBTYPE WIDTH"}, {"Id", 0x00490001, "SUBTYPE WIDTH"},
        {"Wide", 0x004A0001, "WIDTH"}, {"Int", 0x00010004, ""}, {"Auto", 0x00010004, "SUBTYPE"},
        {"Small", 0x00010002, ""}, {"Flag", 0x00030002, ""}, {"Float", 0x00040008, ""},
        {"Money", 0x00040008, "SUBTYPE"}, {"Single", 0x001B0004, ""}, {"Bcd", 0x00050008, "DECIMALS WIDTH"},
        {"FmtBcd", 0x0012000C, "DECIMALS WIDTH"}, {"Date", 0x00060004, ""}, {"Time", 0x00070004, ""},
        {"Stamp", 0x00080008, ""}, {"SqlStamp", 0x00110010, "SUBTYPE"}, {"Memo", 0x004B0004, "SUBTYPE WIDTH"},
        {"Clob", 0x004B0004, "SUBTYPE"}, {"Blob", 0x004B0004, "SUBTYPE"}, {"LongText", 0x00490002, "WIDTH"},
        {"Raw", 0x000B0004, "WIDTH"},
    };
    // Only the listed fields are checked; the expected property names are separated by spaces in
    // stored order, and an empty string means the field has none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto it = std::find_if(read.fields.begin(), read.fields.end(),
                               [&](const packet::Field &f) { return f.name == QLatin1String(c.name); });
        // ASSERT ends this case when the field is missing, so the dereferences below are not
        // reached.
        ASSERT_NE(it, read.fields.end());
        EXPECT_EQ(it->typeWord, c.typeWord);
        QStringList names;
        for (const auto &prop : it->properties)
            names << prop.name;
        EXPECT_EQ(names.join(u' '), QString::fromLatin1(c.properties));
    }
}

TEST(BinaryPacket, HeaderAndMemoDescriptorBytes)
{
    DataPacket p;
    p.fields = {field("Notes", TFieldType::ftMemo, 50), field("Graphic", TFieldType::ftGraphic)};
    // Two fields and no rows, so the whole output is header and field descriptors.
    const QByteArray bytes = writeBinaryPacket(p);
    // fromHex skips the spaces, which only group the bytes for reading.
    const QByteArray expected = QByteArray::fromHex(
        "9619E0BD 0100 0000 18000000 0200 00000000 03000000 6E00"
        "05 4E6F746573 04004B00 0000 0200"
        "07 53554254595045 02004900 0500 5465787400"
        "05 5749445448 02000200 3200"
        "07 47726170686963 04004B00 0000 0100"
        "07 53554254595045 02004900 0900 477261706869637300"
        "0000");
    // Compared as hex strings so that a failure prints both dumps.
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(BinaryPacket, VersionTwoWhenATypeAboveElevenIsUsed)
{
    // ftInteger must keep version 1, and each of the other three types must raise it to 2.
    for (const auto &[type, version] : {std::pair{TFieldType::ftInteger, 1}, std::pair{TFieldType::ftTimeStamp, 2},
                                        std::pair{TFieldType::ftSingle, 2}, std::pair{TFieldType::ftFMTBcd, 2}}) {
        DataPacket p;
        // Size 10 and decimals 2 are passed for every type; this is the packet's only field, so
        // its type alone decides the version.
        p.fields = {field("A", type, 10, 2)};
        // The version is the little-endian 16-bit word at byte offset 4 of the output.
        EXPECT_EQ(qFromLittleEndian<quint16>(writeBinaryPacket(p).constData() + 4), version);
    }
}

TEST(BinaryPacket, MetadataBeyond64KClearsTheOffsetFlag)
{
    DataPacket p;
    // Each name is 25 bytes plus its index digits: 10×26 + 90×27 + 900×28 + 1000×29 = 56,890 bytes
    // of names alone, so with each field's descriptor the metadata grows past 64K.
    for (int i = 0; i < 2000; ++i)
        p.fields.push_back(field("A_rather_long_field_name_", TFieldType::ftString, 30));
    // Appending the index makes every name distinct, from A_rather_long_field_name_0 to
    // A_rather_long_field_name_1999.
    for (int i = 0; i < 2000; ++i)
        p.fields[i].name += QString::number(i);
    packet::Row row;
    for (int i = 0; i < 2000; ++i)
        row.values.push_back(TRecordValue::fromText(QString::number(i)));
    p.rows = {row};
    const QByteArray bytes = writeBinaryPacket(p);
    // Once the metadata is this large, the test expects 1 in the 32-bit word at offset 18 and 0 in
    // the 16-bit word at offset 22.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 18), 1u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 0u);
    const DataPacket read = readBinaryPacket(bytes);
    // Reading the last field of the only row shows that the reader still finds the row data after
    // metadata of this size.
    EXPECT_EQ(read.rows[0].values[1999].toVariant().toString(), QStringLiteral("1999"));
}

TEST(BinaryPacket, StringRules)
{
    DataPacket p;
    // Width 5, so longer text is cut to five characters on write.
    p.fields = {field("S", TFieldType::ftString, 5)};
    const struct {
        QVariant value;
        QByteArray rowBytes;   // state, bitmap, value
        QVariant readBack;
    } cases[] = {
        {QString(), QByteArray::fromHex("00 00 0100"), QString()},
        {QStringLiteral("abc"), QByteArray::fromHex("00 00 03616263"), QStringLiteral("abc")},
        {QStringLiteral("abcdefgh"), QByteArray::fromHex("00 00 056162636465"), QStringLiteral("abcde")},
        {QStringLiteral(u"Γειά"), QByteArray::fromHex("00 00 04C3E5E9DC"), QStringLiteral(u"Γειά")},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QByteArray::fromHex("00 00 026162"), QStringLiteral("ab")},
        {QVariant(), QByteArray::fromHex("00 01"), QVariant()},
    };
    // Each case writes one row holding just this value, checks the tail of the output (which is
    // that row) and reads the value back: text past the width is cut, an embedded zero character
    // ends the text, and an invalid variant reads back null.
    for (const auto &c : cases) {
        // State 0 and no not-changed flags.
        p.rows = {packet::Row{0, packettest::values({c.value}), {}}};
        const QByteArray bytes = writeBinaryPacket(p);
        EXPECT_EQ(bytes.right(c.rowBytes.size()).toHex(), c.rowBytes.toHex());
        EXPECT_EQ(readBinaryPacket(bytes).rows[0].values[0].toVariant(), c.readBack);
    }
    // A bare zero length reads as the empty string too.
    p.rows = {packet::Row{0, packettest::values({QStringLiteral("x")}), {}}};
    // The last two bytes of the output, which the one-character value ends with, are replaced by a
    // single zero byte.
    QByteArray bytes = writeBinaryPacket(p);
    bytes.chop(2);
    bytes.append('\0');
    const QVariant v = readBinaryPacket(bytes).rows[0].values[0].toVariant();
    // The value is valid, not null: a zero length reads as an empty string, unlike a set null bit.
    EXPECT_TRUE(v.isValid());
    EXPECT_EQ(v.toString(), QString());
}

TEST(BinaryPacket, ChangeLogAndNotChangedBlobs)
{
    DataPacket p;
    p.fields = {field("ID", TFieldType::ftInteger), field("NOTE", TFieldType::ftMemo)};
    p.rows = {
        packet::Row{packet::rsInserted | packet::rsOriginal, packettest::values({qint64(1), QStringLiteral("first")}), {}},
        packet::Row{packet::rsModified | packet::rsInserted | packet::rsDeleted, packettest::values({qint64(2), QVariant()}), QBitArray(2)},
        packet::Row{packet::rsInserted, packettest::values({qint64(3), QStringLiteral("third")}), {}},
    };
    // Marks NOTE, index 1, of the second row as not changed; QBitArray(2) holds one flag per
    // field.
    p.rows[1].notChanged.setBit(1);
    // The change log travels as a packet property of unsigned 32-bit entries, and changeLog()
    // gives the same numbers back.
    p.properties = {{QStringLiteral("CHANGE_LOG"), packet::format::twUInt32Array,
                     QVariant::fromValue(QList<qint64>{1, 0, 4, 2, 1, 8, 3, 0, 4, 2, 0, 2})}};
    const QByteArray bytes = writeBinaryPacket(p);
    const DataPacket read = readBinaryPacket(bytes);
    // Row equality covers state, values and not-changed flags together.
    EXPECT_TRUE(read.rows == p.rows);
    EXPECT_EQ(read.changeLog(), (std::vector<std::uint32_t>{1, 0, 4, 2, 1, 8, 3, 0, 4, 2, 0, 2}));
    EXPECT_TRUE(writeBinaryPacket(read) == bytes);
    // The not-changed blank is the upper bit of the field's pair.
    const qsizetype secondRow = bytes.size() - (1 + 1 + 4 + 4 + 5) - (1 + 1 + 4);
    EXPECT_EQ(int(bytes[secondRow]), 14);
    // With two bits per field, NOTE at index 1 owns bits 2 and 3; the upper one is 0x08.
    EXPECT_EQ(int(bytes[secondRow + 1]), 0x08);
}

TEST(BinaryPacket, LongFieldNamesGoToFieldname)
{
    DataPacket p;
    // 41 bytes long, more than the 31 bytes the text itself names; it is set after field() because
    // that helper takes a char pointer.
    const QString name = QStringLiteral("A_field_name_longer_than_thirty_one_bytes");
    p.fields = {field("x", TFieldType::ftInteger)};
    p.fields[0].name = name;
    const DataPacket read = readBinaryPacket(writeBinaryPacket(p));
    EXPECT_EQ(read.fields[0].name, name);
    // The full name comes back, and the field carries a FIELDNAME property.
    ASSERT_NE(packet::format::findProperty(read.fields[0].properties, u"FIELDNAME"), nullptr);
}

TEST(BinaryPacket, RefusesWhatItCannotStore)
{
    // Three packets the writer must refuse: a nested dataset field, 12345.6 in a BCD field of size
    // 5 with 2 decimals, and text that is not a number.
    const std::vector<DataPacket> packets = [] {
        std::vector<DataPacket> list(3);
        list[0].fields = {field("N", TFieldType::ftDataSet)};
        list[1].fields = {field("B", TFieldType::ftBCD, 5, 2)};
        list[1].rows = {packet::Row{0, packettest::values({QStringLiteral("12345.6")}), {}}};
        list[2].fields = {field("B", TFieldType::ftBCD, 5, 2)};
        list[2].rows = {packet::Row{0, packettest::values({QStringLiteral("twelve")}), {}}};
        return list;
    }();
    for (const auto &p : packets)
        EXPECT_THROW(writeBinaryPacket(p), EDatabaseError);
}

TEST(BinaryPacket, BcdRoundsToTheScale)
{
    DataPacket p;
    p.fields = {field("B", TFieldType::ftBCD, 6, 2)};
    // 1.005 must give 1.01, which rounding its nearest double (just below 1.005) would not; -9.999
    // carries into a new digit, 7 is padded to the scale, and the leading zeros of 0012.3 are
    // dropped.
    for (const auto &[in, out] : {std::pair{"1.005", "1.01"}, std::pair{"-9.999", "-10.00"}, std::pair{"7", "7.00"},
                                  std::pair{"0012.3", "12.30"}}) {
        p.rows = {packet::Row{0, packettest::values({QString::fromLatin1(in)}), {}}};
        EXPECT_EQ(readBinaryPacket(writeBinaryPacket(p)).rows[0].values[0].toVariant().toString(), QString::fromLatin1(out)) << in;
    }
}

} // namespace

namespace {

TEST(BinaryPacket, KeepsWhatAFileHoldsAsItIs)
{
    // A packet saved after its data came from XML: attribute bit 0x10 on every field and LCID
    // as a 16-bit integer. Both survive a read and write.
    DataPacket p;
    p.fields = {field("ID", TFieldType::ftInteger, 0, 0, packet::faFromXml | packet::faRequired)};
    // The type word is given explicitly, as it would be in a packet read from a file.
    p.fields[0].typeWord = 0x00010004;
    // LCID is stored as a 16-bit integer and DEFAULT_ORDER as an unsigned 16-bit array; the read
    // packet must list both with the same type words and values.
    p.properties = {{QStringLiteral("LCID"), packet::format::twInt16, qint64(1033)},
                    {QStringLiteral("DEFAULT_ORDER"), packet::format::twUInt16Array, QVariant::fromValue(QList<qint64>{0x8001})}};
    p.rows = {packet::Row{0, packettest::values({qint64(5)}), {}}};
    const QByteArray bytes = writeBinaryPacket(p);
    const DataPacket read = readBinaryPacket(bytes);
    EXPECT_EQ(read.fields[0].attributes, packet::faFromXml | packet::faRequired);
    EXPECT_EQ(read.properties, p.properties);
    // Byte equality of the rewrite shows that the reader kept the attribute bit and both
    // properties as stored.
    EXPECT_TRUE(writeBinaryPacket(read) == bytes);
    // The output must contain this exact byte sequence for the stored LCID property.
    EXPECT_NE(bytes.indexOf(QByteArray::fromHex("044C4349440200010009 04")), -1);
}

// Encoding and decoding a large packet beat for the innermost listener of their own thread: the
// window repaints inside one large file, and a worker's save never reaches into the window.
TEST(BinaryPacket, LongLoopsBeatForTheInnermostListenerOfTheirThread)
{
    DataPacket p;
    p.fields.push_back(field("N", TFieldType::ftInteger));
    for (int i = 0; i < 5000; ++i)
        p.rows.push_back({packet::rsUnchanged, values({QVariant(i)}), {}});
    int outer = 0;
    int inner = 0;
    // This listener lives to the end of the test, so it is the thread's innermost one whenever
    // nested is out of scope.
    const THeartbeat listening([&outer] { ++outer; });
    QByteArray bytes;
    {
        // While this scope is open, nested is the innermost listener and takes every beat of the
        // write.
        const THeartbeat nested([&inner] { ++inner; });
        bytes = writeBinaryPacket(p);
    }
    EXPECT_EQ(inner, 2);   // rows 2048 and 4096
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(readBinaryPacket(bytes).rows.size(), 5000u);
    // Once nested is gone, the read beats the outer listener twice.
    EXPECT_EQ(outer, 2);
    // The worker's write beats on its own thread, where this test registers no listener, so outer
    // stays at 2; join ends the thread before the check and while p is still alive.
    std::thread([&p] { (void)writeBinaryPacket(p); }).join();
    EXPECT_EQ(outer, 2);
}

} // namespace

