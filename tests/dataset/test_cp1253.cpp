// Code page 1253: the table, the undefined bytes, and refusal of what it cannot hold.
#include "BinaryPacket.h"
#include "Cp1253.h"
#include "Errors.h"
#include "PacketTestUtil.h"
#include "XmlPacket.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1253, GreekRoundTrip)
{
    // Every character here is a single UTF-16 unit, so a one-byte-per-character encoding must
    // produce exactly text.size() bytes.
    const QString text = QStringLiteral(u"ΑΒΓΔ αβγδ άέήίόύώ ΐΰ ϊϋ ς € ‘’“” – — … · ΅Ά");
    bool ok = false;
    // With a bool pointer the encoder reports failure through ok; the refusal test shows that it
    // throws without one.
    const QByteArray bytes = encodeCp1253(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(decodeCp1253(bytes), text);
}

TEST(Cp1253, KnownBytes)
{
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0xA2, 0x0386}, {0xB4, 0x0384}, {0xC1, 0x0391},
        {0xD3, 0x03A3}, {0xE1, 0x03B1}, {0xF2, 0x03C2}, {0xFE, 0x03CE}, {0xA0, 0x00A0},
        {0xAF, 0x2015}, {0x96, 0x2013},
    };
    for (const auto &c : cases) {
        const char b = char(c.byte);
        // Each byte is decoded alone and each character is encoded alone. The byte value is
        // streamed so that a failing row can be identified.
        EXPECT_EQ(decodeCp1253(QByteArrayView(&b, 1)), QString(QChar(c.unicode))) << int(c.byte);
        EXPECT_EQ(encodeCp1253(QString(QChar(c.unicode))), QByteArray(1, b)) << int(c.byte);
    }
}

TEST(Cp1253, EveryByteRoundTrips)
{
    QByteArray all;
    // The array holds all 256 byte values in order, so position b of the decoded text belongs to
    // byte b.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeCp1253(all);
    // Each byte in this list must decode to the private-use character U+F700 plus the byte, so
    // that it can survive re-encoding.
    for (int b : {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF})
        EXPECT_EQ(text.at(b).unicode(), 0xF700 + b) << b;
    // Encoding the decoded text must give back all 256 bytes unchanged, including those carried as
    // private-use characters.
    EXPECT_EQ(encodeCp1253(text), all);
}

TEST(Cp1253, RefusesWhatItCannotHold)
{
    for (const QString &text : {QStringLiteral(u"Привет"), QStringLiteral(u"ä"), QStringLiteral(u"\U0001F600"),
                                QString(QChar(0xF7C1)), QStringLiteral(u"中")}) {
        // ok starts true so that the test can see the encoder clear it.
        bool ok = true;
        EXPECT_TRUE(encodeCp1253(text, &ok).isEmpty());
        EXPECT_FALSE(ok) << text.toStdString();
        EXPECT_FALSE(isCp1253Encodable(text));
        // Without the bool, the same input throws EDatabaseError.
        EXPECT_THROW(encodeCp1253(text), EDatabaseError);
    }
}

TEST(Cp1253, PacketWritersNameTheField)
{
    packet::DataPacket p;
    p.fields = {packettest::field("DESCR", TFieldType::ftString, 20), packettest::field("NOTES", TFieldType::ftMemo)};
    p.rows.resize(1);
    // Column 0 is a string field and column 1 is a memo. The bad text goes into one of them while
    // the other holds "ok", so the message must name the field that failed.
    for (int column : {0, 1}) {
        p.rows[0].values = packettest::values({QStringLiteral("ok"), QStringLiteral("ok")});
        p.rows[0].values[column] = QStringLiteral(u"Ελλάδα ä");
        const QString expected = QStringLiteral("Το πεδίο '%1' έχει χαρακτήρα που δεν υπάρχει στην ελληνική κωδικοσελίδα 1253")
                                     .arg(p.fields[column].name);
        // Writer 0 is binary, 1 is XML in the code page and 2 is XML in UTF-8. Even the UTF-8
        // writer must refuse text that the page cannot hold.
        for (int writer = 0; writer < 3; ++writer) {
            try {
                if (writer == 0)
                    writeBinaryPacket(p);
                else
                    writeXmlPacket(p, writer == 1 ? XmlEncoding::CodePage : XmlEncoding::Utf8);
                ADD_FAILURE() << "no error from writer " << writer;
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.message(), expected);
            }
        }
    }
}

} // namespace
