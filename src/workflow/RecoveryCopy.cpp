#include "RecoveryCopy.h"

#include "BinaryPacket.h"
#include "BriefData.h"
#include "DataFiles.h"
#include "Errors.h"
#include "FolderWrite.h"
#include "OfferFiles.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLockFile>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kRecoveryName = u"Ανάκτηση"_s;
const QString kInfoName = u"lyssor-recovery.json"_s;
const QString kLockSuffix = u".lock"_s;
// Marks of the offers saved, one file per offer, named after a hash of its key.
const QString kSavedFolder = u".saved"_s;

QString &instanceName()
{
    static QString name;
    return name;
}

bool editing(const TovClient &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// --- Reading the packets ------------------------------------------------------------------------

int columnOf(const packet::DataPacket &p, QStringView name)
{
    for (std::size_t c = 0; c < p.fields.size(); ++c)
        if (p.fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

// Whether a row version is one the dataset shows (the change log's replaced and deleted versions
// are not).
bool visible(const packet::DataPacket &p, const packet::Row &row)
{
    if (!p.property(u"CHANGE_LOG"_s))
        return true;
    return !(row.state & (packet::rsOriginal | packet::rsDeleted | packet::rsUnused));
}

const packet::Row *firstRow(const packet::DataPacket *p)
{
    if (!p)
        return nullptr;
    for (const packet::Row &row : p->rows)
        if (visible(*p, row))
            return &row;
    return nullptr;
}

QVariant valueOf(const packet::DataPacket *p, const packet::Row *row, QStringView field)
{
    if (!p || !row)
        return {};
    const int c = columnOf(*p, field);
    return c >= 0 && static_cast<std::size_t>(c) < row->values.size() ? row->values[static_cast<std::size_t>(c)].toVariant()
                                                                     : QVariant();
}

int visibleRows(const packet::DataPacket *p)
{
    if (!p)
        return 0;
    return static_cast<int>(std::count_if(p->rows.begin(), p->rows.end(),
                                          [p](const packet::Row &row) { return visible(*p, row); }));
}

QString offerKeyOf(const packet::DataPacket *master, const packet::DataPacket *suppliers)
{
    const packet::Row *m = firstRow(master);
    return u"%1/%2/%3"_s.arg(valueOf(master, m, u"DIAGONISMOS_SN").toString(),
                             valueOf(master, m, u"RECSN").toString(),
                             valueOf(suppliers, firstRow(suppliers), u"SUPPLIER_AFM").toString().trimmed());
}

QString tenderTitleOf(const packet::DataPacket *master, const packet::DataPacket *titles)
{
    const QVariant key = valueOf(master, firstRow(master), u"DIAGONISMOS_SN");
    if (titles && !key.isNull()) {
        const int recsn = columnOf(*titles, u"RECSN");
        const int title = columnOf(*titles, u"TITLE");
        if (recsn >= 0 && title >= 0)
            for (const packet::Row &row : titles->rows)
                if (visible(*titles, row) && row.values[static_cast<std::size_t>(recsn)].toVariant() == key)
                    return row.values[static_cast<std::size_t>(title)].toVariant().toString().trimmed();
    }
    return key.toString();
}

const packet::DataPacket *packetNamed(const TRecoverySnapshot &snapshot, const QString &name)
{
    for (const auto &file : snapshot.files)
        if (file.name == name)
            return &file.data->Packet();
    return nullptr;
}

// --- The description file -------------------------------------------------------------------------

const QString kTimeFormat = u"yyyy-MM-ddTHH:mm:ss"_s;

QByteArray infoBytes(const TRecoveryInfo &info)
{
    QJsonObject o;
    o[u"instance"_s] = info.instance;
    o[u"taken"_s] = info.taken.toString(kTimeFormat);
    o[u"takenMs"_s] = QString::number(info.takenMs);
    o[u"tender"_s] = info.tender;
    o[u"participant"_s] = info.participant;
    o[u"offerKey"_s] = info.offerKey;
    o[u"lines"_s] = info.lines;
    return QJsonDocument(o).toJson();
}

// The description of the copy in folder.
bool readInfo(const QString &folder, TRecoveryInfo &info)
{
    QFile file(folder + kInfoName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    info.instance = o[u"instance"_s].toString();
    info.taken = QDateTime::fromString(o[u"taken"_s].toString(), kTimeFormat);
    info.takenMs = o[u"takenMs"_s].toString().toLongLong();
    info.tender = o[u"tender"_s].toString();
    info.participant = o[u"participant"_s].toString();
    info.offerKey = o[u"offerKey"_s].toString();
    info.lines = o[u"lines"_s].toInt();
    return info.taken.isValid();
}

// The files of the copy in folder that do not match its manifest (missing, another size, another
// checksum); the manifest itself when it is missing or unreadable, the marker of a write that did
// not finish when it is there.
QStringList damagedFiles(const QString &folder)
{
    const QString incomplete = QString::fromUtf16(kFolderIncompleteName);
    const QString manifestName = QString::fromUtf16(kFolderManifestName);
    if (QFileInfo(folder + incomplete).exists() || QFileInfo(folder + incomplete).isSymLink())
        return {incomplete};
    TFolderManifest manifest;
    try {
        manifest = ReadFolderManifest(folder);
    } catch (const EDatabaseError &) {
        return {manifestName};
    }
    QStringList damaged;
    for (const TFolderManifest::File &f : manifest.files) {
        QFile file(folder + f.name);
        const QFileInfo fi(file);
        if (fi.isSymLink() || !fi.isFile() || fi.size() != f.size || !file.open(QIODevice::ReadOnly)) {
            damaged << f.name;
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file) || hash.result().toHex() != f.sha256)
            damaged << f.name;
    }
    return damaged;
}

bool removeFolder(const QString &path)
{
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
}

QString savedMarkOf(const QString &offerKey)
{
    return RecoveryRoot() + kSavedFolder + u'/'
        + QString::fromLatin1(QCryptographicHash::hash(offerKey.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// When the offer was last saved (ms since the epoch), 0 when never.
qint64 lastSaveOf(const QString &offerKey)
{
    QFile mark(savedMarkOf(offerKey));
    if (!mark.open(QIODevice::ReadOnly))
        return 0;
    return mark.readAll().trimmed().toLongLong();
}

} // namespace

// --- Caches -------------------------------------------------------------------------------------

std::shared_ptr<const TPostedData> TPacketCache::dataOf(const TovClient &dataSet)
{
    std::shared_ptr<const TPostedData> &entry = m_entries[&dataSet];
    if (!entry || entry->DataStamp() != dataSet.DataStamp())
        entry = dataSet.TakePostedData(entry);
    return entry;
}

bool TPacketCache::Refresh(const std::vector<TovClient *> &dataSets, std::chrono::milliseconds budget)
{
    // A long change log is taken a part at a time; every call takes at least one part.
    constexpr std::size_t kVersionsAtOnce = 8192;
    QElapsedTimer spent;
    spent.start();
    bool took = false;
    for (const TovClient *ds : dataSets) {
        if (!ds->Active())
            continue;
        std::shared_ptr<const TPostedData> &entry = m_entries[ds];
        while (!entry || entry->DataStamp() != ds->DataStamp()) {
            if (took && spent.elapsed() >= budget.count())
                return false;
            entry = ds->TakePostedData(entry, kVersionsAtOnce);
            took = true;
        }
    }
    return true;
}

QByteArray TFileBytesCache::bytesOf(const TRecoverySnapshot::File &file)
{
    Entry &entry = m_entries[file.name];
    if (entry.data != file.data || entry.bytes.isEmpty()) {
        const packet::DataPacket &data = file.data->Packet();
        entry.bytes = file.plainBinary ? writeBinaryPacket(data) : containerBytes(data, clFastest);
        entry.data = file.data;
    }
    return entry.bytes;
}

// --- Names ----------------------------------------------------------------------------------------

QString RecoveryRoot()
{
    const QString saves = SavesRootFolder();
    return saves.isEmpty() ? QString() : saves + kRecoveryName + u'/';
}

QString RecoveryInstanceName()
{
    QString &name = instanceName();
    if (name.isEmpty())
        name = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s) + u'-'
            + QString::number(QCoreApplication::applicationPid());
    return name;
}

void SetRecoveryInstanceName(const QString &name)
{
    instanceName() = name;
}

QString RecoveryFolderOf(const QString &instance)
{
    return RecoveryRoot() + instance + u'/';
}

QString RecoveryFolder()
{
    return RecoveryFolderOf(RecoveryInstanceName());
}

QString RecoveryInfoFileName()
{
    return kInfoName;
}

QString OfferKey(TDmBrief &brief)
{
    if (!brief.cdsProsforesM->Active())
        return {};
    const packet::DataPacket master = brief.cdsProsforesM->PostedData();
    const packet::DataPacket suppliers = brief.cdsSupplier->Active() ? brief.cdsSupplier->PostedData()
                                                                     : packet::DataPacket{};
    return offerKeyOf(&master, brief.cdsSupplier->Active() ? &suppliers : nullptr);
}

// --- Snapshot and write ---------------------------------------------------------------------------

TRecoverySnapshot TakeRecoverySnapshot(TDmBrief &brief, TdmPromLookup &lookups, const QString &instance,
                                       TPacketCache *cache)
{
    TRecoverySnapshot snapshot;
    if (!brief.cdsProsforesM->Active())
        return snapshot;
    TPacketCache local;
    TPacketCache &packets = cache ? *cache : local;
    const auto add = [&](TovClient *ds, bool plainBinary) {
        snapshot.files.push_back({ds->Name, packets.dataOf(*ds), plainBinary});
    };
    // The files of a work-file save, so that the copy reloads as one. A table that is not open
    // has nothing to keep.
    for (TovClient *ds : lookups.PackageDataSets())
        if (ds->Active())
            add(ds, false);
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsSupplier, brief.cdsProsforesD, brief.cdsProsfPapers,
                          brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal})
        if (ds->Active())
            add(ds, false);
    if (brief.cdsVersion->Active())
        add(brief.cdsVersion, true);

    snapshot.ownedNames = OfferFileNames(brief, lookups);

    TRecoveryInfo &info = snapshot.info;
    info.instance = instance;
    const QDateTime now = QDateTime::currentDateTime();
    info.taken = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    info.takenMs = QDateTime::currentMSecsSinceEpoch();
    return snapshot;
}

void WriteRecoverySnapshot(const TRecoverySnapshot &snapshot, const QString &folder, TFileBytesCache *cache)
{
    // What the question shows is read from the packets here, off the interface thread.
    TRecoveryInfo info = snapshot.info;
    const packet::DataPacket *master = packetNamed(snapshot, u"cdsProsforesM"_s);
    const packet::DataPacket *suppliers = packetNamed(snapshot, u"cdsSupplier"_s);
    info.offerKey = offerKeyOf(master, suppliers);
    info.tender = tenderTitleOf(master, packetNamed(snapshot, u"cdsDiagName"_s));
    info.participant = valueOf(suppliers, firstRow(suppliers), u"SUPPLIER_NAME").toString().trimmed();
    info.lines = visibleRows(packetNamed(snapshot, u"cdsProsforesD"_s));

    TFileBytesCache local;
    TFileBytesCache &bytes = cache ? *cache : local;
    // One folder write: the previous copy stays whole until the new one is, and the manifest
    // written last tells a damaged copy at the next start.
    TFolderWrite write(folder, {snapshot.ownedNames + QStringList{kInfoName}, true, {}});
    for (const auto &file : snapshot.files)
        write.AddBytes(file.name, bytes.bytesOf(file));
    write.AddBytes(kInfoName, infoBytes(info));
    write.Commit();
}

bool RemoveRecoveryCopy(const QString &folder)
{
    QString base = WithTrailingSeparator(folder);
    base.chop(1);
    const QFileInfo info(base);
    // The staging of a write that did not finish lies beside the copy.
    const QString prefix = u'.' + info.fileName() + u".lyssor-"_s;
    QDir parent = info.absoluteDir();
    for (const QString &name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix))
            removeFolder(parent.filePath(name) + u'/');
    return removeFolder(base + u'/');
}

void SaveRecoveryCopy(TDmBrief &brief, TdmPromLookup &lookups)
{
    if (!brief.cdsProsforesM->Active())
        return;
    // An edit its rules refuse cannot be kept; the rest of the offer still can.
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                          brief.cdsProsfEidhAntal, brief.cdsProsfEidhExa})
        if (editing(*ds) && !IgnoringErrors([ds] { ds->CheckBrowseMode(); }))
            ds->Cancel();
    WriteRecoverySnapshot(TakeRecoverySnapshot(brief, lookups, RecoveryInstanceName()), RecoveryFolder());
}

void NoteOfferSaved(TDmBrief &brief)
{
    if (RecoveryRoot().isEmpty() || !brief.cdsProsforesM->Active())
        return;
    const QString mark = savedMarkOf(OfferKey(brief));
    // Nothing of the save depends on the mark: at worst an older copy is offered once more.
    IgnoringErrors([&] {
        QDir().mkpath(QFileInfo(mark).absolutePath());
        writeFileAtomically(mark, QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    });
}

// --- Instances --------------------------------------------------------------------------------------

TRecoveryInstance::TRecoveryInstance(const QString &name) : m_name(name)
{
    if (RecoveryRoot().isEmpty())
        return;
    QDir().mkpath(RecoveryRoot());
    m_lock = std::make_unique<QLockFile>(RecoveryRoot() + m_name + kLockSuffix);
    m_lock->setStaleLockTime(0);
    // Without the lock the copy is still written; another instance could offer it while this one
    // runs, which the question's time and tender make plain.
    m_lock->tryLock(0);
}

TRecoveryInstance::~TRecoveryInstance() = default;

std::vector<TFoundCopy> FindRecoveryCopies()
{
    std::vector<TFoundCopy> found;
    const QString root = RecoveryRoot();
    if (root.isEmpty())
        return found;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        // The staging folders of a write and the marks of saves are no copies of their own.
        if (name.startsWith(u'.'))
            continue;
        QLockFile owner(root + name + kLockSuffix);
        owner.setStaleLockTime(0);
        if (!owner.tryLock(0))
            continue;   // its instance still runs
        owner.unlock();
        TFoundCopy copy;
        copy.folder = root + name + u'/';
        copy.damaged = damagedFiles(copy.folder);
        const bool described = readInfo(copy.folder, copy.info);
        copy.info.instance = name;
        if (!described) {
            const QFileInfo fi(copy.folder + kInfoName);
            copy.info.instance = name;
            copy.info.taken = fi.exists() ? fi.lastModified() : QFileInfo(root + name).lastModified();
            copy.info.takenMs = copy.info.taken.toMSecsSinceEpoch();
            if (!copy.damaged.contains(kInfoName))
                copy.damaged << kInfoName;
            found.push_back(copy);
            continue;
        }
        if (lastSaveOf(copy.info.offerKey) >= copy.info.takenMs) {
            // Older than a completed save of the same offer: that save holds the newer work.
            RemoveRecoveryCopy(copy.folder);
            continue;
        }
        found.push_back(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const TFoundCopy &a, const TFoundCopy &b) { return a.info.takenMs > b.info.takenMs; });
    return found;
}

// --- The start-up question ------------------------------------------------------------------------

QString RecoveryQuestion(const TFoundCopy &copy)
{
    const TRecoveryInfo &info = copy.info;
    // To the second: two windows' copies of one offer may differ by little else.
    const QString when = QLocale(QLocale::Greek, QLocale::Greece).toString(info.taken, u"dd/MM/yyyy HH:mm:ss"_s);
    QString text;
    if (copy.damaged.isEmpty())
        text = u"Βρέθηκε αντίγραφο ανάκτησης μιας προσφοράς που δεν είχε αποθηκευτεί όταν το πρόγραμμα "
               "έκλεισε απρόσμενα."_s;
    else
        text = u"Βρέθηκε αντίγραφο ανάκτησης μιας προσφοράς που δεν είχε αποθηκευτεί, αλλά είναι "
               "κατεστραμμένο: τα αρχεία του δεν συμφωνούν με τον κατάλογό τους (%1). Με «Επαναφορά» "
               "διαβάζεται ό,τι από αυτό διαβάζεται· ελέγξτε την προσφορά πριν την αποθηκεύσετε."_s
                   .arg(copy.damaged.join(u", "_s));
    text += u"\n\n"_s + u"Ώρα αντιγράφου: %1"_s.arg(when);
    if (!info.tender.isEmpty())
        text += u'\n' + u"Διαγωνισμός: %1"_s.arg(info.tender);
    if (!info.participant.isEmpty())
        text += u'\n' + u"Συμμετέχων: %1"_s.arg(info.participant);
    if (copy.damaged.isEmpty() || info.lines > 0)
        text += u'\n' + (info.lines == 1 ? u"1 γραμμή προσφοράς"_s : u"%1 γραμμές προσφοράς"_s.arg(info.lines));
    text += u"\n\n"_s
        + u"«Επαναφορά»: η προσφορά ανοίγει όπως ήταν, χωρίς αποθήκευση· αποθηκεύστε την όπου θέλετε.\n"
          "«Όχι τώρα»: το αντίγραφο φυλάσσεται και θα ερωτηθείτε ξανά στην επόμενη εκκίνηση.\n"
          "«Διαγραφή»: το αντίγραφο διαγράφεται."_s;
    return text;
}

namespace {

// The user was told the copy is damaged and asked for it all the same: what of it still reads is
// read (each file is still checked as it is read, and one that does not decode stops the reload),
// from a copy of its files without the manifest that no longer matches them.
void reloadDamaged(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder)
{
    const QString readable = RecoveryRoot() + u".restore/"_s;
    removeFolder(readable);
    const auto cleanUp = qScopeGuard([readable] { removeFolder(readable); });
    if (!QDir().mkpath(readable))
        throw EFileError(u"Δεν ήταν δυνατή η δημιουργία του φακέλου \"%1\"."_s.arg(QDir::toNativeSeparators(readable)));
    const QDir source(folder);
    for (const QFileInfo &fi : source.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (fi.fileName() == QString::fromUtf16(kFolderManifestName))
            continue;
        QFile::copy(fi.absoluteFilePath(), readable + fi.fileName());
    }
    ReloadWorkFolder(ui, brief, lookups, readable);
}

} // namespace

bool OfferRecoveryCopies(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const TRecoveryInstance &instance)
{
    enum { Restore, NotNow, Delete };
    const QStringList buttons{u"Επαναφορά"_s, u"Όχι τώρα"_s, u"Διαγραφή"_s};
    for (const TFoundCopy &copy : FindRecoveryCopies()) {
        // Another instance started meanwhile may be asking about the same copy: whoever holds its
        // lock has it.
        QString base = copy.folder;
        base.chop(1);
        QLockFile owner(base + kLockSuffix);
        owner.setStaleLockTime(0);
        if (!owner.tryLock(0))
            continue;
        switch (ui.AskChoice(RecoveryQuestion(copy), buttons, Restore, NotNow)) {
        case Restore: {
            if (copy.damaged.isEmpty())
                ReloadWorkFolder(ui, brief, lookups, copy.folder);
            else
                reloadDamaged(ui, brief, lookups, copy.folder);
            // The copy becomes this instance's own: it stays on disk until this instance writes
            // a newer one or the offer is saved.
            const QString mine = instance.Folder();
            RemoveRecoveryCopy(mine);
            QString target = mine;
            target.chop(1);
            if (!QDir().rename(base, target))
                throw EFileError(u"Δεν ήταν δυνατή η μετονομασία του φακέλου \"%1\"."_s.arg(
                    QDir::toNativeSeparators(copy.folder)));
            owner.unlock();
            return true;
        }
        case Delete:
            if (ui.ConfirmDestructive(u"Να διαγραφεί οριστικά το αντίγραφο ανάκτησης της %1; Ό,τι περιέχει θα χαθεί."_s
                                          .arg(QLocale(QLocale::Greek, QLocale::Greece)
                                                   .toString(copy.info.taken, u"dd/MM/yyyy HH:mm"_s)))) {
                if (!RemoveRecoveryCopy(copy.folder))
                    throw EFileError(u"Δεν ήταν δυνατή η διαγραφή του φακέλου \"%1\"."_s.arg(
                        QDir::toNativeSeparators(copy.folder)));
            }
            break;
        default:
            break;
        }
        owner.unlock();
    }
    return false;
}
