#include "Application.h"
#include "AutoSave.h"
#include "DataModules.h"
#include "ProsforaSuppl.h"
#include "ReadDiag.h"
#include "AppUiPort.h"
#include "TermSignals.h"
#include "WorkFiles.h"
#include "VersionInfo.h"
#include "reportp.h"

#include <QSettings>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Answered before any window system is needed, so that it works from any terminal.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lyssor %s\n", FileVersionText().toUtf8().constData());
        return 0;
    }
    TApplication app(argc, argv);
    SupplierMode = 1;
    SetApplicationTitle(u"Πρόγραμμα προσφοράς προμηθευτή"_s);

    // The data modules live from here to the end of the program; the main window comes last.
    if (!RunGuarded([] { CreateDataModules(); }))
        return 1;
    TDtmreport reports;
    Dtmreport = &reports;
    int result = 0;
    {
        // The window's grids and pickers watch the modules' datasets: they go first.
        TfrmProsforaSuppl window;
        SetSavesFolders(DocumentsFolder() + u"/ORVEL/SAVES/"_s);
        CreateSavesFolders(window.UiPort());
        // The system ending the program ends it as the end of a desktop session does.
        TTerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TTerminationSignals::Terminate, &window, [&window] { window.EndSession(); });
        window.show();
        window.StartRecovery(AutosaveInterval(QSettings(u"Orvel"_s, u"Lyssor"_s)));
        result = app.exec();
    }
    Dtmreport = nullptr;
    DestroyDataModules();
    return result;
}
