// lyssor-tool: inspect and convert dataset files from the command line.
#include "Commands.h"

#include "Errors.h"

#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <span>

namespace tool {

namespace {
// Function-local static holding the folder that relative command-line paths resolve against. It
// stays empty until SetCallerFolder is called, and while it is empty CallerPath uses the current
// folder at the time of the call.
QString &callerFolder()
{
    static QString folder;
    return folder;
}
} // namespace

// main calls this once, before any command runs. A command that later changes the current folder
// then no longer moves where relative arguments point.
void SetCallerFolder(const QString &folder) { callerFolder() = folder; }

// Resolves a path argument against the caller's folder. For example, a folder of /home/a and a
// path of ../b/x.dat give /home/b/x.dat.
QString CallerPath(const QString &path)
{
    // An empty argument comes back empty rather than turning into the caller's folder itself.
    if (path.isEmpty())
        return path;
    // absoluteFilePath leaves an absolute path as it is and joins a relative one to the folder.
    // cleanPath then removes "." and ".." parts and repeated separators.
    return QDir::cleanPath(QDir(callerFolder().isEmpty() ? QDir::currentPath() : callerFolder()).absoluteFilePath(path));
}

void printOut(const QByteArray &utf8)
{
    // Writes the bytes unchanged to stdout, with no newline and no conversion. The caller supplies
    // UTF-8 text and any line ends.
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

void printError(const QString &message)
{
    QString line = message;
    // Line breaks become spaces, so each error stays on a single stderr line after the prefix.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    std::fprintf(stderr, "lyssor-tool: σφάλμα: %s\n", line.toUtf8().constData());
}

} // namespace tool

namespace {

// Each entry holds a name, usage text, one-line summary and handler. main matches the first
// argument exactly against the names, and printUsage lists the entries in this order. A new
// command needs only an entry here.
const tool::Command kCommands[] = {
    {"dump", "ΑΡΧΕΙΟ [--json]", "δείχνει τα πεδία και τις εγγραφές ενός αρχείου δεδομένων (συμπιεσμένο, δυαδικό ή XML)",
     tool::dumpCommand},
    {"convert", "ΑΠΟ ΣΕ --to binary|xml|container [--level 0|1|6|9] [--utf8]",
     "γράφει ένα αρχείο δεδομένων σε άλλη μορφή (συμπίεση επιπέδου 1 αν δεν δοθεί άλλο)", tool::convertCommand},
    {"make-demo-tender", "ΦΑΚΕΛΟΣ [--lines N] [--composite] [--priced ΤΙΜΗ]",
     "γράφει μια πλήρη δοκιμαστική προκήρυξη στον ΦΑΚΕΛΟ (20 γραμμές αν δεν δοθεί άλλο)· με --priced, μια αποθηκευμένη προσφορά της, με τον συμμετέχοντα συμπληρωμένο και κάθε γραμμή τιμολογημένη από την ΤΙΜΗ", tool::makeDemoTenderCommand},
    {"open-tender", "ΦΑΚΕΛΟΣ [--json]",
     "διαβάζει μια προκήρυξη όπως το πρόγραμμα, χωρίς παράθυρα, και δείχνει τι περιέχει", tool::openTenderCommand},
    {"open-work", "ΦΑΚΕΛΟΣ [--json]",
     "διαβάζει μια αποθηκευμένη προσφορά ή μια δισκέτα όπως το πρόγραμμα και δείχνει τι περιέχει", tool::openWorkCommand},
    {"save-work", "ΠΗΓΗ ΠΡΟΟΡΙΣΜΟΣ [--tender]",
     "διαβάζει την ΠΗΓΗ (με --tender ως προκήρυξη) και την αποθηκεύει ως προσφορά στον ΠΡΟΟΡΙΣΜΟ", tool::saveWorkCommand},
    {"make-media", "ΠΗΓΗ --economic ΦΑΚΕΛΟΣ --technical ΦΑΚΕΛΟΣ --saves ΦΑΚΕΛΟΣ [--replace] [--json]",
     "διαβάζει την αποθηκευμένη προσφορά ΠΗΓΗ και γράφει τις δύο δισκέτες, με τα αντίγραφά τους κάτω από το --saves· με --replace αντικαθιστά τα αρχεία φακέλων που ήδη περιέχουν προσφορά",
     tool::makeMediaCommand},
    {"check-medium", "ΦΑΚΕΛΟΣ [--technical ΦΑΚΕΛΟΣ] [--json]",
     "ελέγχει μια δισκέτα πριν σταλεί (με --technical: την οικονομική ΦΑΚΕΛΟΣ και την τεχνική της ως μία προσφορά)",
     tool::checkMediumCommand},
    {"import-catalogue", "ΚΕΙΜΕΝΟ ΑΡΧΕΙΟ_ΕΙΔΩΝ",
     "εισάγει ένα αρχείο κειμένου με στήλες χωρισμένες με TAB στο αρχείο ειδών (το δημιουργεί αν λείπει)",
     tool::importCatalogueCommand},
    {"print", "ΠΗΓΗ --report economic-a4|economic-11x9|technical-a4|technical-11x9|economic-components|technical-components --pdf ΕΞΟΔΟΣ.pdf",
     "διαβάζει μια προσφορά και γράφει μία από τις εκτυπώσεις της σε PDF, όπως τη δείχνει η προεπισκόπηση", tool::printCommand},
    {"export-lines", "ΠΗΓΗ ΕΞΟΔΟΣ",
     "γράφει τις γραμμές της προσφοράς της ΠΗΓΗΣ (αποθηκευμένη προσφορά, δισκέτα ή προκήρυξη) σε λογιστικό φύλλο ΕΞΟΔΟΣ (.xlsx ή .csv)",
     tool::exportLinesCommand},
    {"import-lines", "ΠΗΓΗ ΑΡΧΕΙΟ ΠΡΟΟΡΙΣΜΟΣ [--json] [--dry-run]",
     "διαβάζει τιμές από το ΑΡΧΕΙΟ (.xlsx, .ods ή .csv) στην προσφορά της ΠΗΓΗΣ και την αποθηκεύει στον ΠΡΟΟΡΙΣΜΟ· με οποιοδήποτε πρόβλημα δεν γράφεται τίποτα",
     tool::importLinesCommand},
};

// Output goes to stdout when help was asked for, and to stderr when it follows a usage mistake.
void printUsage(std::FILE *to)
{
    std::fprintf(to, "χρήση: lyssor-tool ΕΝΤΟΛΗ ΟΡΙΣΜΑΤΑ\n       lyssor-tool --version\n\nεντολές:\n");
    for (const auto &c : kCommands)
        std::fprintf(to, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

// Qt's own diagnostics (a missing runtime folder under a headless session, font fallbacks) are
// not the tool's output; only a fatal one is told before the process ends.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "lyssor-tool: %s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietQtMessages);
    // Relative paths of the command line mean the caller's folder, whatever a command makes
    // current later (a chooser's answer does, as in the window).
    tool::SetCallerFolder(QDir::currentPath());
    QStringList args;
    // subspan(1) skips the program name; each remaining argument is decoded from the local 8-bit
    // encoding.
    for (char *arg : std::span(argv, size_t(argc)).subspan(1))
        args << QString::fromLocal8Bit(arg);
    // With no command at all, the usage text goes to stderr with the usage exit code.
    if (args.isEmpty()) {
        printUsage(stderr);
        return tool::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == u"help" || name == u"--help" || name == u"-h") {
        printUsage(stdout);
        return tool::kExitOk;
    }
    if (name == u"--version") {
        std::printf("lyssor-tool %s\n", LYSSOR_VERSION_TEXT);
        return tool::kExitOk;
    }
    for (const auto &c : kCommands) {
        if (name != QLatin1String(c.name))
            continue;
        try {
            // The handler receives the arguments without the command name, and its return value
            // becomes the process exit code.
            return c.run(args);
        } catch (const tool::UsageError &e) {
            // A usage error repeats this command's usage line, so the message names only the
            // command that was run.
            std::fprintf(stderr, "lyssor-tool %s: %s\nχρήση: lyssor-tool %s %s\n", c.name, e.what(), c.name, c.usage);
            return tool::kExitUsage;
        } catch (const EDatabaseError &e) {
            // A database error reports its own message() text; any other std::exception falls
            // through to the handler below, which uses what().
            tool::printError(e.message());
            return tool::kExitFailure;
        } catch (const std::exception &e) {
            tool::printError(QString::fromLocal8Bit(e.what()));
            return tool::kExitFailure;
        }
    }
    // Reached only when no table entry has this name.
    std::fprintf(stderr, "lyssor-tool: άγνωστη εντολή «%s»\n", name.toUtf8().constData());
    printUsage(stderr);
    return tool::kExitUsage;
}
