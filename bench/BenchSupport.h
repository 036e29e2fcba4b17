#pragma once

// What the benchmarks share: a UI port that asks nobody anything, and a demo tender package
// written into a temporary folder that becomes the current one, as the chooser would make it.

#include "DemoTender.h"
#include "QuietUiPort.h"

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
