#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// The subcommands of lyssor-tool. Each takes the arguments after its name and returns the exit
// status; to add one, write its function in its own file and list it in main.cpp.

namespace tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // a file could not be read or written
inline constexpr int kExitUsage = 2;

// Wrong arguments: main prints the message and the usage and exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct Command {
    const char *name;
    const char *usage;     // arguments, e.g. "FILE [--json]"
    const char *summary;
    int (*run)(const QStringList &args);
};

int dumpCommand(const QStringList &args);
int convertCommand(const QStringList &args);
int makeDemoTenderCommand(const QStringList &args);
int openTenderCommand(const QStringList &args);
int openWorkCommand(const QStringList &args);
int saveWorkCommand(const QStringList &args);
int makeMediaCommand(const QStringList &args);
int checkMediumCommand(const QStringList &args);

// What open-tender prints of the offer just read (with asJson the JSON document); open-work too.
QByteArray openedOfferReport(const QStringList &messages, bool composite, bool offerSaved, bool completed, bool asJson);
int importCatalogueCommand(const QStringList &args);
int printCommand(const QStringList &args);
int exportLinesCommand(const QStringList &args);
int importLinesCommand(const QStringList &args);

// The folder the tool was started in, and a command-line path resolved against it (an absolute
// path stays as it is). Commands resolve their paths with it before doing anything else.
void SetCallerFolder(const QString &folder);
QString CallerPath(const QString &path);

// Output helpers: UTF-8 to stdout, and one error line to stderr.
void printOut(const QByteArray &utf8);
void printError(const QString &message);

} // namespace tool
