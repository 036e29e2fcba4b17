/*
 * Builds the list of file names an offer folder owns, takes the open datasets as packets or as
 * already encoded container bytes, and stages them through one TFolderWrite that commits them
 * together. TEncodedFiles keys its bytes by the dataset's address and trusts them only while that
 * dataset's data stamp is unchanged, so writing an unchanged dataset a second time reuses them.
 * Before a write, MayWriteOver asks the user whenever any owned name already exists in the target.
 * Before a read, TFolderPackets loads and checks each present file, so a bad file raises before
 * any dataset is touched.
 */
#include "OfferFiles.h"

#include "BinaryPacket.h"
#include "BriefData.h"
#include "DataFiles.h"
#include "Errors.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The folder as messages show it: native separators, with one trailing separator dropped unless
// the whole path is that one character, so a root such as "/" stays as it is.
QString shownFolder(const QString &folder)
{
    QString f = QDir::toNativeSeparators(folder);
    if (f.size() > 1 && f.endsWith(QDir::separator()))
        f.chop(1);
    return f;
}

// Whether an entry of that name is there at all (a broken link counts).
bool present(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false for a link to nothing; isSymLink() is what counts such
    // a link as present.
    return info.exists() || info.isSymLink();
}

} // namespace

QStringList OfferFileNames(const TDmBrief &brief, const TdmPromLookup &lookups)
{
    QStringList names;
    for (const TovClient *ds : lookups.PackageDataSets())
        names << ds->Name;
    for (const TovClient *ds : {brief.cdsProsforesM, brief.cdsSupplier, brief.cdsProsforesD, brief.cdsProsfPapers,
                                brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion})
        names << ds->Name;
    return names;
}

QByteArray TEncodedFiles::Bytes(TovClient &dataSet)
{
    if (dataSet.Active())
        dataSet.CheckBrowseMode();   // a pending edit moves the stamp
    if (const QByteArray *kept = Find(dataSet))
        return *kept;
    QByteArray bytes = dataSet.DataFileBytes(clFastest);
    Keep(dataSet, bytes);
    return bytes;
}

void TEncodedFiles::Keep(const TovClient &dataSet, QByteArray bytes)
{
    // insert_or_assign replaces any older entry for the same dataset, so at most one set of bytes
    // is kept per dataset.
    m_entries.insert_or_assign(&dataSet, Entry{dataSet.DataStamp(), std::move(bytes)});
}

const QByteArray *TEncodedFiles::Find(const TovClient &dataSet) const
{
    const auto found = m_entries.find(&dataSet);
    // A stale entry is not erased here; it stays until Keep overwrites it, which Bytes does after
    // encoding afresh.
    return found != m_entries.end() && found->second.stamp == dataSet.DataStamp() ? &found->second.bytes : nullptr;
}

TOfferSnapshot SnapshotWorkFiles(TDmBrief &brief, TdmPromLookup &lookups, const std::function<void()> &taken,
                                 TEncodedFiles *encoded)
{
    TOfferSnapshot snapshot;
    snapshot.ownedNames = OfferFileNames(brief, lookups);
    // With a cache, an open dataset goes in as container bytes and an empty packet. The version
    // record, or any dataset when there is no cache, goes in as its packet. The order of the
    // pushes is the order the folder write stages the files.
    const auto take = [&](TovClient &ds, bool plainBinary = false) {
        // A closed dataset goes to Data(), which raises.
        if (encoded && !plainBinary && ds.Active())
            snapshot.files.push_back({ds.Name, {}, false, encoded->Bytes(ds)});
        else
            snapshot.files.push_back({ds.Name, ds.Data(), plainBinary, {}});
        // Runs once per file, after it is in the snapshot, so a caller can count files taken.
        if (taken)
            taken();
    };
    // A reference table the package did not carry was never opened: it has nothing to keep.
    for (TovClient *ds : lookups.PackageDataSets())
        if (ds->Active())
            take(*ds);
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsSupplier, brief.cdsProsforesD, brief.cdsProsfPapers})
        take(*ds);
    // A tender without components leaves these closed; an open one that fails to save stops the save.
    for (TovClient *ds : {brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal})
        if (ds->Active())
            take(*ds);
    if (brief.cdsVersion->Active())
        take(*brief.cdsVersion, true);
    return snapshot;
}

void AddDataFile(TFolderWrite &folder, const QString &name, const packet::DataPacket &packet)
{
    folder.AddBytes(name, containerBytes(packet, clFastest));
}

QStringList WriteOfferFolder(const TOfferSnapshot &snapshot, const QString &folder, bool manifest, const QString &saveId,
                             const std::function<void()> &fileStaged)
{
    // The owned names come from the snapshot, not from the datasets, so a write on another thread
    // uses the names as they were when the snapshot was taken.
    TFolderWrite write(folder, {snapshot.ownedNames, manifest, saveId});
    for (const TOfferSnapshot::File &f : snapshot.files) {
        // Encoded bytes win over the packet, since a file taken from the cache carries an empty
        // packet.
        if (!f.encoded.isNull())
            write.AddBytes(f.name, f.encoded);
        else if (f.plainBinary)
            write.AddBytes(f.name, writeBinaryPacket(f.packet));
        else
            AddDataFile(write, f.name, f.packet);
        if (fileStaged)
            fileStaged();
    }
    write.Commit();
    // Paths are gathered only after Commit succeeds, so they name files actually written.
    QStringList paths;
    for (const QString &name : write.FileNames())
        paths << write.TargetPath(name);
    return paths;
}

bool MayWriteOver(TUiPort &ui, const QString &folder, const QStringList &names, const QString &what)
{
    QStringList found;
    for (const QString &name : names)
        if (present(QDir(folder).filePath(name)))
            found << name;
    if (found.isEmpty())
        return true;
    const QString where = shownFolder(folder);
    // Without a manifest the count is shown: two files found gives "(2 αρχεία)", one gives "(1
    // αρχείο)".
    const QString holds = HasFolderManifest(folder)
        ? u"Ο φάκελος \"%1\" περιέχει αποθηκευμένη προσφορά (αρχεία εργασίας)."_s.arg(where)
        : u"Ο φάκελος \"%1\" περιέχει ήδη αρχεία προσφοράς ή προκήρυξης (%2 %3)."_s
              .arg(where).arg(found.size()).arg(found.size() == 1 ? u"αρχείο"_s : u"αρχεία"_s);
    return ui.ConfirmDestructive(holds + u'\n' + u"Θέλετε να αντικατασταθούν από %1;"_s.arg(what));
}

void TFolderPackets::Read(const TovClient &dataSet, bool everyField)
{
    const QString path = QDir(m_folder).filePath(dataSet.Name);
    const QFileInfo info(path);
    // A name with no entry at all is skipped; a broken link goes on and raises below.
    if (!info.exists() && !info.isSymLink())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        throw EFileError(u"%1: το αρχείο είναι σύνδεσμος προς αρχείο που δεν υπάρχει"_s.arg(shown));
    if (info.isDir())
        throw EFileError(u"%1: είναι φάκελος, όχι αρχείο δεδομένων"_s.arg(shown));
    packet::DataPacket packet = loadPacketFile(path);
    const QString mismatch = dataSet.PacketMismatch(packet, everyField);
    if (!mismatch.isEmpty())
        throw EFileError(u"%1: το αρχείο δεν είναι του πίνακα %2: %3"_s.arg(shown, dataSet.Name, mismatch));
    // Reading the same name again replaces the earlier packet.
    m_packets.insert_or_assign(dataSet.Name, std::move(packet));
}

void RequireFiles(const QString &folder, const QStringList &names, const QString &what)
{
    // Names are checked in order and the first missing one raises. A broken link counts as present
    // here, unlike in Read.
    for (const QString &name : names)
        if (!present(QDir(folder).filePath(name)))
            throw EFileError(u"Ο φάκελος \"%1\" %2"_s.arg(shownFolder(folder), what) + u'\n'
                             + u"Λείπει το αρχείο %1."_s.arg(name));
}
