// The dataset's own file methods: what a save writes and what a load leaves behind.
#include "BinaryPacket.h"
#include "DataFiles.h"
#include "ovClientU.h"

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using enum TFieldType;

std::unique_ptr<TovClient> makeNotes()
{
    auto ds = std::make_unique<TovClient>(QStringLiteral("cdsNotes"));
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("TITLE"), ftString, 40);
    ds->AddField(QStringLiteral("BODY"), ftMemo);
    ds->AddField(QStringLiteral("WHEN"), ftDateTime);
    ds->AddField(QStringLiteral("AMOUNT"), ftCurrency);
    return ds;
}

void add(TovClient &ds, int id, const QVariant &title, const QVariant &body)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("TITLE"))->SetAsVariant(title);
    ds.FieldByName(QStringLiteral("BODY"))->SetAsVariant(body);
    ds.FieldByName(QStringLiteral("WHEN"))->SetAsDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15, 250), Qt::UTC));
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(id * 1.25);
    ds.Post();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ClientFiles, SaveAndLoadKeepEveryRecordNullsAndLongMemos)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cdsNotes"));
    auto ds = makeNotes();
    ds->CreateDataSet();
    const QString longMemo = QStringLiteral("Τεχνικές προδιαγραφές. ").repeated(5000);
    add(*ds, 1, QStringLiteral("Πρώτο"), longMemo);
    add(*ds, 2, QVariant(), QVariant());
    add(*ds, 3, QString(), QStringLiteral("γ"));
    // A filter does not limit the file, and the record being edited is posted by the save.
    ds->SetFilter(QStringLiteral("ID = 1"));
    ds->SetFiltered(true);
    ds->Edit();
    ds->FieldByName(QStringLiteral("TITLE"))->SetAsString(QStringLiteral("Διορθωμένο"));
    ds->SaveDataFile(path, clFastest);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);

    const QByteArray bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 25);
    EXPECT_TRUE(bytes.startsWith("Orvel Compressed Data\x78\x01"));
    QByteArray packet;
    DecompressPacket(bytes.mid(21), packet);
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4);
    EXPECT_EQ(length, static_cast<quint32>(packet.size()));

    auto back = makeNotes();
    back->LoadDataFile(path);
    ASSERT_EQ(back->RecordCount(), 3);
    back->First();
    EXPECT_EQ(back->FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("Διορθωμένο"));
    EXPECT_EQ(back->FieldByName(QStringLiteral("BODY"))->AsString(), longMemo);
    EXPECT_EQ(back->FieldByName(QStringLiteral("WHEN"))->AsDateTime(),
              QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15, 250), Qt::UTC));
    back->Next();
    EXPECT_TRUE(back->FieldByName(QStringLiteral("TITLE"))->IsNull());
    EXPECT_TRUE(back->FieldByName(QStringLiteral("BODY"))->IsNull());
    back->Next();
    EXPECT_FALSE(back->FieldByName(QStringLiteral("TITLE"))->IsNull());
    EXPECT_EQ(back->FieldByName(QStringLiteral("TITLE"))->AsString(), QString());
    // The pending changes travel with the file.
    EXPECT_EQ(back->ChangeCount(), ds->ChangeCount());
    EXPECT_EQ(writeBinaryPacket(back->Data()), writeBinaryPacket(ds->Data()));
}

// Without a pending change log the save encodes the records where they are and compresses them
// as they are encoded; with one it takes the packet. Either way the file holds exactly the bytes
// of the dataset's packet, at every compression level.
TEST(ClientFiles, SaveWritesExactlyTheBytesOfThePacket)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cdsNotes"));
    // The file as saved, and the same without earlier versions, against their packets.
    const auto sameBytes = [&](TovClient &ds) {
        for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
            ds.SaveDataFile(path, level);
            if (fileBytes(path) != containerBytes(ds.Data(), level)
                || ds.CurrentFileBytes(level) != containerBytes(withoutEarlierVersions(ds.Data()), level))
                return false;
        }
        return true;
    };
    // Large enough for the encoding to reach the compressor in many pieces.
    auto ds = makeNotes();
    ds->CreateDataSet();
    for (int id = 1; id <= 2000; ++id)
        add(*ds, id, id % 3 ? QVariant(QStringLiteral("Είδος %1").arg(id)) : QVariant(),
            id % 7 ? QVariant() : QVariant(QStringLiteral("σημείωση ").repeated(id)));
    EXPECT_GT(ds->ChangeCount(), 0);
    EXPECT_TRUE(sameBytes(*ds));
    // Every kind of change pending: edits (a memo left as it was and fields never given a value
    // are marked, not repeated), deletes, a record edited twice, inserts among the others, and a
    // change taken back.
    for (int recNo = 1; recNo <= ds->RecordCount(); recNo += 5) {
        if (recNo % 7 == 1) {
            ds->SetRecNo(recNo);
            ds->Insert();
            ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(5000 + recNo);
            ds->FieldByName(QStringLiteral("BODY"))->SetAsString(QStringLiteral("νέο"));
            ds->Post();
            continue;
        }
        ds->SetRecNo(recNo);
        if (recNo % 3 == 0) {
            ds->Delete();
            continue;
        }
        for (int twice = 0; twice < (recNo % 4 ? 1 : 2); ++twice) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("TITLE"))->SetAsString(QStringLiteral("Αλλαγή %1/%2").arg(recNo).arg(twice));
            ds->Post();
        }
    }
    ASSERT_TRUE(ds->UndoLastChange(true));
    EXPECT_TRUE(sameBytes(*ds));
    // The marks come back from a file with its change log, and go out again the same.
    TovClient pending;
    pending.LoadDataFile(path);
    ASSERT_GT(pending.ChangeCount(), 0);
    EXPECT_TRUE(sameBytes(pending));
    ds->MergeChangeLog();
    EXPECT_TRUE(sameBytes(*ds));
    // Edited and merged again: the records in natural order, whatever the index.
    ds->SetIndexFieldNames(QStringLiteral("TITLE"));
    ds->First();
    ds->Delete();
    ds->Last();
    ds->Insert();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(999);
    ds->Post();
    for (int recNo : {20, 40, 40}) {   // records from before the merge, their memos kept
        ds->SetRecNo(recNo);
        ds->Edit();
        ds->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(recNo);
        ds->Post();
    }
    EXPECT_TRUE(sameBytes(*ds));
    ds->MergeChangeLog();
    EXPECT_TRUE(sameBytes(*ds));

    // Fields and dataset properties from a file, no persistent fields.
    TovClient loaded;
    loaded.LoadDataFile(path);
    loaded.MergeChangeLog();
    EXPECT_TRUE(sameBytes(loaded));
    TovClient empty;
    empty.SetData(packet::DataPacket{loaded.Data().fields, {}, {}});
    EXPECT_TRUE(sameBytes(empty));
}

TEST(ClientFiles, PlainPacketsInBothFormsLoadThroughTheFallback)
{
    QTemporaryDir dir;
    auto ds = makeNotes();
    ds->CreateDataSet();
    add(*ds, 7, QStringLiteral("Ωμέγα"), QStringLiteral("κείμενο"));
    ds->MergeChangeLog();
    for (auto format : {TovClient::TDataPacketFormat::dfBinary, TovClient::TDataPacketFormat::dfXML,
                        TovClient::TDataPacketFormat::dfXMLUTF8}) {
        const QString path = dir.filePath(QStringLiteral("plain%1").arg(int(format)));
        ds->SaveToFile(path, format);
        TovClient loose;
        loose.LoadDataFile(path);
        EXPECT_EQ(loose.FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("Ωμέγα")) << int(format);
        EXPECT_EQ(loose.FieldByName(QStringLiteral("TITLE"))->Size(), 40);
    }
}

TEST(ClientFiles, FailedLoadsLeaveTheDatasetAsItWas)
{
    QTemporaryDir dir;
    auto ds = makeNotes();
    ds->CreateDataSet();
    add(*ds, 1, QStringLiteral("a"), QVariant());
    const QString good = dir.filePath(QStringLiteral("good"));
    ds->SaveDataFile(good, clFastest);

    const QByteArray goodBytes = fileBytes(good);
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"short", QByteArray("Orvel Compressed")},
        {"truncated container", goodBytes.left(goodBytes.size() - 9)},
        {"not a packet", QByteArray("just some text that is long enough")},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EXPECT_THROW(ds->LoadDataFile(path), EDatabaseError) << c.name;
        ASSERT_TRUE(ds->Active()) << c.name;
        EXPECT_EQ(ds->RecordCount(), 1) << c.name;
    }

    // A file without one of the persistent fields fails and leaves the dataset closed.
    TovClient other(QStringLiteral("other"));
    other.AddField(QStringLiteral("ID"), ftInteger);
    other.CreateDataSet();
    other.SaveDataFile(dir.filePath(QStringLiteral("narrow")), clFastest);
    EXPECT_THROW(ds->LoadDataFile(dir.filePath(QStringLiteral("narrow"))), EDatabaseError);
    EXPECT_FALSE(ds->Active());
}

TEST(ClientFiles, AFailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cdsNotes"));
    auto ds = makeNotes();
    ds->CreateDataSet();
    add(*ds, 1, QStringLiteral("a"), QVariant());
    ds->SaveDataFile(path, clFastest);
    const QByteArray before = fileBytes(path);

    // A closed dataset has no packet; a character code page 1253 cannot hold is refused.
    TovClient closed(QStringLiteral("closed"));
    EXPECT_THROW(closed.SaveDataFile(path, clFastest), EDatabaseError);
    add(*ds, 2, QStringLiteral("漢字"), QVariant());
    EXPECT_THROW(ds->SaveDataFile(path, clFastest), EDatabaseError);
    EXPECT_EQ(fileBytes(path), before);
}

} // namespace
