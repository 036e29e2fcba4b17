/*
 * Writes a set of files into a target folder so that a reader sees either the earlier contents or
 * the whole new save, and checks such a folder when it is read back. The constructor picks a
 * staging folder: beside the target when the target can be swapped whole, otherwise inside it.
 * AddBytes and AddFile fill the staging folder and record each file's size and SHA-256. Commit
 * writes the manifest, flushes every staged file and the staging folder, then either exchanges the
 * two folders with renameat2 or renames files in one by one under an incomplete marker, keeping a
 * backup so a failure can be undone. Abandon, which the destructor calls, removes an uncommitted
 * staging folder. VerifyFolder refuses a folder that has the marker and compares each manifest
 * entry with the file on disk, while a process-wide counter lets a test make one chosen step fail
 * with a chosen errno.
 */
#include "FolderWrite.h"

#include "Errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Counted steps left before the injected failure; zero or less turns injection off. g_faultErrno
// is the errno that the failing step reports.
std::atomic<int> g_faultStep{0};
std::atomic<int> g_faultErrno{0};

// Counts a step towards an injected fault; true (with errno set) when this step is to fail.
bool faultNow()
{
    if (g_faultStep.load() <= 0)
        return false;
    // fetch_sub returns the old value, so only the call that takes the counter from 1 to 0 fails.
    // With step 3, the third counted call fails, and every later call sees 0 and passes.
    if (g_faultStep.fetch_sub(1) == 1) {
        errno = g_faultErrno.load();
        return true;
    }
    return false;
}

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// Drops one trailing slash but keeps "/" itself, so "/data/save/" is shown as "/data/save".
QString shown(const QString &path)
{
    QString p = path;
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return QDir::toNativeSeparators(p);
}

[[noreturn]] void fileError(const QString &path, const QString &what, int error)
{
    throw EFileError(u"%1: %2: %3"_s.arg(shown(path), what, SystemErrorText(error)));
}

[[noreturn]] void folderError(const QString &path, const QString &what, int error)
{
    throw EFileError(u"Ο φάκελος \"%1\" %2: %3"_s.arg(shown(path), what, SystemErrorText(error)));
}

// Starts writing a file's data to the disk without waiting for it.
void startWriteback(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

// Flushes a folder's entries (the renames and removals in it) to the disk.
int syncFolder(const QString &folder)
{
    if (faultNow())
        return -1;
    // Opening the folder read-only and calling fsync on it makes its renames and removals durable.
    // errno is saved across close so the caller reports the fsync error, not a close error.
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return rc;
}

bool validName(const QString &name)
{
    // Accepts only a single entry name, one that cannot reach outside the folder.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(QChar(0));
}

// The names in a folder (no "." or ".."); empty when it cannot be listed.
QStringList entries(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return names;
    // readdir gives no particular order, and callers do not rely on one.
    while (const dirent *e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != u"."_s && name != u".."_s)
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Best effort: every error is ignored. lstat makes a symbolic link get unlinked rather than
// followed into.
void removeTree(const QString &path)
{
    struct stat st;
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        for (const QString &name : entries(path))
            removeTree(path + u'/' + name);
        ::rmdir(nativePath(path).constData());
    } else {
        ::unlink(nativePath(path).constData());
    }
}

// Staging folders inside the target begin with kStagePrefix. Staging folders beside the target
// begin with '.', then the target's name, then the prefix.
const QString kStagePrefix = u".lyssor-stage-"_s;
const QString kOldPrefix = u".lyssor-old-"_s;

QString randomTag()
{
    // A random 64-bit number written in base 36, at most 13 characters.
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

// Returns 0 or an errno. Each write is capped at 1 MiB and retried on EINTR. A write that returns
// 0 is reported as ENOSPC so the loop cannot spin forever.
int WriteAllBytes(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        p += n;
        left -= n;
    }
    return 0;
}

// Maps an errno to a message for the user; any other number is shown as a number.
QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return u"δεν υπάρχει ελεύθερος χώρος στον δίσκο"_s;
    case EDQUOT: return u"εξαντλήθηκε το όριο χώρου του χρήστη στον δίσκο"_s;
    case EACCES:
    case EPERM: return u"δεν υπάρχει δικαίωμα εγγραφής"_s;
    case EROFS: return u"ο δίσκος είναι μόνο για ανάγνωση"_s;
    case ENAMETOOLONG: return u"το όνομα είναι πολύ μεγάλο"_s;
    case EIO: return u"σφάλμα εισόδου/εξόδου του δίσκου"_s;
    case ENOENT: return u"ο φάκελος δεν υπάρχει"_s;
    case ENOTDIR: return u"μέρος της διαδρομής δεν είναι φάκελος"_s;
    case EISDIR: return u"υπάρχει φάκελος με αυτό το όνομα"_s;
    case EMFILE:
    case ENFILE: return u"υπάρχουν πάρα πολλά ανοιχτά αρχεία"_s;
    case EBUSY: return u"ο φάκελος χρησιμοποιείται"_s;
    case ELOOP: return u"υπάρχει συμβολικός σύνδεσμος με αυτό το όνομα"_s;
    case EFBIG: return u"το αρχείο είναι πολύ μεγάλο για τον δίσκο"_s;
    default: return u"σφάλμα συστήματος %1"_s.arg(error);
    }
}

// errno is stored before the step is armed, so a step that fires never reads the errno of an
// earlier setting.
void SetFolderWriteFault(int step, int errorNumber)
{
    g_faultErrno = errorNumber;
    g_faultStep = step;
}

struct TFolderWrite::Impl {
    // One entry per file the save owns. sha256 is hex, or empty when no manifest is wanted.
    struct Staged {
        QString name;
        qint64 size = 0;
        QByteArray sha256;
    };

    QString target;     // absolute, no trailing separator
    QString staging;    // absolute, no trailing separator
    Options options;
    bool swap = false;  // the target holds only our files: swap whole folders
    // Set by Commit or Abandon. After that, AddBytes, AddFile and Commit throw.
    bool done = false;
    std::vector<Staged> staged;
    // Names still awaiting fsync. This includes the manifest, which is not in staged.
    QStringList unflushed;   // staged files not yet flushed to the disk

    QString stagedPath(const QString &name) const { return staging + u'/' + name; }
    QString targetPath(const QString &name) const { return target + u'/' + name; }

    // Names a save may replace or remove: the caller's owned names, the manifest, the marker and
    // any staging folder.
    bool owned(const QString &name) const
    {
        return options.ownedNames.contains(name) || name == QString::fromUtf16(kFolderManifestName)
            || name == QString::fromUtf16(kFolderIncompleteName) || name.startsWith(kStagePrefix);
    }

    // Whether every entry of the target is a file of ours (a swap then loses nothing of the user's).
    bool onlyOurs() const
    {
        const QStringList names = entries(target);
        for (const QString &name : names)
            if (!owned(name))
                return false;
        return true;
    }

    // Staging a name a second time unlinks the earlier staged file and drops it from staged and
    // unflushed, so the last content wins and the manifest lists the name once.
    void checkName(const QString &name)
    {
        if (!validName(name))
            throw EFileError(u"%1: μη έγκυρο όνομα αρχείου"_s.arg(shown(targetPath(name))));
        // A file staged again replaces the one staged before.
        for (auto it = staged.begin(); it != staged.end(); ++it)
            if (it->name == name) {
                ::unlink(nativePath(stagedPath(name)).constData());
                staged.erase(it);
                unflushed.removeOne(name);
                break;
            }
    }

    // Reads back a staged file, flushes it and records its size and checksum.
    void record(const QString &name)
    {
        // O_NOFOLLOW makes a symbolic link left by the callback fail to open. The fstat test
        // rejects a folder or any other non-regular file, which is reported as EISDIR.
        const QByteArray path = nativePath(stagedPath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, errno);
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, EISDIR);
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, error);
            }
            if (n == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), n));
            size += n;
        }
        // Only starts the write to disk; flushStaged waits for it later.
        startWriteback(fd);
        ::close(fd);
        // Size and checksum come from the bytes read back, not from anything the callback
        // reported.
        staged.push_back({name, size, hash.result().toHex()});
        unflushed.push_back(name);
    }

    void writeBytes(const QString &name, const QByteArray &bytes, bool keep)
    {
        const QByteArray path = nativePath(stagedPath(name));
        // O_EXCL makes creation fail with EEXIST if anything is already at the staging path.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            fileError(targetPath(name), u"το αρχείο δεν δημιουργείται"_s, errno);
        // Closes the file, removes the partial file and throws, so the staging folder never keeps
        // half of a file.
        const auto fail = [&](int error) {
            ::close(fd);
            ::unlink(path.constData());
            fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, error);
        };
        if (faultNow())
            fail(errno);
        if (const int error = WriteAllBytes(fd, bytes))
            fail(error);
        startWriteback(fd);
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(path.constData());
            fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, error);
        }
        // keep is false for the manifest, so the manifest is never listed in itself.
        if (keep) {
            // Only the manifest needs the checksum.
            const QByteArray sha256 = options.manifest
                ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() : QByteArray();
            staged.push_back({name, bytes.size(), sha256});
        }
        // Queued for the flush even when keep is false, so the manifest reaches the disk too.
        unflushed.push_back(name);
    }

    // Waits until every staged file is on the disk. The files are flushed together, after the
    // last one is written: the disk began writing each when it was closed, so the flushes mostly
    // wait for work under way, where a flush after each file waited for the disk file by file.
    void flushStaged()
    {
        // Stops at the first failure and throws before the clear, so the remaining names stay
        // queued.
        for (const QString &name : std::as_const(unflushed)) {
            const int fd = ::open(nativePath(stagedPath(name)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 || faultNow() || ::fsync(fd) != 0) {
                const int error = errno;
                if (fd >= 0)
                    ::close(fd);
                fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, error);
            }
            ::close(fd);
        }
        unflushed.clear();
    }

    // Sizes are stored as JSON doubles, which are exact up to 2^53 bytes.
    QByteArray manifestBytes() const
    {
        QJsonArray files;
        for (const Staged &s : staged)
            files.append(QJsonObject{{u"name"_s, s.name}, {u"size"_s, double(s.size)},
                                     {u"sha256"_s, QString::fromLatin1(s.sha256)}});
        const QJsonObject root{{u"saveId"_s, options.saveId},
                               {u"time"_s, QDateTime::currentDateTime().toString(Qt::ISODate)},
                               {u"files"_s, files}};
        return QJsonDocument(root).toJson(QJsonDocument::Indented);
    }

    // Renames the staged files into the target one by one under the marker (the target holds files
    // of the user, or the file system cannot swap folders). Each file it replaces, and each file of
    // an earlier save that goes, is first moved into the staging folder, so that a failure can put
    // the previous folder back as it was; a kill leaves the marker, which every reader refuses.
    void commitInPlace()
    {
        // The backup folder lives inside the staging folder. That folder is inside the target, or
        // beside it after a same-device check, so moving files into the backup stays a rename.
        const QString marker = targetPath(QString::fromUtf16(kFolderIncompleteName));
        const QString backup = staging + u"/.previous"_s;
        ::unlink(nativePath(marker).constData());
        {
            const int fd = faultNow() ? -1
                : ::open(nativePath(marker).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0)
                fileError(marker, u"το αρχείο δεν δημιουργείται"_s, errno);
            ::close(fd);
        }
        // The target is synced so the marker is on disk before any file moves.
        if (faultNow() || ::mkdir(nativePath(backup).constData(), 0777) != 0 || syncFolder(target) != 0) {
            const int error = errno;
            ::unlink(nativePath(marker).constData());
            folderError(target, u"δεν γράφεται"_s, error);
        }

        // The manifest goes last, so that a folder with a whole manifest has all its files.
        std::vector<QString> order;
        for (const Staged &s : staged)
            order.push_back(s.name);
        if (options.manifest)
            order.push_back(QString::fromUtf16(kFolderManifestName));
        // Files of an earlier save, either owned names or the manifest, that this save does not
        // write again. They are moved into the backup, so they leave the target yet can be
        // restored.
        std::vector<QString> stale;
        for (const QString &name : entries(target)) {
            if (!options.ownedNames.contains(name) && name != QString::fromUtf16(kFolderManifestName))
                continue;
            if (std::find(order.begin(), order.end(), name) == order.end())
                stale.push_back(name);
        }

        std::vector<QString> movedAside, placed;
        // Undoes in reverse order. New files go back to staging first, then the moved-aside files
        // return to the target. The folder is synced before the marker is unlinked, so the
        // restored files are durable before the folder counts as complete again.
        const auto undo = [&] {
            for (auto it = placed.rbegin(); it != placed.rend(); ++it)
                ::rename(nativePath(targetPath(*it)).constData(), nativePath(stagedPath(*it)).constData());
            for (auto it = movedAside.rbegin(); it != movedAside.rend(); ++it)
                ::rename(nativePath(backup + u'/' + *it).constData(), nativePath(targetPath(*it)).constData());
            syncFolder(target);
            ::unlink(nativePath(marker).constData());
            syncFolder(target);
        };
        // A missing name has nothing to move. A folder under the name is refused with EISDIR after
        // undoing what was done so far.
        const auto moveAside = [&](const QString &name, const QString &what) {
            struct stat st;
            if (::lstat(nativePath(targetPath(name)).constData(), &st) != 0)
                return;
            if (S_ISDIR(st.st_mode)) {
                undo();
                fileError(targetPath(name), what, EISDIR);
            }
            if (faultNow()
                || ::rename(nativePath(targetPath(name)).constData(), nativePath(backup + u'/' + name).constData()) != 0) {
                const int error = errno;
                undo();
                fileError(targetPath(name), what, error);
            }
            movedAside.push_back(name);
        };
        // For a save of a, b and the manifest, the steps are: a aside, a in, b aside, b in,
        // manifest aside, manifest in.
        for (const QString &name : order) {
            // A link of that name goes as the file it stands for would: the rename moves the link
            // itself, never what it points to.
            moveAside(name, u"το αρχείο δεν γράφεται"_s);
            if (faultNow()
                || ::rename(nativePath(stagedPath(name)).constData(), nativePath(targetPath(name)).constData()) != 0) {
                const int error = errno;
                undo();
                fileError(targetPath(name), u"το αρχείο δεν γράφεται"_s, error);
            }
            placed.push_back(name);
        }
        for (const QString &name : stale)
            moveAside(name, u"το παλιό αρχείο δεν διαγράφεται"_s);
        // Every rename is made durable before the marker goes, because removing the marker is the
        // step that makes the folder valid.
        if (syncFolder(target) != 0) {
            const int error = errno;
            undo();
            folderError(target, u"δεν γράφεται"_s, error);
        }
        if (faultNow() || ::unlink(nativePath(marker).constData()) != 0) {
            const int error = errno;
            undo();
            fileError(marker, u"το αρχείο δεν διαγράφεται"_s, error);
        }
        // The result is ignored because the marker is already gone. Removing the staging folder
        // also deletes the backup holding the old files.
        syncFolder(target);
        removeTree(staging);
    }

    // Swaps the staging folder with the target in one step; false when the file system cannot.
    bool commitBySwap()
    {
        const QString parent = QFileInfo(target).absolutePath();
        struct stat st;
        const bool exists = ::lstat(nativePath(target).constData(), &st) == 0;
        // With no target, a plain rename puts the staging folder in place. If the parent cannot be
        // synced, the rename is reversed so that staging again holds the files.
        if (!exists) {
            if (faultNow() || ::rename(nativePath(staging).constData(), nativePath(target).constData()) != 0)
                folderError(target, u"δεν δημιουργείται"_s, errno);
            if (syncFolder(parent) != 0) {
                const int error = errno;
                ::rename(nativePath(target).constData(), nativePath(staging).constData());
                folderError(target, u"δεν γράφεται"_s, error);
            }
            // Clearing staging stops Abandon and the destructor from deleting what is now the
            // target.
            staging.clear();
            return true;
        }
        // Checked again because the target may have become a non-folder, or gained files of the
        // user's, since construction; Commit then falls back to renaming in place.
        if (!S_ISDIR(st.st_mode) || !onlyOurs())
            return false;
        ::chmod(nativePath(staging).constData(), st.st_mode & 07777);
        if (faultNow())
            folderError(target, u"δεν αντικαθίσταται"_s, errno);
        if (::renameat2(AT_FDCWD, nativePath(staging).constData(), AT_FDCWD, nativePath(target).constData(),
                        RENAME_EXCHANGE) != 0) {
            // These errors mean the file system cannot exchange folders, so false sends Commit to
            // the in-place path. Any other error throws.
            if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
                return false;
            folderError(target, u"δεν αντικαθίσταται"_s, errno);
        }
        // The staging name now holds the old contents; a failure to make the swap last swaps back.
        if (syncFolder(parent) != 0) {
            const int error = errno;
            ::renameat2(AT_FDCWD, nativePath(staging).constData(), AT_FDCWD, nativePath(target).constData(),
                        RENAME_EXCHANGE);
            folderError(target, u"δεν γράφεται"_s, error);
        }
        // After the exchange the staging name holds the old contents, which are deleted.
        const QString old = staging;
        staging.clear();
        removeTree(old);
        return true;
    }
};

// Opens a save of targetFolder and prepares its staging folder. It throws EFileError when the
// target is not a folder or the staging folder cannot be made.
TFolderWrite::TFolderWrite(const QString &targetFolder, Options options) : d(new Impl)
{
    d->options = std::move(options);
    // An empty saveId gets a fresh UUID.
    if (d->options.saveId.isEmpty())
        d->options.saveId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // cleanPath drops any trailing separator, so base is empty only for the root folder.
    QString target = QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath());
    d->target = target;
    const QString parent = QFileInfo(target).absolutePath();
    const QString base = QFileInfo(target).fileName();

    struct stat st;
    // stat follows links. The lstat below tells whether the target is itself a link.
    const bool exists = ::stat(nativePath(target).constData(), &st) == 0;
    if (exists && !S_ISDIR(st.st_mode))
        folderError(target, u"δεν είναι φάκελος"_s, ENOTDIR);
    // The parent is created when the target is missing. errno may be 0 after mkpath, so EACCES is
    // reported instead.
    if (!exists && !QDir().mkpath(parent))
        folderError(parent, u"δεν δημιουργείται"_s, errno ? errno : EACCES);

    // Leftovers of an interrupted save of this same folder.
    for (const QString &name : entries(parent))
        if (name.startsWith(u'.' + base + kStagePrefix) || name.startsWith(u'.' + base + kOldPrefix))
            removeTree(parent + u'/' + name);
    if (exists)
        for (const QString &name : entries(target))
            if (name.startsWith(kStagePrefix))
                removeTree(target + u'/' + name);

    // Swapping needs all of these. A non-root base. A target that is not a link, since a rename
    // would replace the link. The same device for parent and target, since rename cannot cross
    // devices. A target holding only our files. A writable parent.
    struct stat lst, pst;
    const bool isLink = ::lstat(nativePath(target).constData(), &lst) == 0 && S_ISLNK(lst.st_mode);
    const bool sameDevice = !exists
        || (::stat(nativePath(parent).constData(), &pst) == 0 && pst.st_dev == st.st_dev);
    d->swap = !base.isEmpty() && !isLink && sameDevice && (!exists || d->onlyOurs())
        && ::access(nativePath(parent).constData(), W_OK) == 0;
    if (d->swap)
        d->staging = parent + u"/."_s + base + kStagePrefix + randomTag();
    else
        d->staging = target + u'/' + kStagePrefix + randomTag();
    // The in-place path stages inside the target, so the target must exist first.
    if (!exists && !d->swap && !QDir().mkpath(target))
        folderError(target, u"δεν δημιουργείται"_s, errno ? errno : EACCES);
    // mkdir fails if the name exists; the random tag keeps that unlikely.
    if (::mkdir(nativePath(d->staging).constData(), 0777) != 0)
        folderError(d->swap ? parent : target, u"δεν γράφεται"_s, errno);
}

TFolderWrite::~TFolderWrite()
{
    // A save that was never committed leaves the target untouched.
    Abandon();
    delete d;
}

void TFolderWrite::Abandon()
{
    // Commit clears staging, so a committed save is never removed here.
    if (!d->staging.isEmpty())
        removeTree(d->staging);
    d->staging.clear();
    d->staged.clear();
    d->unflushed.clear();
    d->done = true;
}

void TFolderWrite::AddBytes(const QString &fileName, const QByteArray &bytes)
{
    if (d->done)
        throw EFileError(u"%1: η αποθήκευση έχει ήδη ολοκληρωθεί"_s.arg(shown(d->target)));
    d->checkName(fileName);
    d->writeBytes(fileName, bytes, true);
}

// The callback writes to the staging path. Its EFileError messages are rewritten to name the
// target path. Other exceptions pass through, and a partial file stays in staging until Abandon.
void TFolderWrite::AddFile(const QString &fileName, const std::function<void(const QString &)> &write)
{
    if (d->done)
        throw EFileError(u"%1: η αποθήκευση έχει ήδη ολοκληρωθεί"_s.arg(shown(d->target)));
    d->checkName(fileName);
    const QString path = d->stagedPath(fileName);
    if (faultNow())
        fileError(d->targetPath(fileName), u"το αρχείο δεν γράφεται"_s, errno);
    try {
        write(path);
    } catch (const EFileError &e) {
        QString message = e.message();
        message.replace(QDir::toNativeSeparators(path), shown(d->targetPath(fileName)));
        throw EFileError(message);
    }
    // The recorded size and checksum are taken only after the callback returns.
    d->record(fileName);
}

void TFolderWrite::Commit()
{
    if (d->done)
        throw EFileError(u"%1: η αποθήκευση έχει ήδη ολοκληρωθεί"_s.arg(shown(d->target)));
    // The manifest is written after every file so that it lists them all. The staging folder is
    // synced after the flush so its entries are durable before they move.
    if (d->options.manifest)
        d->writeBytes(QString::fromUtf16(kFolderManifestName), d->manifestBytes(), false);
    d->flushStaged();
    if (syncFolder(d->staging) != 0)
        folderError(d->target, u"δεν γράφεται"_s, errno);
    // The swap is tried only when chosen at construction. Both a false return and a non-swap save
    // go through commitInPlace.
    if (!(d->swap && d->commitBySwap())) {
        if (d->swap) {
            // The folder changed since the staging began, or the file system cannot swap: the
            // staged files move in one by one (same file system, so each move is a rename).
            struct stat st;
            // The target may have been removed since construction, so it is created again.
            if (::stat(nativePath(d->target).constData(), &st) != 0 && !QDir().mkpath(d->target))
                folderError(d->target, u"δεν δημιουργείται"_s, errno);
        }
        d->commitInPlace();
    }
    d->staging.clear();
    d->done = true;
}

// Ends with a separator.
QString TFolderWrite::Target() const { return d->target + u'/'; }
QString TFolderWrite::TargetPath(const QString &fileName) const { return d->targetPath(fileName); }
QString TFolderWrite::SaveId() const { return d->options.saveId; }

// Staging order; the manifest is not included.
QStringList TFolderWrite::FileNames() const
{
    QStringList names;
    for (const Impl::Staged &s : d->staged)
        names.append(s.name);
    return names;
}

// --- Reading --------------------------------------------------------------------------------

bool HasFolderManifest(const QString &folder)
{
    // Tests existence only; the contents are not read.
    return QFileInfo::exists(QDir(folder).filePath(QString::fromUtf16(kFolderManifestName)));
}

// Throws EFileError if the manifest cannot be opened or is damaged. saveId and time are taken as
// they are. Each file entry needs a valid name, a non-negative size and a 64-character checksum;
// only the checksum's length is checked.
TFolderManifest ReadFolderManifest(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromUtf16(kFolderManifestName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(u"%1: το αρχείο δεν ανοίγει (%2)"_s.arg(shown(path), file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const auto damaged = [&] { return EFileError(u"%1: το αρχείο είναι κατεστραμμένο"_s.arg(shown(path))); };
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw damaged();
    const QJsonObject root = doc.object();
    TFolderManifest manifest;
    manifest.saveId = root.value(u"saveId"_s).toString();
    manifest.time = root.value(u"time"_s).toString();
    if (!root.value(u"files"_s).isArray())
        throw damaged();
    for (const QJsonValue &v : root.value(u"files"_s).toArray()) {
        const QJsonObject o = v.toObject();
        TFolderManifest::File f;
        f.name = o.value(u"name"_s).toString();
        // A missing size reads as -1, which fails the check below.
        f.size = qint64(o.value(u"size"_s).toDouble(-1));
        f.sha256 = o.value(u"sha256"_s).toString().toLatin1();
        if (!validName(f.name) || f.size < 0 || f.sha256.size() != 64)
            throw damaged();
        manifest.files.push_back(std::move(f));
    }
    return manifest;
}

// A marker counts even as a dangling link, through the isSymLink test. A folder without a manifest
// passes unchecked. Files that the manifest does not list are ignored.
void VerifyFolder(const QString &folder)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QString::fromUtf16(kFolderIncompleteName))).exists()
        || QFileInfo(dir.filePath(QString::fromUtf16(kFolderIncompleteName))).isSymLink())
        throw EFileError(u"Ο φάκελος \"%1\" δεν αποθηκεύτηκε ολόκληρος: η αποθήκευση διακόπηκε πριν τελειώσει."_s
                             .arg(shown(folder)));
    if (!HasFolderManifest(folder))
        return;
    const TFolderManifest manifest = ReadFolderManifest(folder);
    QStringList bad;
    for (const TFolderManifest::File &f : manifest.files) {
        const QString path = dir.filePath(f.name);
        QFile file(path);
        const QFileInfo info(path);
        // A link, a non-regular file, a size that differs or a file that cannot be opened is
        // counted as bad without hashing.
        if (info.isSymLink() || !info.isFile() || info.size() != f.size || !file.open(QIODevice::ReadOnly)) {
            bad.append(f.name);
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file) || hash.result().toHex() != f.sha256)
            bad.append(f.name);
    }
    if (bad.isEmpty())
        return;
    // Chooses the singular or the plural message by how many files are bad.
    const QString what = bad.size() == 1
        ? u"το αρχείο %1 δεν είναι αυτό που αποθηκεύτηκε"_s.arg(bad.front())
        : u"τα αρχεία %1 δεν είναι αυτά που αποθηκεύτηκαν"_s.arg(bad.join(u", "_s));
    throw EFileError(u"Ο φάκελος \"%1\" δεν είναι ακέραιος: %2."_s.arg(shown(folder), what));
}
