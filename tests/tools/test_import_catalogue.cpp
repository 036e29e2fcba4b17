// lyssor-tool import-catalogue run as a process: the import's rules in the system's number format,
// a catalogue created or added to, and nothing written on an error.
#include "BriefData.h"
#include "Cp1253.h"
#include "DataModules.h"
#include "SupplCatalogue.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

class ImportCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalogueFile = dir.filePath(u"cdsSupplData"_s);
    }
    void TearDown() override { DestroyDataModules(); }

    ToolRun run(const QString &textFile, const QString &locale = u"el_GR.UTF-8"_s)
    {
        QProcess process;
        start(process, textFile, locale);
        return finish(process);
    }
    void start(QProcess &process, const QString &textFile, const QString &locale = u"el_GR.UTF-8"_s)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"LC_NUMERIC"_s);
        env.insert(u"LC_ALL"_s, locale);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LYSSOR_TOOL_PATH), {u"import-catalogue"_s, textFile, catalogueFile});
    }
    static ToolRun finish(QProcess &process)
    {
        ToolRun r;
        if (!process.waitForFinished(60000))
            return r;
        r.exitCode = process.exitCode();
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QByteArray catalogueBytes()
    {
        QFile f(catalogueFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Code and price of every record, in the order the program shows them after its start.
    QStringList records()
    {
        CreateDataModules();
        TovClient &c = *DmBrief->cdsSupplData;
        LoadSupplData(c, {catalogueFile, {}});
        QStringList list;
        for (c.First(); !c.Eof(); c.Next())
            list << c.FieldByName(u"CodeEidosSuppl"_s)->AsString() + u' '
                    + QString::number(c.FieldByName(u"Price"_s)->AsFloat());
        return list;
    }

    QTemporaryDir dir;
    QString catalogueFile;
};

TEST_F(ImportCatalogue, CreatesTheCatalogueThenAddsToIt)
{
    const QString text = write(u"items.txt"_s, encodeCp1253(u"Α1\tΓάντια\t3,456\t1\tκιβ.\r\nΑ2\tΣύριγγα\t-3,456\r\n"_s));
    ToolRun r = run(text);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Εισήχθησαν 2 εγγραφές.\n"_s);
    EXPECT_EQ(records(), (QStringList{u"Α1 3.46"_s, u"Α2 -3.46"_s}));

    r = run(text);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(records().size(), 4);
}

TEST_F(ImportCatalogue, TheNumberFormatComesFromTheEnvironment)
{
    const QString text = write(u"items.txt"_s, "P\tx\t3.456\nC\tx\t3,456\n");
    const ToolRun r = run(text, u"C"_s);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(records(), (QStringList{u"P 3.46"_s, u"C 0"_s}));
}

TEST_F(ImportCatalogue, AnErrorWritesNothing)
{
    const QString text = write(u"items.txt"_s, "A\tx\n");
    ASSERT_EQ(run(text).exitCode, 0);
    const QByteArray before = catalogueBytes();

    ToolRun r = run(dir.filePath(u"missing.txt"_s));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"missing.txt"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(catalogueBytes(), before);

    // A catalogue file that does not read is not replaced by the import alone.
    write(u"cdsSupplData"_s, "not a dataset");
    r = run(text);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(catalogueBytes(), QByteArray("not a dataset"));
}

// The catalogue has one owner at a time. Held by another (a program window), the tool waits a few
// seconds: an owner that lets go in time gets the import in, one that keeps it gets a refusal
// in Greek, and its catalogue file stays exactly as it was.
TEST_F(ImportCatalogue, WaitsForTheOtherOwnerThenRefuses)
{
    const QString text = write(u"items.txt"_s, "A\tx\t1\n");
    ASSERT_EQ(run(text).exitCode, 0);
    const QByteArray before = catalogueBytes();

    TSupplDataOwner window(catalogueFile);
    ASSERT_TRUE(window.Acquire());
    ToolRun r = run(text);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"Το αρχείο ειδών"_s) && r.err.contains(u"δεν ελευθερώθηκε"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(catalogueBytes(), before);

    // Let go while the tool waits: the import goes in.
    QProcess process;
    start(process, text);
    ASSERT_TRUE(process.waitForStarted());
    QThread::msleep(1000);
    window.Release();
    r = finish(process);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(records().size(), 2);
}

} // namespace
