#pragma once

// What the tool tests share: the command-line tool run as a process, and a priced demo offer that
// the workflow itself saved as a work folder for the tool to work on.

#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "ScriptedUi.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// One run of the tool: the exit code stays -1 when it did not finish normally.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the tool with args, in workingFolder when one is given, and waits up to two minutes.
inline ToolRun tool(const QStringList &args, const QString &workingFolder = {})
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(LYSSOR_TOOL_PATH), args);
    ToolRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A demo tender of six lines written to pkg in dir and read through the chooser, its participant
// named and its lines priced by price, then saved as the work folder work, with the saves tree in
// saves. The data modules are made for this and gone again afterwards.
inline void SaveDemoWork(const QTemporaryDir &dir, bool composite, const std::function<void(TDmBrief &)> &price)
{
    CreateDataModules();
    ScriptedUi ui;
    WriteDemoTender(dir.filePath(QStringLiteral("pkg")), 6, composite);
    ui.answerFolder(dir.filePath(QStringLiteral("pkg")));
    ASSERT_TRUE(ReadTenderPackage(ui, *DmBrief, *dmPromLookup));
    FillDemoParticipant(*DmBrief);
    price(*DmBrief);
    SetSavesFolders(dir.filePath(QStringLiteral("saves")));
    ui.answerFolder(dir.filePath(QStringLiteral("work")));
    ASSERT_TRUE(SaveWorkFile(ui, *DmBrief, *dmPromLookup));
    DestroyDataModules();
}
