// Genuine sample pairs (NAME.cds and NAME.xml of one table): binary golden bytes, and the
// equivalence of each pair apart from the differences the pairs are known to have.
#include "BinaryPacket.h"
#include "PacketTestUtil.h"
#include "Samples.h"
#include "XmlPacket.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace packettest;

namespace {

struct Difference {
    std::size_t row;
    std::size_t field;
};

// The XML copy of biolife was edited after the binary was saved: in its first seven rows the
// Notes memos and Length_In went through a text control, and row 1's Category was changed.
bool isKnownEdit(const QString &name, const packet::DataPacket &p, const Difference &d)
{
    if (name != u"biolife" || d.row >= 7)
        return false;
    const QString &field = p.fields[d.field].name;
    return field == u"Notes" || field == u"Length_In" || (field == u"Category" && d.row == 0);
}

// A double that does not survive 16 significant digits: both values print the same.
bool isSixteenDigitLoss(const QVariant &a, const QVariant &b)
{
    return a.metaType().id() == QMetaType::Double && b.metaType().id() == QMetaType::Double
        && xmlFloatText(a.toDouble()) == xmlFloatText(b.toDouble());
}

std::vector<Difference> rowDifferences(const packet::DataPacket &a, const packet::DataPacket &b)
{
    std::vector<Difference> diffs;
    for (std::size_t r = 0; r < std::min(a.rows.size(), b.rows.size()); ++r)
        for (std::size_t f = 0; f < a.fields.size(); ++f)
            if (a.rows[r].values[f] != b.rows[r].values[f])
                diffs.push_back({r, f});
    return diffs;
}

class SamplePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = sampleNames(QStringLiteral("cds"));
        LYSSOR_REQUIRE_SAMPLES(!names.isEmpty(), samplesDir().toStdString(),
                               "reading and writing the genuine sample packets");
    }
    QStringList names;
};

TEST_F(SamplePair, BinaryReadThenWrittenGivesTheSameBytes)
{
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = sample(name, QStringLiteral("cds"));
        const QByteArray again = writeBinaryPacket(readBinaryPacket(bytes));
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_TRUE(again == bytes);
    }
}

TEST_F(SamplePair, XmlReadThenWrittenGivesTheSameBytes)
{
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray xml = sample(name, QStringLiteral("xml"));
        if (xml.isEmpty())
            continue;
        const QByteArray again = writeXmlPacket(readXmlPacket(xml));
        ASSERT_EQ(again.size(), xml.size());
        EXPECT_TRUE(again == xml);
    }
}

TEST_F(SamplePair, XmlAndBinaryHoldTheSameTable)
{
    // Doubles that 16 digits cannot tell apart from a neighbour, per pair.
    const QHash<QString, int> expectedLosses = {{QStringLiteral("orders"), 7}, {QStringLiteral("biolife"), 6}};
    for (const QString &name : names) {
        int sixteenDigitLosses = 0;
        SCOPED_TRACE(name.toStdString());
        const QByteArray xml = sample(name, QStringLiteral("xml"));
        if (xml.isEmpty())
            continue;
        const packet::DataPacket fromBinary = readBinaryPacket(sample(name, QStringLiteral("cds")));
        packet::DataPacket fromXml = readXmlPacket(xml);
        EXPECT_EQ(fromXml.fields, fromBinary.fields);
        EXPECT_EQ(fromXml.properties, fromBinary.properties);
        ASSERT_EQ(fromXml.rows.size(), fromBinary.rows.size());

        // Patch the documented differences into the XML's packet; then both must be equal, and
        // the XML's packet written as binary must give the genuine binary.
        for (const Difference &d : rowDifferences(fromXml, fromBinary)) {
            const QVariant x = fromXml.rows[d.row].values[d.field].toVariant();
            const QVariant b = fromBinary.rows[d.row].values[d.field].toVariant();
            if (isSixteenDigitLoss(x, b))
                ++sixteenDigitLosses;
            else {
                EXPECT_TRUE(isKnownEdit(name, fromBinary, d))
                    << "row " << d.row << " field " << fromBinary.fields[d.field].name.toStdString();
            }
            fromXml.rows[d.row].values[d.field] = b;
        }
        EXPECT_TRUE(fromXml == fromBinary);
        EXPECT_TRUE(writeBinaryPacket(fromXml) == sample(name, QStringLiteral("cds")));
        // And the binary written as XML is the genuine XML, for every pair that was not edited.
        if (name != u"biolife") {
            EXPECT_TRUE(writeXmlPacket(fromBinary) == xml);
        }
        EXPECT_EQ(sixteenDigitLosses, expectedLosses.value(name, 0));
    }
}

TEST_F(SamplePair, BiolifeEditsAreExactlyTheDocumentedOnes)
{
    LYSSOR_REQUIRE_SAMPLES(names.contains(QStringLiteral("biolife")), samplesDir().toStdString() + "/biolife.cds",
                           "the documented edits of the biolife sample");
    const auto a = readXmlPacket(sample(QStringLiteral("biolife"), QStringLiteral("xml")));
    const auto b = readBinaryPacket(sample(QStringLiteral("biolife"), QStringLiteral("cds")));
    int edits = 0;
    for (const Difference &d : rowDifferences(a, b)) {
        const QVariant x = a.rows[d.row].values[d.field].toVariant();
        const QVariant y = b.rows[d.row].values[d.field].toVariant();
        if (!isSixteenDigitLoss(x, y))
            ++edits;
    }
    // 7 Notes + 7 Length_In + 1 Category.
    EXPECT_EQ(edits, 15);
    // The text control turned each bare LF of the memo into CR LF.
    EXPECT_TRUE(a.rows[0].values[6].toVariant().toString().contains(QStringLiteral("\r\n")));
    EXPECT_FALSE(b.rows[0].values[6].toVariant().toString().contains(QStringLiteral("\r\n")));
    EXPECT_EQ(a.rows[0].values[1].toVariant().toString(), QStringLiteral("Triggerfishy"));
    EXPECT_EQ(b.rows[0].values[1].toVariant().toString(), QStringLiteral("Triggerfish"));
}

} // namespace
