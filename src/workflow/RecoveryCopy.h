#pragma once

// The recovery copy: the offer in memory, as its records were last posted, kept under
// "…/ORVEL/SAVES/Ανάκτηση/" in one folder per running instance of the program, so that a crash, a
// power cut or a killed program costs little typing. A copy has the files of a work folder (it
// reloads as one) and a small description that the start-up question shows. Its packets are taken
// on the interface thread; the files may be written on any thread.

#include "DataPacket.h"
#include "ovClientU.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

class QLockFile;
class TDmBrief;
class TdmPromLookup;
class TUiPort;

// What the start-up question tells of a copy, and what tells two offers apart.
struct TRecoveryInfo {
    QString instance;      // the instance that wrote it: the name of its folder
    QDateTime taken;       // when its packets were taken (naive local time)
    qint64 takenMs = 0;    // the same moment for ordering (milliseconds since the epoch)
    QString tender;        // the tender's title, or its key when the title is unknown
    QString participant;   // the first participant's name
    QString offerKey;      // tender key, offer key and first participant's tax number
    int lines = 0;         // offer lines
};

// The packets of one copy. Nobody changes them once taken, so another thread may write them.
struct TRecoverySnapshot {
    struct File {
        QString name;
        std::shared_ptr<const TPostedData> data;   // its packet is built where the file is written
        bool plainBinary = false;   // the version record is a plain packet, as in a work file
    };
    std::vector<File> files;
    QStringList ownedNames;   // every dataset file a copy may hold: the ones it no longer writes go
    TRecoveryInfo info;       // tender, participant and lines are read from the packets when written
};

// The posted data of datasets that did not change since the last copy are taken again from here:
// the tender's tables and components stay as they were read while the lines are typed, and of the
// lines only the versions posted since are copied.
class TPacketCache {
public:
    std::shared_ptr<const TPostedData> dataOf(const TovClient &dataSet);
    // Takes the data of the open datasets among dataSets that changed since, a part after the
    // other until budget is spent (at least one part a call); true when every one is current.
    bool Refresh(const std::vector<TovClient *> &dataSets, std::chrono::milliseconds budget);

private:
    std::unordered_map<const TovClient *, std::shared_ptr<const TPostedData>> m_entries;
};

// The bytes of files whose packet did not change since the last write; used by one thread only.
class TFileBytesCache {
public:
    QByteArray bytesOf(const TRecoverySnapshot::File &file);

private:
    struct Entry {
        std::shared_ptr<const TPostedData> data;
        QByteArray bytes;
    };
    std::unordered_map<QString, Entry> m_entries;
};

// The folder under the save tree that holds every instance's copy, ending in a separator.
QString RecoveryRoot();
// This process's instance name (start time and process id, so that the start-up question can tell
// two windows' copies apart) and the folder of its copy.
QString RecoveryInstanceName();
void SetRecoveryInstanceName(const QString &name);
QString RecoveryFolder();
QString RecoveryFolderOf(const QString &instance);
// The name of the description file in a copy.
QString RecoveryInfoFileName();

// The key that tells an offer from another: the tender, the offer and the first participant.
QString OfferKey(TDmBrief &brief);

// The packets of the offer and of the tender's tables as posted: an edit in progress is left as it
// is and stays out. Empty (no files) when no offer is open. Interface thread only.
TRecoverySnapshot TakeRecoverySnapshot(TDmBrief &brief, TdmPromLookup &lookups, const QString &instance,
                                       TPacketCache *cache = nullptr);
// Writes the snapshot as the copy in folder: the files are put in place together, and a crash
// while writing leaves the previous copy. Any thread; EFileError names what failed.
void WriteRecoverySnapshot(const TRecoverySnapshot &snapshot, const QString &folder,
                           TFileBytesCache *cache = nullptr);
// Removes a copy's folder; false when something of it stayed.
bool RemoveRecoveryCopy(const QString &folder);

// The copy written when the program must end at once (the desktop session ends, the system
// terminates the program): pending edits are posted first (one that its rules refuse is
// dropped), then the copy is written here and now. No question, nothing shown.
void SaveRecoveryCopy(TDmBrief &brief, TdmPromLookup &lookups);

// A completed work-file save or media write of the offer: a copy of the same offer taken before
// it is older work and is not offered again (any instance's).
void NoteOfferSaved(TDmBrief &brief);

// Holds the instance's lock for its life: while it is held, no other instance offers or touches
// this instance's copy.
class TRecoveryInstance {
public:
    explicit TRecoveryInstance(const QString &name = RecoveryInstanceName());
    ~TRecoveryInstance();
    TRecoveryInstance(const TRecoveryInstance &) = delete;
    TRecoveryInstance &operator=(const TRecoveryInstance &) = delete;
    const QString &Name() const { return m_name; }
    QString Folder() const { return RecoveryFolderOf(m_name); }

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
};

// A copy left by an instance that no longer runs.
struct TFoundCopy {
    QString folder;
    TRecoveryInfo info;
    QStringList damaged;   // files that do not match the copy's manifest
};
// The copies that no running instance owns, newest first. Copies older than the last save of
// their offer are removed on the way.
std::vector<TFoundCopy> FindRecoveryCopies();

// The start-up question, one copy after the other, newest first: «Επαναφορά» reloads the copy as
// an unsaved offer, which becomes this instance's copy; «Όχι τώρα» keeps it for the next start;
// «Διαγραφή» removes it after a second question. True when an offer was restored.
bool OfferRecoveryCopies(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const TRecoveryInstance &instance);
// The text of the question about a copy.
QString RecoveryQuestion(const TFoundCopy &copy);
