// Damaged and hostile input: every reader fails with EFileError, quickly, and never with
// anything else.
#include "BinaryPacket.h"
#include "CompressDataU.h"
#include "DataFiles.h"
#include "Errors.h"
#include "PacketTestUtil.h"
#include "XmlPacket.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

using namespace packettest;

namespace {

// The packet has integer, string, memo, date-time and time columns, an LCID property, and a second
// row of nulls, so damage can be aimed at each kind of value.
packet::DataPacket smallPacket()
{
    packet::DataPacket p;
    p.fields = {field("ID", TFieldType::ftInteger), field("NAME", TFieldType::ftString, 20),
                field("NOTES", TFieldType::ftMemo, 10), field("WHEN", TFieldType::ftDateTime), field("T", TFieldType::ftTime)};
    p.properties = {{QStringLiteral("LCID"), 0, qint64(1032)}};
    p.rows = {packet::Row{0, packettest::values({qint64(1), QStringLiteral(u"Α"), QStringLiteral("memo"), QDateTime(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC), QTime(1, 2)}), {}},
              packet::Row{0, packettest::values({qint64(2), QVariant(), QVariant(), QVariant(), QVariant()}), {}}};
    return p;
}

// The packet is wrapped the way a compressed file holds it: kContainerMagic, then the
// CompressPacket output at its fastest level.
QByteArray container(const QByteArray &packetBytes)
{
    QByteArray c;
    CompressPacket(packetBytes, c, clFastest);
    return QByteArray(kContainerMagic) + c;
}

// The helper overwrites with.size() bytes starting at at, on a copy, and leaves the length
// unchanged.
QByteArray patched(QByteArray bytes, qsizetype at, QByteArray with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// The helper returns v as four little-endian bytes, the form in which the cases patch counts,
// lengths and type words.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

struct Case {
    const char *name;
    // The bytes are built only when the loop calls this, so every case starts from fresh copies of
    // bin and box.
    std::function<QByteArray()> bytes;
};

TEST(Damaged, EveryCaseFailsWithAFileError)
{
    const QByteArray bin = writeBinaryPacket(smallPacket());
    const QByteArray box = container(bin);
    // The little-endian 16-bit value at offset 22 is taken as the offset of the first row; the row
    // patches below count from it.
    const qsizetype firstRow = qFromLittleEndian<quint16>(bin.constData() + 22);
    // This is the position of the property name. The property count sits 3 bytes before it and the
    // type word 4 bytes after it.
    const qsizetype lcid = bin.indexOf("LCID");
    // The offsets follow the cases themselves. The container's zlib stream starts at 21 and its
    // last 4 bytes hold the recorded length. Byte 24 is the first field descriptor's name length,
    // and 24 + 1 + 2 is that descriptor's type word.
    const Case cases[] = {
        {"shorter than the magic", [&] { return QByteArray("Orvel Compressed"); }},
        {"empty file", [&] { return QByteArray(); }},
        {"magic only", [&] { return QByteArray(kContainerMagic); }},
        {"recorded length 0", [&] { return patched(box, box.size() - 4, le32(0)); }},
        {"length larger than the zlib data yields", [&] { return patched(box, box.size() - 4, le32(quint32(bin.size() + 1))); }},
        {"length of gigabytes", [&] { return patched(box, box.size() - 4, le32(0xFFFFFFF0u)); }},
        {"truncated zlib", [&] { return box.left(21 + (box.size() - 21) / 2) + box.right(4); }},
        {"corrupt zlib", [&] { QByteArray b = box; for (int i = 25; i < 45; ++i) b[i] = char(b[i] ^ 0x5A); return b; }},
        {"bad zlib header", [&] { return patched(box, 21, "\x78\x02"); }},
        {"container of garbage", [&] { return container(QByteArray(100, 'x')); }},
        {"container of a damaged packet", [&] { return container(bin.left(bin.size() - 1)); }},
        {"not a packet at all", [&] { return QByteArray("This is a plain text file, no packet."); }},
        {"descriptor count past the end", [&] { return patched(bin, 12, "\xFF\xFF"); }},
        {"name length past the end", [&] { return bin.left(24) + QByteArray("\xF0Name"); }},
        {"zero-length name", [&] { return patched(bin, 24, QByteArray(1, '\0')); }},
        {"unknown type word", [&] { return patched(bin, 24 + 1 + 2, le32(0x003F0004)); }},
        {"string type of size 0", [&] { return patched(bin, 24 + 1 + 2, le32(0x00490000)); }},
        {"composite field", [&] { return patched(bin, 24 + 1 + 2, le32(0x010D0000)); }},
        {"nested table field", [&] { return patched(bin, 24 + 1 + 2, le32(0x040E0001)); }},
        {"trailing bytes", [&] { return bin + QByteArray(1, '\0'); }},
        {"row count huge", [&] { return patched(bin, 14, le32(0xFFFFFFFFu)); }},
        {"row count one more", [&] { return patched(bin, 14, le32(3)); }},
        {"first-row offset wrong", [&] { return patched(bin, 22, "\x10\x00"); }},
        {"no metadata flag", [&] { return patched(bin, 18, le32(2)); }},
        {"header size past the end", [&] { return patched(bin, 8, le32(0x7FFFFFFF)); }},
        {"property count huge", [&] { return patched(bin, lcid - 3, "\xFF\xFF"); }},
        {"property type composite", [&] { return patched(bin, lcid + 4, le32(0x01010004)); }},
        {"array count huge", [&] { return patched(bin, lcid + 4, le32(0x00820004)) + QByteArray(); }},
        {"string length past the end", [&] { return patched(bin, firstRow + 1 + 2 + 4, "\xFF"); }},
        {"blob length huge", [&] { return patched(bin, firstRow + 1 + 2 + 4 + 3, le32(0xFFFFFFFFu)); }},
        {"invalid time", [&] { return patched(bin, firstRow + 1 + 2 + 4 + 3 + 8 + 8, le32(86400000)); }},
        {"infinite date-time", [&] { return patched(bin, firstRow + 1 + 2 + 4 + 3 + 8, QByteArray::fromHex("000000000000F07F")); }},
        {"xml not closed", [&] { QByteArray x = writeXmlPacket(smallPacket()); return x.left(x.size() - 3); }},
        {"xml unknown fieldtype", [&] { return writeXmlPacket(smallPacket()).replace("fieldtype=\"i4\"", "fieldtype=\"i3\""); }},
        {"xml bad integer", [&] { return writeXmlPacket(smallPacket()).replace("ID=\"1\"", "ID=\"one\""); }},
        {"xml bad date-time", [&] { return writeXmlPacket(smallPacket()).replace("WHEN=\"2001", "WHEN=\"20x1"); }},
        {"xml bad time", [&] { return writeXmlPacket(smallPacket()).replace("T=\"01:02:00000\"", "T=\"25:02:00000\""); }},
        {"xml bad base64", [&] { return writeXmlPacket(smallPacket()).replace("SUBTYPE=\"Text\"", "SUBTYPE=\"Binary\"").replace("NOTES=\"memo\"", "NOTES=\"me!o\""); }},
        {"xml unterminated attribute", [&] { return QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A"); }},
        {"xml nested field", [&] { return QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>"); }},
        {"xml without fields", [&] { return QByteArray("<DATAPACKET Version=\"2.0\"></DATAPACKET>"); }},
        {"xml other document", [&] { return QByteArray("<?xml version=\"1.0\"?><html><body/></html>"); }},
        {"xml decimals of a huge number", [&] { return writeXmlPacket(smallPacket()).replace("fieldtype=\"i4\"", "fieldtype=\"i4\" DECIMALS=\"000000001961372368965322523\""); }},
        {"xml negative decimals", [&] { return writeXmlPacket(smallPacket()).replace("fieldtype=\"i4\"", "fieldtype=\"i4\" DECIMALS=\"-2\""); }},
        {"xml row before fields", [&] { return QByteArray("<DATAPACKET><ROW A=\"1\"/></DATAPACKET>"); }},
    };
    // Every case goes through readPacketBytes, which has to tell container, binary and XML apart
    // by itself. SCOPED_TRACE names the case when an expectation fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readPacketBytes(c.bytes());
            ADD_FAILURE() << "no error";
        } catch (const EFileError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// 1000 columns by 20000 empty rows would mean 20 million null values. The reader has to throw
// EFileError instead of building them.
TEST(Damaged, XmlOfEmptyRowsCannotBlowUpMemory)
{
    QByteArray doc = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < 1000; ++i)
        doc += "<FIELD attrname=\"F" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    doc += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int i = 0; i < 20000; ++i)
        doc += "<ROW/>";
    doc += "</ROWDATA></DATAPACKET>";
    EXPECT_THROW(readXmlPacket(doc), EFileError);
}

// A mebibyte of bare ampersands, none of them a valid reference, must be read as literal text and
// keep its full length of 1 << 20 characters.
TEST(Damaged, XmlRunOfAmpersandsReadsAsText)
{
    const QByteArray doc = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>"
                           "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW S=\"" + QByteArray(1 << 20, '&') +
                           "\"/></ROWDATA></DATAPACKET>";
    EXPECT_EQ(readXmlPacket(doc).rows[0].values[0].toVariant().toString().size(), 1 << 20);
}

// Every proper prefix, from empty up to one byte short, must fail, so no truncation can pass for a
// whole packet.
TEST(Damaged, BinaryCutAnywhereFails)
{
    const QByteArray bin = writeBinaryPacket(smallPacket());
    for (qsizetype n = 0; n < bin.size(); ++n)
        EXPECT_THROW(readBinaryPacket(bin.left(n)), EFileError) << n;
}

TEST(Damaged, XmlCutAnywhereFails)
{
    const QByteArray xml = writeXmlPacket(smallPacket());
    // The same holds for XML: a document cut at any byte must fail to read.
    for (qsizetype n = 0; n < xml.size(); ++n)
        EXPECT_THROW(readXmlPacket(xml.left(n)), EFileError) << n;
}

TEST(Damaged, ContainerCutAnywhereFails)
{
    const QByteArray box = container(writeBinaryPacket(smallPacket()));
    // The container is cut at every length as well, including cuts inside the magic and inside the
    // recorded length.
    for (qsizetype n = 0; n < box.size(); ++n)
        EXPECT_THROW(readPacketBytes(box.left(n)), EFileError) << n;
}

TEST(Damaged, RandomMutationsOnlyEverThrowFileErrors)
{
    // A fixed seed makes every round repeatable when one of them fails.
    QRandomGenerator random(20240611);
    const QByteArray sources[] = {writeBinaryPacket(allTypesPacket()), writeXmlPacket(allTypesPacket()),
                                  container(writeBinaryPacket(smallPacket()))};
    for (const QByteArray &source : sources) {
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes = source;
            // Each round changes one to four random positions of a fresh copy, 1500 rounds per
            // source.
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            try {
                readPacketBytes(bytes);
            } catch (const EFileError &) {
            } catch (const std::exception &e) {
                // Any std::exception other than EFileError fails the test with the round number.
                // An exception not derived from std::exception would escape and end the test.
                ADD_FAILURE() << "round " << round << ": " << e.what();
            }
        }
    }
}

} // namespace

// The user reads these in the error box: Greek, whole words (the reader's location names are
// UTF-8, not Latin-1) and where the damage was found.
TEST(Damaged, MessagesAreGreekAndSayWhere)
{
    const QByteArray bin = writeBinaryPacket(smallPacket());
    const QByteArray box = container(bin);
    const struct {
        const char *name;
        std::function<void()> read;
        QString expected;
    } cases[] = {
        {"binary cut in a property", [&] { readBinaryPacket(bin.left(87)); },
         QStringLiteral("Κατεστραμμένο πακέτο δεδομένων: τα δεδομένα τελειώνουν μέσα σε τιμή ιδιότητας (θέση 86)")},
        {"xml cut", [&] { readXmlPacket(writeXmlPacket(smallPacket()).left(60)); },
         QStringLiteral("Κατεστραμμένο πακέτο δεδομένων XML: ")},
        {"container cut", [&] { readPacketBytes(box.left(box.size() - 4)); },
         QStringLiteral("Σφάλμα: ")},
        {"file too short", [&] { readPacketBytes(QByteArray("ab")); },
         QStringLiteral("Σφάλμα ανάγνωσης: το αρχείο έχει 2 byte, λιγότερα από ")},
    };
    // Only the start of each message is compared, so the rest, such as a parser's own text or a
    // minimum size, is free to vary.
    for (const auto &c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.message().startsWith(c.expected)) << c.name << ": " << e.message().toStdString();
        }
    }
}
