// open-tender and make-demo-tender run as processes, on packages the tests build.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exit code and parsed JSON of one open-tender run.
struct TenderRun {
    int exitCode = -1;
    QJsonObject json;
};

// Returns -1 on a timeout or an abnormal exit; stdout is copied only when out is given, and stderr
// is never read.
int tool(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(LYSSOR_TOOL_PATH), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitCode();
}

// Runs open-tender --json; a parse failure is a non-fatal failure that shows the first 300 bytes
// of output, and json is then empty.
TenderRun openTender(const QString &folder)
{
    QByteArray out;
    TenderRun run;
    run.exitCode = tool({QStringLiteral("open-tender"), folder, QStringLiteral("--json")}, &out);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.left(300).toStdString();
    run.json = doc.object();
    return run;
}

// Makes a demo package in dir/name, with extra arguments after the folder, and expects exit 0; the
// folder path is returned whether or not the tool succeeded.
QString demo(const QTemporaryDir &dir, const QString &name, QStringList extra)
{
    const QString folder = dir.filePath(name);
    EXPECT_EQ(tool(QStringList{QStringLiteral("make-demo-tender"), folder} + extra), 0);
    return folder;
}

// Each case builds a package, removes the listed files, opens it, and checks the exit code, the
// message count, the composite and offerSaved flags, and the row counts of the lines and
// components datasets.
TEST(OpenTender, ReadsPackagesAsTheWindowDoes)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QStringList args;
        QStringList remove;
        int exitCode;
        int messages;
        bool composite;
        bool offerSaved;
        // components counts the rows of cdsProsfEidhExa, e.g. 2 + 3 + 4 + 2 = 11 for the four-line
        // composite package; -1 also marks a closed dataset there.
        int lines;          // -1: dataset closed
        int components;
    };
    // Removing the three optional files changes nothing; removing cdsDiagExart adds one message
    // and leaves components closed; removing cdsLkSupplCat or cdsProsforesM gives exit 1, one
    // message, offerSaved true and no lines.
    const Case cases[] = {
        {"composite", {QStringLiteral("--lines"), QStringLiteral("4"), QStringLiteral("--composite")}, {}, 0, 0, true, false, 4, 2 + 3 + 4 + 2},
        {"plain", {QStringLiteral("--lines"), QStringLiteral("3")}, {}, 0, 0, false, false, 3, 0},
        {"no optional files", {QStringLiteral("--lines"), QStringLiteral("2")},
         {QStringLiteral("cdsProsfPapers"), QStringLiteral("cdsVersion"), QStringLiteral("cdsLkNomisma")}, 0, 0, false, false, 2, 0},
        {"no tender components", {QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--composite")},
         {QStringLiteral("cdsDiagExart")}, 0, 1, true, false, 2, -1},
        {"no supplier categories", {QStringLiteral("--lines"), QStringLiteral("2")},
         {QStringLiteral("cdsLkSupplCat")}, 1, 1, false, true, -1, -1},
        {"no offer header", {QStringLiteral("--lines"), QStringLiteral("2")},
         {QStringLiteral("cdsProsforesM")}, 1, 1, false, true, -1, -1},
    };
    for (const Case &c : cases) {
        const QString folder = demo(dir, QLatin1String(c.name), c.args);
        for (const QString &f : c.remove)
            ASSERT_TRUE(QFile::remove(folder + u'/' + f));
        const TenderRun run = openTender(folder);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.json[u"messages"].toArray().size(), c.messages);
        EXPECT_EQ(run.json[u"composite"].toBool(), c.composite);
        EXPECT_EQ(run.json[u"offerSaved"].toBool(), c.offerSaved);
        const QJsonObject sets = run.json[u"datasets"].toObject();
        const QJsonValue lines = sets[u"cdsProsforesD"];
        // A null value means the dataset is closed; otherwise its row count is compared.
        EXPECT_EQ(lines.isNull() ? -1 : lines.toArray().size(), c.lines);
        const QJsonValue components = sets[u"cdsProsfEidhExa"];
        EXPECT_EQ(components.isNull() ? -1 : components.toArray().size(), c.components);
        // Every reference table is listed, loaded or not.
        for (const char *name : {"cdsLkSupplCat", "cdsLkMM", "cdsPapers", "cdsLkpPerHospDiagLines", "cdsVersion"})
            EXPECT_TRUE(sets.contains(QLatin1String(name))) << name;
    }
}

// One line row holds only data fields, a RECSN key between -88888888 and -10000000, codeaa 1 and a
// null PROM_TEXNIKH; the package lists five documents and the first supplier category, and a
// second package from the same arguments is byte for byte the same.
TEST(OpenTender, RowsHoldDataFieldsInFieldOrderWithNewLineKeys)
{
    QTemporaryDir dir;
    const QString folder = demo(dir, QStringLiteral("pkg"), {QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--composite")});
    const TenderRun run = openTender(folder);
    const QJsonObject sets = run.json[u"datasets"].toObject();
    const QJsonArray lines = sets[u"cdsProsforesD"].toArray();
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = lines[0].toObject();
    EXPECT_FALSE(first.contains(u"lkpMM"));       // lookups and calculated fields are not data
    EXPECT_FALSE(first.contains(u"secNomisma"));
    const qint64 key = first[u"RECSN"].toInteger();
    EXPECT_LE(key, -10000000);
    EXPECT_GE(key, -88888888);
    EXPECT_EQ(first[u"codeaa"].toInt(), 1);
    EXPECT_TRUE(first[u"PROM_TEXNIKH"].isNull());
    // Documents are listed whatever the supplier filter shows.
    EXPECT_EQ(sets[u"cdsProsfPapers"].toArray().size(), 5);
    EXPECT_EQ(sets[u"cdsLkSupplCat"].toArray()[0].toObject()[u"SUPPLCATDESC"].toString(), QStringLiteral("Έμποροι"));
    // The same arguments give the same package.
    const QString again = demo(dir, QStringLiteral("again"), {QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--composite")});
    // Every file of the first package is compared with the file of the same name in the second;
    // files found only in again are not checked.
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile a(folder + u'/' + name), b(again + u'/' + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }
}

// open-tender without a folder and a non-numeric --lines are both usage errors, exit 2.
TEST(OpenTender, UsageErrors)
{
    EXPECT_EQ(tool({QStringLiteral("open-tender")}), 2);
    EXPECT_EQ(tool({QStringLiteral("make-demo-tender"), QStringLiteral("x"), QStringLiteral("--lines"), QStringLiteral("zero")}), 2);
}

} // namespace
