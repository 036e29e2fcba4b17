#include "Application.h"
#include "DataModules.h"
#include "ProsforaSuppl.h"
#include "ReadDiag.h"
#include "AppUiPort.h"
#include "WorkFiles.h"
#include "reportp.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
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
        window.show();
        AnnounceRecoveryCopy(window.UiPort());
        result = app.exec();
    }
    Dtmreport = nullptr;
    DestroyDataModules();
    return result;
}
