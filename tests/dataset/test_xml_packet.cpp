// The XML packet codec: every field type, the platform's layout and value texts, escaping, the
// two encodings, and a reader tolerant of other writers' layout.
#include "Cp1253.h"
#include "Errors.h"
#include "PacketFormat.h"
#include "PacketTestUtil.h"
#include "XmlPacket.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace packettest;
using packet::DataPacket;

namespace {

// Each encoding writes the all-types packet, reads it back and writes the result again. The second
// write must equal the first byte for byte, so reader and writer undo each other for every field
// type in both encodings. The search for '\n' shows the whole packet is written on one line.
TEST(XmlPacket, EveryFieldTypeRoundTripsInBothEncodings)
{
    const DataPacket p = allTypesPacket();
    for (XmlEncoding encoding : {XmlEncoding::CodePage, XmlEncoding::Utf8}) {
        const QByteArray xml = writeXmlPacket(p, encoding);
        EXPECT_EQ(xml.indexOf('\n'), -1);
        const DataPacket read = readXmlPacket(xml);
        expectSameTable(read, p);
        EXPECT_TRUE(writeXmlPacket(read, encoding) == xml);
    }
}

// The expected text fixes the writer's layout. A field name that is not a plain attribute name
// also gets a fieldname attribute, as "Species No" and "Τιμή" do. A memo or graphic becomes
// bin.hex with a SUBTYPE. An auto-increment field becomes i4 with readonly. Currency becomes r8
// with SUBTYPE Money. In the rows, a null value's attribute is left out, and RowState is written
// only when it is not zero.
TEST(XmlPacket, Layout)
{
    DataPacket p;
    p.fields = {field("Species No", TFieldType::ftFloat), field("Name/Code", TFieldType::ftString, 10, 0, packet::faRequired),
                field("Notes", TFieldType::ftMemo, 50), field("Pic", TFieldType::ftGraphic),
                field("Auto", TFieldType::ftAutoInc), field("Price", TFieldType::ftCurrency)};
    // Renaming after construction gives a name with no ASCII form; the writer sends it as decimal
    // character references and uses "xF5" as its attribute name.
    p.fields[5].name = QStringLiteral(u"Τιμή");
    // DEFAULT_ORDER is given with type word 0 and a list value, and it is written as "1 2". The
    // reader has to pick a type word for it from the text alone, which the checks on
    // read.properties below show.
    p.properties = {{QStringLiteral("DEFAULT_ORDER"), 0, QVariant::fromValue(QList<qint64>{1, 2})},
                    {QStringLiteral("LCID"), 0, qint64(1033)}};
    // In row 1 the null QString in the string field is written as Name_Code="", while each
    // QVariant() has no attribute at all. The bytes 01 02 of Pic come out as the base64 "AQI=".
    p.rows = {packet::Row{0, packettest::values({1.5, QStringLiteral("a"), QVariant(), QByteArray("\x01\x02"), qint64(7), 2.25}), {}},
              packet::Row{4, packettest::values({QVariant(), QString(), QStringLiteral("x"), QVariant(), qint64(8), QVariant()}), {}}};
    // In the code page form the declaration has no encoding attribute, and two spaces come before
    // DATAPACKET.
    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD fieldname=\"Species No\" attrname=\"Species_No\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"Name_Code\" fieldtype=\"string\" required=\"true\" WIDTH=\"10\"/>"
        "<FIELD attrname=\"Notes\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Pic\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"
        "<FIELD attrname=\"Auto\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
        "<FIELD fieldname=\"&#932;&#953;&#956;&#942;\" attrname=\"xF5\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1 2\" LCID=\"1033\"/></METADATA><ROWDATA>"
        "<ROW Species_No=\"1.5\" Name_Code=\"a\" Pic=\"AQI=\" Auto=\"7\" xF5=\"2.25\"/>"
        "<ROW RowState=\"4\" Name_Code=\"\" Notes=\"x\" Auto=\"8\"/>"
        "</ROWDATA></DATAPACKET>";
    // Comparing std::string copies makes a failure print both full texts.
    EXPECT_EQ(writeXmlPacket(p).toStdString(), expected.toStdString());
    const DataPacket read = readXmlPacket(expected);
    EXPECT_EQ(read.fields[0].name, QStringLiteral("Species No"));
    EXPECT_EQ(read.fields[1].name, QStringLiteral("Name_Code"));   // '/' loses the real name
    EXPECT_EQ(read.fields[5].name, QStringLiteral(u"Τιμή"));
    EXPECT_EQ(read.rows[1].state, 4);
    // Species_No is absent from the second ROW, so it reads back as an invalid value, not as zero.
    EXPECT_FALSE(read.rows[1].values[0].isValid());
    // LCID read from plain text comes back as a 32-bit integer, and the two-number DEFAULT_ORDER
    // comes back as a 16-bit array.
    EXPECT_EQ(read.properties[1].typeWord, packet::format::twInt32);
    EXPECT_EQ(read.properties[0].typeWord, packet::format::twUInt16Array);

    // With no rows and no properties, PARAMS is an empty element, and ROWDATA still gets an
    // opening and a closing tag.
    DataPacket empty;
    empty.fields = {field("A", TFieldType::ftInteger)};
    EXPECT_TRUE(writeXmlPacket(empty).endsWith("</FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>"));
}

// xmlFloatText gives the shortest text within 16 significant digits by default, and the cases
// follow %g's rules at that precision. For example, 134.85000000000002 becomes 134.85, and
// 157.48031496062993 is cut to 157.4803149606299. 9999999999999999 rounds up to 1e+16. The
// exponent form is used below 1e-4 or from 1e16 up, with a sign and at least two exponent digits.
TEST(XmlPacket, DoubleTexts)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {859.57, "859.57"}, {134.85000000000002, "134.85"}, {33292.9375, "33292.9375"},
        {157.48031496062993, "157.4803149606299"}, {19.68503937007874, "19.68503937007874"},
        {100, "100"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"}, {1e16, "1e+16"}, {1234567890123456.0, "1234567890123456"},
        {9999999999999999.0, "1e+16"}, {2.5e-300, "2.5e-300"}, {1.7976931348623157e308, "1.797693134862316e+308"},
        {0.0, "0"}, {45160.100000000006, "45160.10000000001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xmlFloatText(c.value).toStdString(), c.text) << c.value;
    // The second argument sets the digits. 0.1f widened to double is slightly above 0.1; at 8
    // digits that is 0.10000000, and the trailing zeros are dropped, giving "0.1". 3.14159265f
    // widened becomes 3.1415927 at 8 digits.
    EXPECT_EQ(xmlFloatText(double(0.1f), 8).toStdString(), "0.1");
    EXPECT_EQ(xmlFloatText(double(3.14159265f), 8).toStdString(), "3.1415927");
}

// Value texts. Dates are yyyymmdd, with year 1 padded to 0001. Times are hh:mm:ss followed
// directly by three millisecond digits. A date-time joins the two with T, but at midnight only the
// date is written. Booleans are TRUE or FALSE. The BCD field's values are padded to its three
// decimals, so "-1.5" is written as "-1.500".
TEST(XmlPacket, ValueTexts)
{
    DataPacket p;
    p.fields = {field("D", TFieldType::ftDate), field("T", TFieldType::ftTime), field("DT", TFieldType::ftDateTime),
                field("B", TFieldType::ftBoolean), field("N", TFieldType::ftBCD, 8, 3), field("W", TFieldType::ftWideString, 20)};
    p.rows = {packet::Row{0, packettest::values({QDate(1987, 9, 13), QTime(10, 0), QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3), Qt::UTC),
                              true, QStringLiteral("-1.5"), QStringLiteral(u"aΩ✓")}), {}},
              packet::Row{0, packettest::values({QDate(1, 1, 1), QTime(23, 59, 59, 999), QDateTime(QDate(1988, 12, 28), QTime(0, 0), Qt::UTC),
                              false, QStringLiteral("0"), QStringLiteral("<&>")}), {}}};
    const QByteArray xml = writeXmlPacket(p);
    // The search must find the row, and a failure prints the whole packet.
    EXPECT_NE(xml.indexOf("<ROW D=\"19870913\" T=\"10:00:00000\" DT=\"19950202T01:05:03000\" B=\"TRUE\" N=\"-1.500\" W=\"a&#937;&#10003;\"/>"), -1) << xml.toStdString();
    EXPECT_NE(xml.indexOf("<ROW D=\"00010101\" T=\"23:59:59999\" DT=\"19881228\" B=\"FALSE\" N=\"0.000\" W=\"&lt;&amp;&gt;\"/>"), -1) << xml.toStdString();
}

// In attributes the five XML specials become named entities, including &apos;. CR, LF, tab and
// backslash become three-digit decimal references such as &#013;. The NUL character is not
// written, so 'z' follows the Greek letters directly.
TEST(XmlPacket, EscapingAndEncodings)
{
    DataPacket p;
    p.fields = {field("S", TFieldType::ftString, 100)};
    p.rows = {packet::Row{0, packettest::values({QStringLiteral(u"<a> & \"b\" 'c'\r\n\t\\ Ωμέγα") + QChar(0) + QStringLiteral("z")}), {}}};
    const QByteArray cp = writeXmlPacket(p, XmlEncoding::CodePage);
    // In the code page form the Greek letters go out as single raw bytes, not as references.
    EXPECT_NE(cp.indexOf(QByteArray("S=\"&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;&#013;&#010;&#009;&#092; \xD9\xEC\xDD\xE3\xE1z\"")), -1);
    const QByteArray utf8 = writeXmlPacket(p, XmlEncoding::Utf8);
    // The UTF-8 form adds encoding="UTF-8" to the declaration and writes the letters as UTF-8.
    EXPECT_TRUE(utf8.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET"));
    EXPECT_NE(utf8.indexOf(QStringLiteral(u" Ωμέγαz\"").toUtf8()), -1);
    // The zero is dropped; everything else comes back.
    const QString expected = QStringLiteral(u"<a> & \"b\" 'c'\r\n\t\\ Ωμέγαz");
    EXPECT_EQ(readXmlPacket(cp).rows[0].values[0].toVariant().toString(), expected);
    EXPECT_EQ(readXmlPacket(utf8).rows[0].values[0].toVariant().toString(), expected);
}

// How the reader picks the encoding. With no encoding attribute it reads the code page. A declared
// UTF-8 or a byte order mark selects UTF-8. Declared UTF-8 that is not valid UTF-8 falls back to
// the code page. Decimal and hex character references decode either way, and whitespace before the
// document is allowed.
TEST(XmlPacket, EncodingDetection)
{
    // The %1 in the body is replaced with QByteArray::replace, so each case's raw bytes go in
    // unchanged.
    const QByteArray body = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>"
                            "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW S=\"%1\"/></ROWDATA></DATAPACKET>";
    const QByteArray utf8Omega = QStringLiteral(u"Ω").toUtf8();   // CE A9
    const struct {
        QByteArray prefix;
        QByteArray value;
        QString expected;
    } cases[] = {
        {"<?xml version=\"1.0\" standalone=\"yes\"?>  ", "\xD9", QStringLiteral(u"Ω")},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", utf8Omega, QStringLiteral(u"Ω")},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", utf8Omega, QStringLiteral(u"Ω")},
        // Declared UTF-8 but not valid UTF-8: single bytes in the code page.
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xD9", QStringLiteral(u"Ω")},
        // No declaration, UTF-8 bytes: two code page characters.
        {"", utf8Omega, decodeCp1253(utf8Omega)},
        {"\n  ", "&#937;&#x3A9;", QStringLiteral(u"ΩΩ")},
    };
    for (const auto &c : cases) {
        QByteArray doc = c.prefix + body;
        doc.replace("%1", c.value);
        EXPECT_EQ(readXmlPacket(doc).rows[0].values[0].toVariant().toString(), c.expected) << doc.toStdString();
    }
}

// A hand-written document that the writer would never produce. It uses single quotes, CR LF line
// ends, a comment and indentation. Attributes come in another order, width and subtype are in
// lower case, a FIELD has an end tag, there are spaces around '=', and the base64 text is broken
// by a line.
TEST(XmlPacket, TolerantReader)
{
    const QByteArray doc =
        "<?xml version='1.0'?>\r\n<!-- written by hand -->\n<DATAPACKET Version=\"2.0\">\n  <METADATA>\n    <FIELDS>\n"
        "      <FIELD fieldtype=\"string\" width=\"12\" attrname=\"Name\" />\n"
        "      <FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" subtype=\"Text\"></FIELD>\n"
        "      <FIELD attrname=\"Pic\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>\n"
        "    </FIELDS>\n    <PARAMS LCID = '1032' />\n  </METADATA>\n  <ROWDATA>\n"
        "    <ROW Memo='a&#xA;b' Name=\"x\" RowState=\"8\" />\n"
        "    <ROW Pic=\"AQID\r\nBA==\"/>\n  </ROWDATA>\n</DATAPACKET>\n";
    const DataPacket p = readXmlPacket(doc);
    ASSERT_EQ(p.fields.size(), 3u);
    // The lower-case width is read as the size.
    EXPECT_EQ(p.fields[0].size, 12);
    // The type word is built from the string type and the width 12.
    EXPECT_EQ(p.fields[0].typeWord, 0x00490001u);
    EXPECT_EQ(p.fields[1].type, TFieldType::ftMemo);
    // The spaces around '=' and the single-quoted '1032' still give the integer.
    EXPECT_EQ(p.properties[0].value.toLongLong(), 1032);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].state, 8);
    EXPECT_EQ(p.rows[0].values[0].toVariant().toString(), QStringLiteral("x"));
    // &#xA; inside a single-quoted attribute gives a bare LF.
    EXPECT_EQ(p.rows[0].values[1].toVariant().toString(), QStringLiteral("a\nb"));
    // An absent blob of a modified version is "not changed", not null.
    ASSERT_EQ(p.rows[0].notChanged.size(), 3);
    // Row 0 has RowState 8 and no Pic attribute, so Pic's bit is set. Name is present in that row,
    // so bit 0 stays clear.
    EXPECT_TRUE(p.rows[0].notChanged.testBit(2));
    EXPECT_FALSE(p.rows[0].notChanged.testBit(0));
    // The CR LF inside "AQID\r\nBA==" is skipped when decoding, which gives the four bytes 01 02
    // 03 04.
    EXPECT_EQ(p.rows[1].values[2].toVariant().toByteArray(), QByteArray("\x01\x02\x03\x04"));
}

// Properties that cannot be plain attributes are written as PARAM children. The field's text
// property carries only Name and Value. The packet's flagged integer also carries Type and
// Roundtrip, while LCID stays an attribute of PARAMS. Reading back gives equal lists, type words
// included, so the round-trip flag survives the trip.
TEST(XmlPacket, UnknownPropertiesTravelAsParamElements)
{
    DataPacket p;
    p.fields = {field("A", TFieldType::ftInteger)};
    // The field's type word is set by hand here rather than left to the field helper.
    p.fields[0].typeWord = 0x00010004;
    p.fields[0].properties = {{QStringLiteral("ORIGIN"), packet::format::twPropertyText, QStringLiteral("T.A")}};
    p.properties = {{QStringLiteral("LCID"), packet::format::twInt32, qint64(1032)},
                    {QStringLiteral("MYFLAG"), packet::format::twInt32 | packet::format::twRoundTrip, qint64(5)}};
    const QByteArray xml = writeXmlPacket(p);
    EXPECT_NE(xml.indexOf("<FIELD attrname=\"A\" fieldtype=\"i4\"><PARAM Name=\"ORIGIN\" Value=\"T.A\"/></FIELD>"), -1);
    EXPECT_NE(xml.indexOf("<PARAMS LCID=\"1032\"><PARAM Name=\"MYFLAG\" Value=\"5\" Type=\"i4\" Roundtrip=\"True\"/></PARAMS>"), -1);
    const DataPacket read = readXmlPacket(xml);
    EXPECT_EQ(read.fields[0].properties, p.fields[0].properties);
    EXPECT_EQ(read.properties, p.properties);
}

TEST(XmlPacket, WhatTheXmlFormLoses)
{
    DataPacket p;
    // Three types the XML form cannot keep exactly.
    p.fields = {field("V", TFieldType::ftVarBytes, 6), field("M", TFieldType::ftOraClob), field("F", TFieldType::ftFmtMemo)};
    p.rows = {packet::Row{0, packettest::values({QByteArray("abc"), QStringLiteral(u"Ωx"), QStringLiteral("y")}), {}}};
    const QByteArray xml = writeXmlPacket(p);
    // HMemo and Formatted blobs are base64 of their code page bytes.
    EXPECT_NE(xml.indexOf(" M=\"" + QByteArray("\xD9x").toBase64() + "\" F=\"eQ==\""), -1) << xml.toStdString();
    const DataPacket read = readXmlPacket(xml);
    EXPECT_EQ(read.fields[0].type, TFieldType::ftBytes);   // var-bytes come back as fixed bytes
    // The size of 6 is kept even though the type changes.
    EXPECT_EQ(read.fields[0].size, 6);
    EXPECT_EQ(read.rows[0].values[1].toVariant().toString(), QStringLiteral(u"Ωx"));
}

} // namespace
