#pragma once

// One save of a folder of files, whole or not at all.
//
// Every file is written into a staging folder on the target's file system; Commit() flushes them
// all to the disk, then puts the whole set in place and removes the files of an earlier save that
// this save no longer writes. A folder that holds nothing but files of ours is swapped with the staging folder
// in one step (the old contents are never mixed with the new). A folder that also holds files of
// the user gets the new files renamed in one by one, under a marker that makes every reader
// refuse the folder until the last rename is done. Our own folders end with a manifest of names,
// sizes and SHA-256 checksums, written last, which the reload verifies.
//
// No file is written through a symbolic link: a link named like a file of the save is replaced by
// the file. An object that is not committed (an error, a cancel) leaves the target as it was and
// removes its staging when it goes.
//
// QtCore only, no questions to the user: it may run on a worker thread (one object per thread).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TFolderWrite {
public:
    struct Options {
        // Names of the files that a save of this kind writes. Those present in the target that this
        // save does not write are removed when it is committed; any other file in the target is
        // the user's and is kept.
        QStringList ownedNames;
        // Our own folder (work folder, archive, recovery copy): a manifest is written last.
        // The office's folders (media) carry exactly their dataset files.
        bool manifest = true;
        // The save's id in the manifest; empty: a fresh one. Folders written together as one save
        // (the two archives of one offer) may share it.
        QString saveId;
    };

    // Prepares the staging folder. The target and its parents are created when missing. EFileError
    // when the target is not a folder or cannot be written.
    TFolderWrite(const QString &targetFolder, Options options);
    ~TFolderWrite();
    TFolderWrite(const TFolderWrite &) = delete;
    TFolderWrite &operator=(const TFolderWrite &) = delete;

    // Stages a file from its bytes; a name staged again replaces the earlier file. EFileError names the target's file and the system's reason.
    void AddBytes(const QString &fileName, const QByteArray &bytes);
    // Stages a file that `write` writes at the path it is given (inside the staging folder).
    // Errors of `write` propagate, naming the target's file rather than the staging one.
    void AddFile(const QString &fileName, const std::function<void(const QString &path)> &write);

    // Puts the staged files in place (see above). After it the object holds nothing more.
    void Commit();
    // Drops the staging now (the destructor does the same when not committed).
    void Abandon();

    // The target folder, absolute, with a trailing separator.
    QString Target() const;
    // The path inside the target a staged file will have once committed.
    QString TargetPath(const QString &fileName) const;
    // The names staged so far, in order.
    QStringList FileNames() const;
    QString SaveId() const;

    struct Impl;

private:
    Impl *d;
};

// The manifest of our own folders, and the marker of a commit that did not finish.
inline constexpr char16_t kFolderManifestName[] = u"lyssor-manifest.json";
inline constexpr char16_t kFolderIncompleteName[] = u".lyssor-incomplete";

// What a folder's manifest says about it.
struct TFolderManifest {
    struct File {
        QString name;
        qint64 size = 0;
        QByteArray sha256;   // hex
    };
    QString saveId;
    QString time;            // ISO 8601, local time
    std::vector<File> files;
};

// Whether the folder carries a manifest.
bool HasFolderManifest(const QString &folder);
// The folder's manifest; EFileError when it is absent or cannot be read.
TFolderManifest ReadFolderManifest(const QString &folder);

// Refuses (EFileError, Greek, naming the folder and the files) a folder left by a commit that did
// not finish, or whose files do not match its manifest (missing, another size, another checksum).
// A folder without a manifest passes: the office's packages, media and older saves carry none.
void VerifyFolder(const QString &folder);

// Writes the bytes whole to an open descriptor, through interrupted and short writes. 0 when
// done, else the system's error number (ENOSPC when the system writes nothing without saying why).
int WriteAllBytes(int fd, const QByteArray &bytes);

// The Greek reason for a system error number ("δεν υπάρχει ελεύθερος χώρος στον δίσκο", ...).
QString SystemErrorText(int errorNumber);

// For tests: the n-th step (1-based) of the next writes fails as if the system said `errorNumber`
// (each file written, each flush, each rename and each removal is a step); 0 turns it off.
void SetFolderWriteFault(int step, int errorNumber);
