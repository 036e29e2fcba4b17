#pragma once

// What the benchmarks share: a UI port that asks nobody anything, and a demo tender package
// written into a temporary folder that becomes the current one, as the chooser would make it.

#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "QuietUiPort.h"
#include "ReadDiag.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using QuietUi = TQuietUiPort;

struct DemoPackage {
    QTemporaryDir dir;
    QString folder;
    DemoPackage(int lines, bool composite)
    {
        folder = dir.filePath(QStringLiteral("pkg")) + u'/';
        WriteDemoTender(folder, lines, composite);
        QDir::setCurrent(folder);
    }
};

// A composite demo tender of `lines` lines written to pkg/ in dir (the current folder from then
// on) and read into new data modules, with the saves tree in saves/; its participant is named and
// three lines in four priced. Returns the package folder.
inline QString ReadPricedDemoOffer(TUiPort &ui, const QTemporaryDir &dir, int lines)
{
    const QString package = dir.filePath(QStringLiteral("pkg")) + u'/';
    WriteDemoTender(package, lines, true);
    QDir::setCurrent(package);
    CreateDataModules();
    SetSavesFolders(dir.filePath(QStringLiteral("saves")));
    CreateSavesFolders(ui);
    ReadTenderFolder(ui, *DmBrief, *dmPromLookup, package);
    FillDemoParticipant(*DmBrief);
    for (int i = 0; i < DmBrief->cdsProsforesD->RecordCount(); ++i)
        if (i % 4 != 3)
            PriceDemoLine(*DmBrief, i, 1.5 + i % 7);
    return package;
}

// Widgets and fonts need an application object; one for the whole run, offscreen unless told.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lyssor-bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}
