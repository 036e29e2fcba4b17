// The compact record value gives back exactly the QVariant it took, and holds text and bytes by
// the same buffer without copying them or letting them go too early.
#include "RecordValue.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct ValueCase {
    const char *name;
    QVariant value;
};

QString frontCut()
{
    QString s = u"xxΚΩΔ-001"_s;
    s.remove(0, 2);   // the characters now start inside the buffer
    return s;
}

} // namespace

TEST(RecordValue, EveryKindComesBackWithItsTypeAndValue)
{
    const ValueCase cases[] = {
        {"null", QVariant()},
        {"typed null", QVariant(QMetaType::fromType<double>())},
        {"int", QVariant(-7)},
        {"large integer", QVariant(std::numeric_limits<qint64>::min())},
        {"unsigned", QVariant(std::numeric_limits<quint64>::max())},
        {"double", QVariant(-1234.5678)},
        {"negative zero", QVariant(-0.0)},
        {"bool", QVariant(true)},
        {"date", QVariant(QDate(2026, 12, 14))},
        {"invalid date", QVariant(QDate())},
        {"time", QVariant(QTime(23, 59, 58, 999))},
        {"invalid time", QVariant(QTime())},
        {"UTC date and time", QVariant(QDateTime(QDate(1899, 12, 30), QTime(6, 0), Qt::UTC))},
        {"local date and time", QVariant(QDateTime(QDate(2026, 3, 29), QTime(3, 30), Qt::LocalTime))},
        {"text", QVariant(u"Σύριγγα 10ml"_s)},
        {"null text", QVariant(QString())},
        {"empty text", QVariant(QString(u""_s))},
        {"text cut at the front", QVariant(frontCut())},
        {"bytes", QVariant(QByteArray("\x00\x01memo", 6))},
        {"null bytes", QVariant(QByteArray())},
        {"raw bytes", QVariant(QByteArray::fromRawData("abc", 3))},
        {"float", QVariant(1.5f)},
        {"list", QVariant(QStringList{u"a"_s, u"b"_s})},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecordValue held(c.value);
        const QVariant back = held.toVariant();
        EXPECT_EQ(back.typeId(), c.value.typeId());
        EXPECT_EQ(held.typeId(), c.value.typeId());
        EXPECT_EQ(back.isNull(), c.value.isNull());
        EXPECT_EQ(held.isNull(), c.value.isNull());
        EXPECT_EQ(held.isValid(), c.value.isValid());
        EXPECT_TRUE(back == c.value);
        EXPECT_EQ(std::signbit(back.toDouble()), std::signbit(c.value.toDouble()));
        if (c.value.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(back.toDateTime().timeSpec(), c.value.toDateTime().timeSpec());
        }
        if (c.value.typeId() == QMetaType::QString) {
            EXPECT_EQ(back.toString().isNull(), c.value.toString().isNull());
            EXPECT_EQ(held.textView(), c.value.toString());
        }
        if (c.value.typeId() == QMetaType::QByteArray) {
            EXPECT_EQ(back.toByteArray().isNull(), c.value.toByteArray().isNull());
        }
        // Copies, moves and assignments keep the value.
        TRecordValue copy(held);
        TRecordValue moved(std::move(copy));
        TRecordValue assigned;
        assigned = moved;
        EXPECT_TRUE(assigned.toVariant() == c.value);
        EXPECT_TRUE(assigned == held);
        EXPECT_TRUE(copy.isNull());
    }
}

TEST(RecordValue, TextSharesItsBufferAndOutlivesTheString)
{
    TRecordValue kept;
    const QChar *buffer = nullptr;
    {
        QString text = u"Γάζες αποστειρωμένες"_s;
        text.detach();
        buffer = text.constData();
        kept = QVariant(text);
        EXPECT_EQ(kept.toVariant().toString().constData(), buffer);   // no copy was made
    }
    // The string is gone; the value still holds the buffer, and so do its copies.
    std::vector<TRecordValue> copies(3, kept);
    kept = TRecordValue();
    // A value taken from a QVariant that is done with takes its reference over.
    QVariant given = copies[0].toVariant();
    TRecordValue taken;
    taken = std::move(given);
    EXPECT_TRUE(given.toString().isNull());
    copies.push_back(taken);
    for (const TRecordValue &v : copies) {
        EXPECT_EQ(v.textView().data(), buffer);
        EXPECT_EQ(v.textView(), u"Γάζες αποστειρωμένες");
    }
    // Comparing goes by the text, as QVariant's comparison does.
    EXPECT_TRUE(copies[0] == TRecordValue(QVariant(u"Γάζες αποστειρωμένες"_s)));
    EXPECT_TRUE(TRecordValue(QVariant(QString())) == TRecordValue(QVariant(u""_s)));
    EXPECT_TRUE(TRecordValue(QVariant(1)) == TRecordValue(QVariant(qint64(1))));
    EXPECT_FALSE(copies[0] == TRecordValue());
}

// The packet readers make values without a QVariant; each must be the value the QVariant gives.
TEST(RecordValue, ValuesMadeDirectlyMatchTheirQVariant)
{
    const QByteArray bytes("\x00\x01memo", 6);
    const std::pair<TRecordValue, QVariant> cases[] = {
        {TRecordValue::fromLongLong(std::numeric_limits<qint64>::min()), QVariant(std::numeric_limits<qint64>::min())},
        {TRecordValue::fromDouble(-0.0), QVariant(-0.0)},
        {TRecordValue::fromBool(true), QVariant(true)},
        {TRecordValue::fromText(u"Σύριγγα"_s), QVariant(u"Σύριγγα"_s)},
        {TRecordValue::fromText(QString()), QVariant(QString())},
        {TRecordValue::fromText(frontCut()), QVariant(frontCut())},
        {TRecordValue::fromBytes(bytes), QVariant(bytes)},
        {TRecordValue::fromBytes(QByteArray()), QVariant(QByteArray())},
    };
    for (const auto &[made, expected] : cases) {
        SCOPED_TRACE(expected.toString().toStdString());
        const QVariant back = made.toVariant();
        EXPECT_EQ(back.typeId(), expected.typeId());
        EXPECT_EQ(back.isNull(), expected.isNull());
        EXPECT_TRUE(back == expected);
        EXPECT_EQ(std::signbit(back.toDouble()), std::signbit(expected.toDouble()));
        EXPECT_TRUE(made == TRecordValue(expected));
    }
    qint64 n = 0;
    EXPECT_TRUE(TRecordValue::fromLongLong(-42).integer(n));
    EXPECT_EQ(n, -42);
    EXPECT_TRUE(TRecordValue(QVariant(7)).integer(n));
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(TRecordValue::fromDouble(7).integer(n));
    EXPECT_FALSE(TRecordValue().integer(n));

    // A text given up by its string keeps the string's buffer.
    QString text = u"Γάζες"_s;
    text.detach();
    const QChar *buffer = text.constData();
    const TRecordValue taken = TRecordValue::fromText(std::move(text));
    EXPECT_EQ(taken.textView().data(), buffer);
}
