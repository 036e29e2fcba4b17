#pragma once

// Offer folders on disk: the dataset files a work folder or a medium holds, the snapshot of the
// offer that a write encodes (taken on the interface thread, written on any thread), the question
// before files land on a folder that already holds an offer, and the reading of a folder's files
// before any dataset changes.

#include "DataPacket.h"
#include "FolderWrite.h"

#include <QString>
#include <QStringList>

#include <QByteArray>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class TDmBrief;
class TdmPromLookup;
class TovClient;
class TUiPort;

// Every file name a work folder or medium may hold: the reference tables, the offer, the
// components and the version. The files of these names that a new save does not write go.
QStringList OfferFileNames(const TDmBrief &brief, const TdmPromLookup &lookups);

// The container files of datasets as one workflow encoded them, each kept with the data stamp
// of its dataset at the time: a dataset written again before it changes (a medium, then its
// archive copy) takes the same bytes instead of being encoded again.
class TEncodedFiles {
public:
    // The container bytes of the dataset as it is now (a pending edit posted first): the kept
    // ones while its stamp is unchanged, freshly encoded otherwise.
    QByteArray Bytes(TovClient &dataSet);
    // Keeps bytes encoded elsewhere from the dataset's packet as it is now.
    void Keep(const TovClient &dataSet, QByteArray bytes);
    // Whether the kept bytes are still the dataset's (a pending edit is not looked at).
    bool Has(const TovClient &dataSet) const { return Find(dataSet) != nullptr; }

private:
    // The kept bytes when they are still the dataset's; null otherwise.
    const QByteArray *Find(const TovClient &dataSet) const;
    struct Entry {
        quint64 stamp = 0;
        QByteArray bytes;
    };
    std::unordered_map<const TovClient *, Entry> m_entries;
};

// The offer's datasets as a work-file save writes them, in its order.
struct TOfferSnapshot {
    struct File {
        QString name;
        packet::DataPacket packet;
        bool plainBinary = false;   // the version record: a plain binary packet, no container
        QByteArray encoded;         // when not null, the container file already encoded; no packet
    };
    std::vector<File> files;
    QStringList ownedNames;         // OfferFileNames at the time of the snapshot
};

// Takes the snapshot (interface thread). The reference tables that are open, the four offer
// datasets (a closed one raises), and the components and version when they are open: a guard
// forgives a dataset that is not there, never a failed write. Without `encoded` each dataset is
// taken as its packet, for another thread to encode. With it each container file is encoded at
// once, or taken from `encoded` while still the dataset's: a save on this thread then never holds
// a copy of every dataset's packet at the same time.
TOfferSnapshot SnapshotWorkFiles(TDmBrief &brief, TdmPromLookup &lookups, const std::function<void()> &taken = {},
                                 TEncodedFiles *encoded = nullptr);
// Encodes and writes the snapshot as one folder write (any thread). Returns the paths written.
// fileStaged runs after each file is staged; an exception from it leaves the folder as it was.
QStringList WriteOfferFolder(const TOfferSnapshot &snapshot, const QString &folder, bool manifest = true,
                             const QString &saveId = QString(), const std::function<void()> &fileStaged = {});
// Stages one dataset file in the container form.
void AddDataFile(TFolderWrite &folder, const QString &name, const packet::DataPacket &packet);

// Before files are written into folder: when it already holds dataset files of an offer or a
// tender, asks (default No) whether to replace them, naming a work folder as such. `what` names
// what is about to be written ("την οικονομική προσφορά"). True when the write may go on.
bool MayWriteOver(TUiPort &ui, const QString &folder, const QStringList &names, const QString &what);

// The dataset files of a folder, read and checked before anything in memory changes.
class TFolderPackets {
public:
    explicit TFolderPackets(const QString &folder) : m_folder(folder) {}
    // Reads the file of the dataset's name when it is there and checks that it belongs to the
    // dataset (every field with `everyField`, see TovClient::PacketMismatch). An absent file is
    // left out; a file that is present but unreadable, damaged, a folder, a broken link or of
    // another dataset raises EFileError naming it.
    void Read(const TovClient &dataSet, bool everyField);
    bool Has(const QString &name) const { return m_packets.count(name) != 0; }
    const packet::DataPacket &Packet(const QString &name) const { return m_packets.at(name); }
    const QString &Folder() const { return m_folder; }

private:
    QString m_folder;
    std::map<QString, packet::DataPacket> m_packets;
};

// Raises «Ο φάκελος … <what>» naming the first of the required files that the folder lacks.
void RequireFiles(const QString &folder, const QStringList &names, const QString &what);
