// lyssor-tool print run as a process on a work folder that the test saves with priced lines.
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "ScriptedUi.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the tool in the given environment, the system's by default, and returns -1 on a timeout or
// an abnormal exit; stderr and stdout are copied only into the buffers passed.
int runTool(const QStringList &args, QByteArray *err = nullptr, QByteArray *out = nullptr,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LYSSOR_TOOL_PATH), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (err)
        *err = process.readAllStandardError();
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitCode();
}

// A work folder of a 6-line composite offer: every line priced but the third.
QString pricedWorkFolder(const QTemporaryDir &dir)
{
    const QString package = dir.filePath(u"pkg"_s);
    const QString work = dir.filePath(u"work"_s);
    // A composite six-line package is written, then read through the scripted folder answer, as
    // the program's window would read it.
    WriteDemoTender(package, 6, true);
    CreateDataModules();
    ScriptedUi ui;
    ui.answerFolder(package);
    EXPECT_TRUE(ReadTenderPackage(ui, *DmBrief, *dmPromLookup));
    TovClient &lines = *DmBrief->cdsProsforesD;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const qint64 aa = lines.FieldByName(u"codeaa"_s)->AsInteger();
        lines.Edit();
        lines.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"ΠΡ-%1"_s.arg(aa));
        lines.FieldByName(u"EIDOS_PRICE"_s)->SetAsFloat(aa == 3 ? 0 : aa + 1000.25);
        lines.Post();
    }
    // The folder is made before WriteWorkFiles, which is given its path with a trailing separator.
    QDir().mkpath(work);
    WriteWorkFiles(ui, *DmBrief, *dmPromLookup, WithTrailingSeparator(work));
    DestroyDataModules();
    return work;
}

// PDF text through pdftotext writing to stdout ("-"); empty when pdftotext is not found, which
// lets the caller skip its text checks.
QString pdfText(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        return {};
    QProcess run;
    run.start(pdftotext, {pdf, u"-"_s});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Every report name prints to a PDF with exit 0 and a %PDF- header; when text can be read, ΠΡ-1
// appears, the unpriced ΠΡ-3 does not, and 1001 appears only in the economic reports.
TEST(PrintCommand, WritesEachReportOfAWorkFolderAsAPdfWithText)
{
    QTemporaryDir dir;
    const QString work = pricedWorkFolder(dir);
    const struct {
        const char *name;
        bool prices;
    } reports[] = {{"economic-a4", true},  {"economic-11x9", true},        {"technical-a4", false},
                   {"technical-11x9", false}, {"economic-components", true}, {"technical-components", false}};
    for (const auto &r : reports) {
        SCOPED_TRACE(r.name);
        const QString pdf = dir.filePath(QString::fromLatin1(r.name) + u".pdf"_s);
        QByteArray err;
        ASSERT_EQ(runTool({u"print"_s, work, u"--report"_s, QString::fromLatin1(r.name), u"--pdf"_s, pdf}, &err), 0)
            << err.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(5) == "%PDF-");
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            continue;   // no pdftotext here
        EXPECT_TRUE(text.contains(u"ΠΡ-1"_s));
        EXPECT_FALSE(text.contains(u"ΠΡ-3"_s));
        EXPECT_EQ(text.contains(u"1001"_s), r.prices);
    }
}

// Headless, without a desktop session's runtime folder, the tool writes its PDF and says nothing:
// no diagnostic of the libraries beneath it reaches its output.
TEST(PrintCommand, SaysNothingButItsOwnOutputWithoutASession)
{
    QTemporaryDir dir;
    const QString work = pricedWorkFolder(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables there is no runtime folder, no chosen platform and no display.
    for (const QString &name : {u"XDG_RUNTIME_DIR"_s, u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        env.remove(name);
    QByteArray err, out;
    const QString pdf = dir.filePath(u"quiet.pdf"_s);
    EXPECT_EQ(runTool({u"print"_s, work, u"--report"_s, u"economic-a4"_s, u"--pdf"_s, pdf}, &err, &out, env), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    // Compared as std::string so that any unwanted text shows in the failure message.
    EXPECT_EQ(err.toStdString(), "");
    EXPECT_EQ(out.toStdString(), "");
}

// An unknown report name and a missing --report are usage errors, exit 2; a missing work folder is
// exit 1 with a message on stderr, and no PDF is written in any case.
TEST(PrintCommand, WrongArgumentsAndMissingFolders)
{
    QTemporaryDir dir;
    EXPECT_EQ(runTool({u"print"_s, dir.path(), u"--report"_s, u"summary"_s, u"--pdf"_s, dir.filePath(u"x.pdf"_s)}), 2);
    EXPECT_EQ(runTool({u"print"_s, dir.path(), u"--pdf"_s, dir.filePath(u"x.pdf"_s)}), 2);
    QByteArray err;
    EXPECT_EQ(runTool({u"print"_s, dir.filePath(u"nowhere"_s), u"--report"_s, u"economic-a4"_s, u"--pdf"_s,
                       dir.filePath(u"x.pdf"_s)}, &err), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x.pdf"_s)));
}

} // namespace
