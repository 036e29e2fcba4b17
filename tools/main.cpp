// lyssor-tool: inspect and convert dataset files from the command line.
#include "Commands.h"

#include "Errors.h"

#include <cstdio>
#include <span>

namespace tool {

void printOut(const QByteArray &utf8)
{
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

void printError(const QString &message)
{
    QString line = message;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    std::fprintf(stderr, "lyssor-tool: error: %s\n", line.toUtf8().constData());
}

} // namespace tool

namespace {

const tool::Command kCommands[] = {
    {"dump", "FILE [--json]", "print the fields and rows of a dataset file (container, binary or XML)", tool::dumpCommand},
    {"convert", "IN OUT --to binary|xml|container [--level 0|1|6|9] [--utf8]",
     "write a dataset file in another form (container level defaults to 1)", tool::convertCommand},
    {"make-demo-tender", "OUT [--lines N] [--composite]",
     "write a complete demo tender package into the folder OUT (20 lines unless told)", tool::makeDemoTenderCommand},
    {"open-tender", "DIR [--json]",
     "read a tender package as the program does, without windows, and print what it holds", tool::openTenderCommand},
    {"open-work", "DIR [--json]", "reload a work folder or a medium as the program does, and print what it holds",
     tool::openWorkCommand},
    {"save-work", "SRC OUT [--tender]",
     "reload SRC (with --tender, read it as a tender package), then save it as a work folder into OUT", tool::saveWorkCommand},
    {"make-media", "SRC --economic DIR --technical DIR --saves DIR [--json]",
     "reload the work folder SRC and write both offer media, with their archives under --saves", tool::makeMediaCommand},
    {"check-medium", "DIR [--json]", "check a medium before it is sent: files, records, kind and problems",
     tool::checkMediumCommand},
    {"import-catalogue", "TSV CATALOGUE",
     "import a tab-separated file into the supplier catalogue file CATALOGUE (created when missing)",
     tool::importCatalogueCommand},
    {"print", "SRC --report economic-a4|economic-11x9|technical-a4|technical-11x9|economic-components|technical-components --pdf OUT.pdf",
     "load an offer and write one of its reports to a PDF file, as the preview shows it", tool::printCommand},
    {"export-lines", "SRC OUT", "write the offer lines of SRC (work folder, medium or tender package) to OUT (.xlsx or .csv)",
     tool::exportLinesCommand},
    {"import-lines", "SRC FILE OUT [--json] [--dry-run]",
     "read prices from FILE (.xlsx, .ods or .csv) into the offer of SRC and save it as a work folder OUT; any problem: nothing is written",
     tool::importLinesCommand},
};

void printUsage(std::FILE *to)
{
    std::fprintf(to, "usage: lyssor-tool COMMAND ARGS\n\ncommands:\n");
    for (const auto &c : kCommands)
        std::fprintf(to, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (char *arg : std::span(argv, size_t(argc)).subspan(1))
        args << QString::fromLocal8Bit(arg);
    if (args.isEmpty()) {
        printUsage(stderr);
        return tool::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == u"help" || name == u"--help" || name == u"-h") {
        printUsage(stdout);
        return tool::kExitOk;
    }
    for (const auto &c : kCommands) {
        if (name != QLatin1String(c.name))
            continue;
        try {
            return c.run(args);
        } catch (const tool::UsageError &e) {
            std::fprintf(stderr, "lyssor-tool %s: %s\nusage: lyssor-tool %s %s\n", c.name, e.what(), c.name, c.usage);
            return tool::kExitUsage;
        } catch (const EDatabaseError &e) {
            tool::printError(e.message());
            return tool::kExitFailure;
        } catch (const std::exception &e) {
            tool::printError(QString::fromLocal8Bit(e.what()));
            return tool::kExitFailure;
        }
    }
    std::fprintf(stderr, "lyssor-tool: unknown command '%s'\n", name.toLocal8Bit().constData());
    printUsage(stderr);
    return tool::kExitUsage;
}
