// Work-file and media commands: the same workflows as the window's, with the chooser answered from
// the command line and every question answered Yes.
#include "Commands.h"

#include "BriefData.h"
#include "CheckMedium.h"
#include "ComRout.h"
#include "DataModules.h"
#include "Errors.h"
#include "ErrorText.h"
#include "JsonOut.h"
#include "OfferMedia.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <deque>
#include <functional>

namespace {

// Answers the choosers in turn from the command line (an empty answer leaves a chooser at its
// start folder), answers every question Yes and keeps what the workflow would have shown.
class CommandLineUi : public TUiPort {
public:
    // Consumed front first, one per chooser; once empty, each further chooser returns no answer,
    // as if cancelled.
    std::deque<QString> answers;
    QStringList messages;
    bool offerSaved = true;
    bool composite = false;
    // File names written, by the number of choosers answered before them (0 to 4).
    std::array<QStringList, 5> written;

    // An empty answer keeps the request's start folder. Any other answer is made absolute against
    // the current folder, which an earlier chooser may have changed.
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &request) override
    {
        if (answers.empty())
            return std::nullopt;
        const QString given = answers.front();
        answers.pop_front();
        const QString folder = given.isEmpty() ? request.startFolder : QFileInfo(given).absoluteFilePath();
        QDir::setCurrent(folder);
        // Counts answered choosers but stops at 4, so a fifth or later chooser's files still land
        // in written[4].
        m_choosers = std::min<std::size_t>(m_choosers + 1, written.size() - 1);
        return TChooserAnswer{WithTrailingSeparator(folder), {}};
    }
    void ShowMessage(const QString &text) override { messages << text; }
    // Plain confirmations are always accepted; only ConfirmDestructive depends on --replace.
    bool Confirm(const QString &) override { return true; }
    // Replacing the files of a folder that holds an offer or a tender needs --replace.
    bool replace = true;
    // On refusal it records only the first line of the question plus a note on --replace, so the
    // reason appears among the messages.
    bool ConfirmDestructive(const QString &text) override
    {
        if (!replace)
            messages << text.section(u'\n', 0, 0) + QStringLiteral(" Χωρίς --replace τα αρχεία του δεν αντικαθίστανται.");
        return replace;
    }
    void Hourglass(int) override {}
    void SetOfferSaved(bool saved) override { offerSaved = saved; }
    void SetCompositeTender(bool value) override { composite = value; }
    // Every question gets Yes, whatever the buttons offered.
    TAnswer Ask(const QString &, unsigned) override { return Yes; }
    bool OfferSaved() const override { return offerSaved; }
    // Keeps just the file name, filed under the choosers answered so far. Files written before any
    // chooser go to written[0], which no command reports.
    void FileWritten(const QString &path) override { written[m_choosers] << QFileInfo(path).fileName(); }

    // Runs a step; its error becomes a message. True when it completed.
    bool run(const std::function<void()> &step)
    {
        try {
            step();
            return true;
        } catch (...) {
            if (const std::optional<QString> text = CurrentErrorText())
                messages << *text;
        }
        return false;
    }

private:
    std::size_t m_choosers = 0;
};

// Folder arguments and flags: positional folders in order, "--name VALUE" options, "--flag" flags.
// Every folder and option value is a path, resolved against the caller's folder at once.
struct Arguments {
    QStringList folders;
    QHash<QString, QString> options;
    QSet<QString> flags;

    // Names in optionNames must appear; names in optionalNames may be left out. Both take the next
    // argument as a path. For example, ({"a", "--technical", "b"}, {}, {"--json"}, 1,
    // {"--technical"}) gives folders [a] and options {--technical: b}, both resolved.
    Arguments(const QStringList &args, const QStringList &optionNames, const QStringList &flagNames, int folderCount,
              const QStringList &optionalNames = {})
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            // An option given twice keeps the later value. An option as the last argument, with no
            // value, is rejected below because it starts with "--".
            if ((optionNames.contains(a) || optionalNames.contains(a)) && i + 1 < args.size())
                options.insert(a, tool::CallerPath(args[++i]));
            else if (flagNames.contains(a))
                flags.insert(a);
            else if (!a.startsWith(u"--") && folders.size() < folderCount)
                folders << tool::CallerPath(a);
            else
                throw tool::UsageError(QStringLiteral("απρόσμενο όρισμα «%1»").arg(a));
        }
        if (folders.size() < folderCount)
            throw tool::UsageError(QStringLiteral("λείπει ένας φάκελος"));
        for (const QString &name : optionNames)
            if (!options.contains(name))
                throw tool::UsageError(QStringLiteral("λείπει το %1").arg(name));
    }
};

// Absolute path with a trailing separator, the form the workflows take for a folder.
QString absolute(const QString &folder) { return WithTrailingSeparator(QFileInfo(folder).absoluteFilePath()); }

// The data modules for one command.
struct Modules {
    Modules() { CreateDataModules(); }
    ~Modules() { DestroyDataModules(); }
    Modules(const Modules &) = delete;
    Modules &operator=(const Modules &) = delete;
};

void printMessagesToStderr(const QStringList &messages)
{
    for (const QString &m : messages)
        tool::printError(m);
}

void writeStrings(JsonWriter &json, const QStringList &values)
{
    json.beginArray();
    for (const QString &v : values)
        json.string(v);
    json.endArray();
}

} // namespace

namespace tool {

// Reloads the work folder in the given folder and reports it as openTenderCommand does, but
// returns normally, so the modules are destroyed.
int openWorkCommand(const QStringList &args)
{
    const Arguments a(args, {}, {QStringLiteral("--json")}, 1);
    Modules modules;
    CommandLineUi ui;
    const bool completed = ui.run([&] { ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, absolute(a.folders[0])); });
    printOut(openedOfferReport(ui.messages, ui.composite, ui.offerSaved, completed, a.flags.contains(QStringLiteral("--json"))));
    return completed ? kExitOk : kExitFailure;
}

// The first folder is the source: read as a tender package with --tender, otherwise as a work
// folder. The second folder is where the save is written.
int saveWorkCommand(const QStringList &args)
{
    const Arguments a(args, {}, {QStringLiteral("--tender")}, 2);
    Modules modules;
    CommandLineUi ui;
    const QString source = absolute(a.folders[0]);
    bool completed = ui.run([&] {
        if (a.flags.contains(QStringLiteral("--tender"))) {
            // Read by bare name from the current folder, as after the chooser.
            if (!QDir::setCurrent(source))
                throw EFileError(QStringLiteral("Δεν είναι δυνατό να ανοιχτεί ο φάκελος \"%1\"").arg(source));
            ReadTenderFolder(ui, *DmBrief, *dmPromLookup, source);
        } else {
            ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, source);
        }
    });
    if (completed) {
        // The saves folder is set only after a successful read, just before saving.
        SetSavesFolders(DocumentsFolder() + QStringLiteral("/ORVEL/SAVES/"));
        // The only answer is the destination folder; any further chooser during the save is left
        // unanswered.
        ui.answers = {a.folders[1]};
        completed = ui.run([&] {
            // A false return becomes an exception so that run turns it into a message and a
            // failure.
            if (!SaveWorkFile(ui, *DmBrief, *dmPromLookup))
                throw EDatabaseError(QStringLiteral("Η αποθήκευση ακυρώθηκε."));
        });
    }
    printMessagesToStderr(ui.messages);
    return completed ? kExitOk : kExitFailure;
}

// Needs --economic, --technical and --saves. --replace allows replacing files in folders that
// already hold an offer or a tender; --json switches the report to JSON.
int makeMediaCommand(const QStringList &args)
{
    const QString economic = QStringLiteral("--economic"), technical = QStringLiteral("--technical"),
                  saves = QStringLiteral("--saves");
    const Arguments a(args, {economic, technical, saves}, {QStringLiteral("--json"), QStringLiteral("--replace")}, 1);
    Modules modules;
    CommandLineUi ui;
    ui.replace = a.flags.contains(QStringLiteral("--replace"));
    bool completed = ui.run([&] { ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, absolute(a.folders[0])); });
    if (completed) {
        // A chooser only shows folders that exist; the command line may name new ones.
        for (const QString &medium : {a.options[economic], a.options[technical]})
            QDir().mkpath(medium);
        SetSavesFolders(absolute(a.options[saves]));
        CreateSavesFolders(ui);
        // Four answers in turn: the economic medium, the start folder for the economic archive,
        // the technical medium, then the start folder for the technical archive. Files written
        // after each land in written[1] to written[4].
        ui.answers = {a.options[economic], QString(), a.options[technical], QString()};
        completed = ui.run([&] {
            if (!WriteOfferMedia(ui, *DmBrief, *dmPromLookup))
                throw EDatabaseError(QStringLiteral("Οι δισκέτες δεν γράφτηκαν."));
        });
    }

    if (a.flags.contains(QStringLiteral("--json"))) {
        QByteArray out;
        JsonWriter json(out);
        json.beginObject();
        json.key(u"messages");
        writeStrings(json, ui.messages);
        json.key(u"offerSaved");
        json.boolean(ui.offerSaved);
        json.key(u"written");
        json.beginObject();
        // phases[i] pairs with written[i + 1], the files written after the (i+1)th chooser.
        const char16_t *const phases[] = {u"economic", u"archiveEconomic", u"technical", u"archiveTechnical"};
        for (std::size_t i = 0; i < std::size(phases); ++i) {
            json.key(phases[i]);
            writeStrings(json, ui.written[i + 1]);
        }
        json.endObject();
        json.endObject();
        json.newline();
        printOut(out);
    } else {
        printMessagesToStderr(ui.messages);
        QByteArray out;
        const char *const phases[] = {"economic medium", "economic archive", "technical medium", "technical archive"};
        for (std::size_t i = 0; i < std::size(phases); ++i)
            out += QByteArray(phases[i]) + ": " + QByteArray::number(ui.written[i + 1].size()) + " files\n";
        printOut(out);
    }
    return completed ? kExitOk : kExitFailure;
}

} // namespace tool

namespace {

// Unknown gives nullptr, which writeCheckJson writes as JSON null.
const char16_t *kindName(TMediumCheck::Kind kind)
{
    switch (kind) {
    case TMediumCheck::Kind::Economic: return u"economic";
    case TMediumCheck::Kind::Technical: return u"technical";
    case TMediumCheck::Kind::Unknown: break;
    }
    return nullptr;
}

void writeCheckJson(JsonWriter &json, const TMediumCheck &check)
{
    json.beginObject();
    json.key(u"kind");
    const char16_t *kind = kindName(check.kind);
    // A missing kind becomes null instead of a string.
    kind ? json.string(kind) : json.null();
    json.key(u"submittable");
    json.boolean(check.Submittable());
    json.key(u"files");
    json.beginArray();
    for (const auto &f : check.files) {
        json.breakBeforeNext();
        json.beginObject();
        json.key(u"name");
        json.string(f.name);
        json.key(u"records");
        // A file without a record count is missing and is written as null.
        f.records ? json.number(qint64(*f.records)) : json.null();
        json.key(u"required");
        json.boolean(f.required);
        json.endObject();
    }
    json.endArray();
    json.key(u"problems");
    writeStrings(json, check.problems);
    json.key(u"notes");
    writeStrings(json, check.notes);
    json.endObject();
}

// Each line starts with the given indent. The pair report passes two spaces so each check sits
// under its medium's heading.
QString checkText(const TMediumCheck &check, const QString &indent)
{
    const QString title = check.kind == TMediumCheck::Kind::Economic ? QStringLiteral("Οικονομική προσφορά (με τιμές)")
        : check.kind == TMediumCheck::Kind::Technical ? QStringLiteral("Τεχνική προσφορά (όλες οι τιμές 0)")
                                                      : QStringLiteral("Άγνωστο είδος δισκέτας");
    QString out = indent + title + u'\n';
    // A file shows its record count or, when the count is absent, the word for missing.
    for (const auto &f : check.files)
        out += indent + QStringLiteral("  ") + f.name + QStringLiteral(": ")
            + (f.records ? CountOf(*f.records, QStringLiteral("εγγραφή"), QStringLiteral("εγγραφές")) : QStringLiteral("λείπει"))
            + u'\n';
    for (const QString &p : check.problems)
        out += indent + QStringLiteral("Πρόβλημα: ") + p + u'\n';
    for (const QString &n : check.notes)
        out += indent + QStringLiteral("Σημείωση: ") + n + u'\n';
    return out;
}

// The pair flag only chooses the wording, about two media or about one.
QString verdict(bool submittable, bool pair)
{
    if (pair)
        return submittable ? QStringLiteral("Οι δύο δισκέτες μπορούν να υποβληθούν.\n")
                           : QStringLiteral("Οι δύο δισκέτες δεν μπορούν να υποβληθούν ως έχουν.\n");
    return submittable ? QStringLiteral("Η δισκέτα μπορεί να υποβληθεί.\n")
                       : QStringLiteral("Η δισκέτα δεν μπορεί να υποβληθεί ως έχει.\n");
}

} // namespace

namespace tool {

// With --technical, the positional folder is the economic medium and the two are checked as a
// pair; otherwise the folder is checked on its own. The exit status follows submittability.
int checkMediumCommand(const QStringList &args)
{
    const QString technical = QStringLiteral("--technical");
    const Arguments a(args, {}, {QStringLiteral("--json")}, 1, {technical});
    const bool asJson = a.flags.contains(QStringLiteral("--json"));
    QByteArray out;
    bool submittable = false;
    if (a.options.contains(technical)) {
        const TMediaPairCheck pair = CheckMediaPair(absolute(a.folders[0]), absolute(a.options[technical]));
        submittable = pair.Submittable();
        if (asJson) {
            JsonWriter json(out);
            json.beginObject();
            json.key(u"submittable");
            json.boolean(submittable);
            json.key(u"economic");
            writeCheckJson(json, pair.economic);
            json.key(u"technical");
            writeCheckJson(json, pair.technical);
            json.key(u"problems");
            writeStrings(json, pair.problems);
            json.endObject();
            json.newline();
        } else {
            QString text = QStringLiteral("Οικονομική δισκέτα: ") + a.folders[0] + u'\n' + checkText(pair.economic, QStringLiteral("  "))
                + QStringLiteral("Τεχνική δισκέτα: ") + a.options[technical] + u'\n' + checkText(pair.technical, QStringLiteral("  "));
            // The heading appears only when there are pair problems, followed by one line for
            // each.
            if (!pair.problems.isEmpty())
                text += QStringLiteral("Οι δύο δισκέτες δεν είναι η ίδια προσφορά:\n");
            for (const QString &p : pair.problems)
                text += QStringLiteral("  Πρόβλημα: ") + p + u'\n';
            out = (text + verdict(submittable, true)).toUtf8();
        }
    } else {
        const TMediumCheck check = CheckMedium(absolute(a.folders[0]));
        submittable = check.Submittable();
        if (asJson) {
            JsonWriter json(out);
            writeCheckJson(json, check);
            json.newline();
        } else {
            out = (checkText(check, QString()) + verdict(submittable, false)).toUtf8();
        }
    }
    printOut(out);
    return submittable ? kExitOk : kExitFailure;
}

} // namespace tool
