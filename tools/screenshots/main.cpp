// Draws the main window's tabs, the folder chooser and the about box into PNG files, to look at
// the windows as drawn without a display: lyssor-screenshots FOLDER.
#include "Application.h"
#include "BriefData.h"
#include "DataModules.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "fAbout.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: lyssor-screenshots FOLDER\n", stderr);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads the supplier catalogue from the user's data folder: never the real one.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    TApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "lyssor-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }

    CreateDataModules();
    bool saved = true;
    {
        auto window = std::make_unique<TfrmProsforaSuppl>();
        // A few offer lines, so that the grid is seen with rows.
        TovClient *lines = DmBrief->cdsProsforesD;
        lines->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            lines->Append();
            lines->FieldByName(u"codeaa"_s)->SetAsInteger(i);
            lines->FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"ΠΡ-%1"_s.arg(i));
            lines->FieldByName(u"DESCEIDOSSUPPL"_s)->SetAsString(u"Γάντια νιτριλίου, μέγεθος %1"_s.arg(i));
            lines->FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(1.25 * i);
            lines->Post();
        }
        lines->First();
        window->setWindowState(Qt::WindowNoState);
        window->resize(1000, 640);
        window->show();
        for (int i = 0; i < window->PageControl1->count(); ++i) {
            window->PageControl1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            saved = window->grab().save(folder.filePath(u"main_tab%1.png"_s.arg(i))) && saved;
        }
        TfrmGetDir chooser(window.get());
        chooser.ShowPathBox();
        saved = chooser.grab().save(folder.filePath(u"chooser.png"_s)) && saved;
        TfrmAbout about(window.get());
        saved = about.grab().save(folder.filePath(u"about.png"_s)) && saved;
        window->FOfferSaved = true;
    }
    DestroyDataModules();
    if (!saved) {
        std::fputs("lyssor-screenshots: a picture could not be written\n", stderr);
        return 1;
    }
    return 0;
}
