// print: loads an offer headless and writes one of the offer reports to a PDF file, as the
// preview would show it.
#include "Commands.h"

#include "BriefData.h"
#include "DataModules.h"
#include "Errors.h"
#include "WorkFiles.h"
#include "ReportPainter.h"
#include "UiPort.h"
#include "reportp.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

namespace {

// The load asks nothing; what it would show in a message box goes to standard error.
class PrintUi : public TUiPort {
public:
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override { return std::nullopt; }
    void ShowMessage(const QString &text) override { tool::printError(text); }
    bool Confirm(const QString &) override { return false; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
};

// Text needs fonts, and fonts need a GUI application; without a display it runs offscreen.
std::unique_ptr<QGuiApplication> guiApplication()
{
    if (QGuiApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lyssor-tool";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Frees the data modules however the command ends.
struct ModulesGuard {
    ModulesGuard() { CreateDataModules(); }
    ~ModulesGuard() { DestroyDataModules(); }
    ModulesGuard(const ModulesGuard &) = delete;
    ModulesGuard &operator=(const ModulesGuard &) = delete;
};

} // namespace

namespace tool {

int printCommand(const QStringList &args)
{
    QString source, report, pdf;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--report" && i + 1 < args.size())
            report = args[++i];
        else if (args[i] == u"--pdf" && i + 1 < args.size())
            pdf = args[++i];
        else if (source.isEmpty() && !args[i].startsWith(u"--"))
            source = args[i];
        else
            throw UsageError(QStringLiteral("απρόσμενο όρισμα «%1»").arg(args[i]));
    }
    if (source.isEmpty() || report.isEmpty() || pdf.isEmpty())
        throw UsageError(QStringLiteral("χρειάζονται και τα τρία: η ΠΗΓΗ, το --report και το --pdf"));
    if (!TDtmreport::RoutineNames().contains(report))
        throw UsageError(QStringLiteral("άγνωστη εκτύπωση «%1»· μία από τις: %2")
                             .arg(report, TDtmreport::RoutineNames().join(u", ")));

    const auto app = guiApplication();
    const QString outFile = CallerPath(pdf);
    const QString folder = CallerPath(source);
    if (!QFileInfo(folder).isDir())
        throw EFileError(QStringLiteral("Ο φάκελος «%1» δεν υπάρχει.").arg(source));

    ModulesGuard modules;
    PrintUi ui;
    // As the chooser would leave it: the chosen folder is the current one.
    if (!QDir::setCurrent(folder))
        throw EFileError(QStringLiteral("Ο φάκελος «%1» δεν ανοίγει.").arg(source));
    ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, WithTrailingSeparator(folder));

    TDtmreport reports(DmBrief);
    reports.OnPreview = [&outFile](const TRptDocument &doc) { WriteReportPdf(doc, outFile); };
    reports.PrintByName(report);
    return kExitOk;
}

} // namespace tool
