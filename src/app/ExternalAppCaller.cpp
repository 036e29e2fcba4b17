#include "ExternalAppCaller.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

const QString SystemInfoToolPath = u"/usr/bin/hardinfo"_s;

TThreadRun *ThreadRun = nullptr;

void TThreadRun::run()
{
    // A fixed path, no shell and no arguments; a missing tool is no error.
    const QFileInfo tool(SystemInfoToolPath);
    if (tool.isFile() && tool.isExecutable())
        QProcess::startDetached(SystemInfoToolPath, {});
}

void StartSystemInfo()
{
    ThreadRun = new TThreadRun;
    ThreadRun->start();
}
