// The folder write: a save interrupted at any step leaves the previous folder exactly, a finished
// one the new folder exactly; files of the user stay; links are replaced, never written through.
#include "Errors.h"
#include "FolderWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <sys/mount.h>

namespace {

using Contents = std::map<QString, QByteArray>;

// The manifest name comes from the UTF-16 constant kFolderManifestName.
QString manifestName() { return QString::fromUtf16(kFolderManifestName); }

// Every entry of a folder with its bytes (a link shows as "->target"), the manifest left out.
Contents contents(const QString &folder)
{
    Contents c;
    // Hidden and system entries are listed too, so leftover dot-files in the folder count as
    // differences.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.fileName() == manifestName())
            continue;
        // Links are checked before isDir because QFileInfo follows links. A link, even a dangling
        // one, records its target rather than what it points to.
        if (info.isSymLink()) {
            c[info.fileName()] = "->" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            c[info.fileName()] = "<dir>";
        } else {
            QFile f(info.filePath());
            f.open(QIODevice::ReadOnly);
            c[info.fileName()] = f.readAll();
        }
    }
    return c;
}

// The helper creates or truncates the file, and fails the test if it cannot be opened.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// These are the names the writer owns. An owned name missing from a save is removed, as cdsC is in
// the fault test, while other names in the target are left alone.
const QStringList kOwned{QStringLiteral("cdsA"), QStringLiteral("cdsB"), QStringLiteral("cdsC"), QStringLiteral("cdsD")};

// This is one complete save. The options are the owned names, whether to write a manifest, and a
// third option left empty; every file is added and then committed.
void save(const QString &folder, const Contents &files, bool manifest = true)
{
    TFolderWrite write(folder, {kOwned, manifest, {}});
    for (const auto &[name, bytes] : files)
        write.AddBytes(name, bytes);
    write.Commit();
}

struct FaultCase {
    const char *name;
    bool userFileInTarget;   // a file of the user forces the file-by-file commit
    bool manifest;
};

class FolderWriteFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FolderWriteFaults, EveryStepFailingLeavesTheOldFolderAndTheLastStepGivesTheNew)
{
    const FaultCase c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("offer"));
    const Contents oldFiles{{QStringLiteral("cdsA"), "old A"}, {QStringLiteral("cdsB"), "old B"}, {QStringLiteral("cdsC"), "old C"}};
    const Contents newFiles{{QStringLiteral("cdsA"), "new A, longer"}, {QStringLiteral("cdsB"), "new B"}, {QStringLiteral("cdsD"), "new D"}};
    // The old state is written with the same manifest setting as the case, so a mix of folder
    // kinds is never tested.
    save(target, oldFiles, c.manifest);
    Contents expectedOld = oldFiles, expectedNew = newFiles;
    if (c.userFileInTarget) {
        writeFile(target + QStringLiteral("/notes.txt"), "the user's");
        expectedOld[QStringLiteral("notes.txt")] = expectedNew[QStringLiteral("notes.txt")] = "the user's";
    }

    int failures = 0;
    // Fault number step is injected as ENOSPC, and the steps rise until a save gets through, so
    // each earlier point of failure is hit once.
    for (int step = 1; step < 200; ++step) {
        SetFolderWriteFault(step, ENOSPC);
        bool committed = false;
        try {
            save(target, newFiles, c.manifest);
            committed = true;
        } catch (const EFileError &e) {
            ++failures;
            EXPECT_TRUE(e.message().contains(QStringLiteral("δεν υπάρχει ελεύθερος χώρος στον δίσκο"))) << e.message().toStdString();
        }
        // The fault is cleared before checking, so contents and VerifyFolder are never hit by it.
        SetFolderWriteFault(0, 0);
        SCOPED_TRACE(step);
        if (!committed) {
            // A failed save must leave exactly the old entries, including the user's file, and a
            // folder that still verifies.
            ASSERT_EQ(contents(target), expectedOld);
            EXPECT_NO_THROW(VerifyFolder(target));
            continue;
        }
        // The first save that succeeds must give exactly the new entries. The loop then stops,
        // because later steps would no longer fail.
        ASSERT_EQ(contents(target), expectedNew);
        EXPECT_NO_THROW(VerifyFolder(target));
        EXPECT_EQ(HasFolderManifest(target), c.manifest);
        // No staging or earlier folder is left beside the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("offer")});
        break;
    }
    // More than 8 failed steps shows that the injected faults reached many distinct points before
    // a save succeeded.
    EXPECT_GT(failures, 8);
}

// The three cases cover owned files only, a user's file forcing the file-by-file commit, and a
// folder without a manifest.
INSTANTIATE_TEST_SUITE_P(Commit, FolderWriteFaults,
                         ::testing::Values(FaultCase{"OnlyOurFiles", false, true}, FaultCase{"WithAFileOfTheUser", true, true},
                                           FaultCase{"MediumWithoutManifest", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FolderWrite, ALinkInTheTargetIsReplacedNeverWrittenThrough)
{
    // The test runs with and without a user's file, because that changes the commit path.
    for (bool userFile : {false, true}) {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("elsewhere"));
        writeFile(outside, "precious");
        const QString target = dir.filePath(QStringLiteral("offer"));
        QDir().mkpath(target);
        // cdsA links to a real file outside the target, and cdsB links to a path that does not
        // exist.
        ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/cdsA")));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), target + QStringLiteral("/cdsB")));
        if (userFile)
            writeFile(target + QStringLiteral("/notes.txt"), "mine");

        save(target, {{QStringLiteral("cdsA"), "A"}, {QStringLiteral("cdsB"), "B"}});
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "precious");
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/cdsA")).isSymLink());
        // Writing through the dangling link would have created nowhere beside the target.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
        EXPECT_EQ(contents(target)[QStringLiteral("cdsA")], "A");
        EXPECT_EQ(contents(target)[QStringLiteral("cdsB")], "B");
        // notes.txt exists afterwards only when it was there before.
        EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("/notes.txt")), userFile);
    }
}

TEST(FolderWrite, TheReaderRefusesAFolderThatIsNotWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("offer"));
    save(target, {{QStringLiteral("cdsA"), "A"}, {QStringLiteral("cdsB"), "B"}, {QStringLiteral("cdsC"), "C"}});
    EXPECT_NO_THROW(VerifyFolder(target));
    // The manifest must list the three saved files and carry a non-empty save id.
    const TFolderManifest manifest = ReadFolderManifest(target);
    EXPECT_EQ(manifest.files.size(), 3u);
    EXPECT_FALSE(manifest.saveId.isEmpty());

    struct Damage {
        const char *what;
        std::function<void()> apply;
        QString named;
    };
    const std::vector<Damage> damages{
        {"changed bytes", [&] { writeFile(target + QStringLiteral("/cdsB"), "X"); }, QStringLiteral("cdsB")},
        {"missing file", [&] { QFile::remove(target + QStringLiteral("/cdsC")); }, QStringLiteral("cdsC")},
        {"interrupted commit", [&] { writeFile(target + QStringLiteral("/.lyssor-incomplete"), ""); }, QStringLiteral("διακόπηκε")},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage starts from a fresh, whole save, so damages do not pile up.
        save(target, {{QStringLiteral("cdsA"), "A"}, {QStringLiteral("cdsB"), "B"}, {QStringLiteral("cdsC"), "C"}});
        d.apply();
        try {
            VerifyFolder(target);
            ADD_FAILURE() << "accepted";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.message().contains(d.named)) << e.message().toStdString();
        }
    }
}

TEST(FolderWrite, AnUncommittedWriteLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("offer"));
    save(target, {{QStringLiteral("cdsA"), "old"}});
    {
        TFolderWrite write(target, {kOwned, true, {}});
        write.AddBytes(QStringLiteral("cdsA"), "new");
        write.AddFile(QStringLiteral("cdsB"), [](const QString &path) { writeFile(path, "B"); });
    }
    EXPECT_EQ(contents(target), (Contents{{QStringLiteral("cdsA"), "old"}}));
    // No staging entry may be left beside the target either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("offer")});
}

TEST(FolderWrite, ErrorsNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    // 300 Greek letters take 600 bytes in UTF-8, beyond the 255-byte limit for a name on common
    // Linux file systems.
    const QString tooLong = QString(300, u'α');
    try {
        TFolderWrite write(dir.filePath(QStringLiteral("offer")), {kOwned, true, {}});
        write.AddBytes(tooLong, "x");
        ADD_FAILURE() << "written";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("το όνομα είναι πολύ μεγάλο"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(tooLong));
    }
    // Root ignores permission bits, so the locked-folder check runs only for other users.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QDir().mkpath(locked);
        // With read and execute but no write permission, nothing can be created inside locked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(save(locked + QStringLiteral("/offer"), {{QStringLiteral("cdsA"), "A"}}), EFileError);
    }
}

// A real full disk: a small memory file system, where the machine lets the test mount one.
TEST(FolderWrite, AFullDiskStopsTheSaveAndKeepsTheOldFolder)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(mountPoint);
    // Mounting needs privileges, so the test is skipped where the call fails.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here; the injected failures cover a full disk";
    const QString target = mountPoint + QStringLiteral("/offer");
    // 60 KiB fits in the 256 KiB file system. The second save needs 300 KiB while the old file is
    // still kept, so it must run out of space.
    save(target, {{QStringLiteral("cdsA"), QByteArray(60 * 1024, 'a')}});
    try {
        save(target, {{QStringLiteral("cdsA"), QByteArray(150 * 1024, 'b')}, {QStringLiteral("cdsB"), QByteArray(150 * 1024, 'c')}});
        ADD_FAILURE() << "saved on a full disk";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("δεν υπάρχει ελεύθερος χώρος στον δίσκο"))) << e.message().toStdString();
    }
    // After the failed save, the old 60 KiB file must be exactly as it was.
    EXPECT_EQ(contents(target), (Contents{{QStringLiteral("cdsA"), QByteArray(60 * 1024, 'a')}}));
    EXPECT_NO_THROW(VerifyFolder(target));
    ::umount(QFile::encodeName(mountPoint).constData());
}

} // namespace
