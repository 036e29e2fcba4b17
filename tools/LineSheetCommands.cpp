// export-lines and import-lines: the offer lines through a spreadsheet, headless, with the same
// code as the window's commands; the import's report is the window's preview.
#include "Commands.h"

#include "BriefData.h"
#include "ComRout.h"
#include "DataModules.h"
#include "Errors.h"
#include "LineSheets.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Asks nothing; the save's chooser is answered with the output folder, its messages kept.
class SheetUi : public TUiPort {
public:
    QString folder;
    QStringList messages;
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override
    {
        if (folder.isEmpty())
            return std::nullopt;
        QDir::setCurrent(folder);
        return TChooserAnswer{WithTrailingSeparator(std::exchange(folder, QString())), {}};
    }
    void ShowMessage(const QString &text) override { messages << text; }
    bool Confirm(const QString &) override { return true; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
    TAnswer Ask(const QString &, unsigned) override { return Yes; }
};

struct Modules {
    Modules() { CreateDataModules(); }
    ~Modules() { DestroyDataModules(); }
    Modules(const Modules &) = delete;
    Modules &operator=(const Modules &) = delete;
};

// A work folder, a medium or a tender package: the files are read as a work folder is reloaded, so
// a package keeps the office's line keys and every read of it gives the same keys.
void loadOffer(SheetUi &ui, const QString &source)
{
    const QString folder = QFileInfo(source).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        throw EFileError(QStringLiteral("Ο φάκελος «%1» δεν υπάρχει.").arg(source));
    if (!QDir::setCurrent(folder))
        throw EFileError(QStringLiteral("Ο φάκελος «%1» δεν ανοίγει.").arg(source));
    ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, WithTrailingSeparator(folder));
}

} // namespace

namespace tool {

int exportLinesCommand(const QStringList &args)
{
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--"))
        throw UsageError(QStringLiteral("χρειάζονται ο φάκελος πηγής και το αρχείο εξόδου"));
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != u"xlsx" && suffix != u"csv")
        throw UsageError(QStringLiteral("το αρχείο εξόδου πρέπει να τελειώνει σε .xlsx ή .csv"));
    Modules modules;
    SheetUi ui;
    loadOffer(ui, args[0]);
    const int count = ExportLines(*DmBrief, out);
    printOut((CountOf(count, u"γραμμή γράφτηκε"_s, u"γραμμές γράφτηκαν"_s) + u" στο "_s + out + u'\n').toUtf8());
    return kExitOk;
}

int importLinesCommand(const QStringList &args)
{
    QStringList positional;
    bool json = false, dryRun = false;
    for (const QString &a : args) {
        if (a == u"--json")
            json = true;
        else if (a == u"--dry-run")
            dryRun = true;
        else if (!a.startsWith(u"--") && positional.size() < 3)
            positional << a;
        else
            throw UsageError(QStringLiteral("απρόσμενο όρισμα «%1»").arg(a));
    }
    if (positional.size() != 3)
        throw UsageError(QStringLiteral("χρειάζονται και τα τρία: ΠΗΓΗ, ΑΡΧΕΙΟ και ΠΡΟΟΡΙΣΜΟΣ"));
    const QString file = QFileInfo(positional[1]).absoluteFilePath();
    const QString out = QFileInfo(positional[2]).absoluteFilePath();

    Modules modules;
    SheetUi ui;
    loadOffer(ui, positional[0]);
    const TLineImport plan = PlanLineImport(*DmBrief, *dmPromLookup, file);
    printOut(json ? plan.report.Json() : (plan.report.Text() + u'\n').toUtf8());
    if (!plan.report.problems.empty())
        return kExitFailure;
    if (dryRun)
        return kExitOk;

    ApplyLineImport(*DmBrief, plan);
    // The work-file save as save-work runs it: a chooser can only pick a folder that exists.
    const bool created = !QFileInfo::exists(out);
    QDir().mkpath(out);
    SetSavesFolders(DocumentsFolder() + QStringLiteral("/ORVEL/SAVES/"));
    ui.folder = out;
    bool saved = false;
    try {
        saved = SaveWorkFile(ui, *DmBrief, *dmPromLookup);
    } catch (const EDatabaseError &e) {
        ui.messages << e.message();
    }
    for (const QString &m : ui.messages)
        printError(m);
    if (!saved && created)
        QDir().rmdir(out);   // only when still empty
    return saved ? kExitOk : kExitFailure;
}

} // namespace tool
