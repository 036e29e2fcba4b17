// The autosave of the recovery copy and the start-up question, on a demo offer in a temporary save
// tree: when the copy is written, what it holds, and what the next start makes of it.
#include "WorkFixture.h"

#include "AutoSave.h"
#include "Errors.h"
#include "RecoveryCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The timers and the worker's answer need an event loop.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_workflow";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until the saver has written a copy, or the time is up; true when written.
bool waitForCopy(TAutoSaver &saver, std::chrono::milliseconds limit = 20s)
{
    QEventLoop loop;
    bool written = false;
    QObject::connect(&saver, &TAutoSaver::CopyWritten, &loop, [&] {
        written = true;
        loop.quit();
    });
    QObject::connect(&saver, &TAutoSaver::CopyFailed, &loop, [&] { loop.quit(); });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return written;
}

// Runs the event loop for a while.
void spin(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

class Autosave : public WorkFixture {
protected:
    void SetUp() override
    {
        ensureApplication();
        qunsetenv("LYSSOR_AUTOSAVE_SECONDS");
        WorkFixture::SetUp();
        SetRecoveryInstanceName(QStringLiteral("20261213-101500-4242"));
    }
    void TearDown() override
    {
        saver.reset();
        instance.reset();
        SetRecoveryInstanceName(QString());
        WorkFixture::TearDown();
    }
    // Reads the tender and starts the autosave of this instance's copy.
    void start(std::chrono::milliseconds interval, int lines = 6)
    {
        readTender(lines, true);
        instance = std::make_unique<TRecoveryInstance>();
        saver = std::make_unique<TAutoSaver>(ui, *brief, *lookups, instance->Name(), instance->Folder(), interval);
        saver->OfferLoaded();
    }
    double price(int index)
    {
        TovClient &lines = *brief->cdsProsforesD;
        lines.First();
        lines.MoveBy(index);
        return F(lines, "EIDOS_PRICE_PROM")->AsFloat();
    }

    std::unique_ptr<TRecoveryInstance> instance;
    std::unique_ptr<TAutoSaver> saver;
};

TEST_F(Autosave, IntervalFromTheEnvironmentOverTheSettingOverSixtySeconds)
{
    struct Case {
        const char *environment;   // null: unset
        QVariant setting;          // null: unset
        std::chrono::milliseconds expected;
    } cases[] = {
        {nullptr, {}, 60s},
        {nullptr, 30, 30s},
        {nullptr, 0, 60s},
        {nullptr, QStringLiteral("πολύ"), 60s},
        {"3", 30, 3s},
        {"3", {}, 3s},
        {"0", 30, 30s},
        {"-2", {}, 60s},
        {"λίγο", 45, 45s},
    };
    for (const Case &c : cases) {
        QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.clear();
        if (!c.setting.isNull())
            settings.setValue(AutosaveIntervalKey(), c.setting);
        if (c.environment)
            qputenv("LYSSOR_AUTOSAVE_SECONDS", c.environment);
        else
            qunsetenv("LYSSOR_AUTOSAVE_SECONDS");
        EXPECT_EQ(AutosaveInterval(settings), c.expected) << (c.environment ? c.environment : "-") << " "
                                                          << c.setting.toString().toStdString();
    }
    qunsetenv("LYSSOR_AUTOSAVE_SECONDS");
}

TEST_F(Autosave, APostedChangeIsCopiedAfterAPauseAndTheEditInProgressIsLeftAlone)
{
    start(2s);
    EXPECT_FALSE(saver->HasChangesToCopy());   // the tender just read is on disk already
    EXPECT_FALSE(QDir(instance->Folder()).exists());

    priceLine(0, 12.5);
    priceLine(1, 0.75, 3);
    EXPECT_TRUE(saver->HasChangesToCopy());
    EXPECT_FALSE(saver->Writing());   // nothing is written while the user types
    // The user goes on typing into line 2 and leaves the value in the record, unposted.
    TovClient &lines = *brief->cdsProsforesD;
    lines.First();
    lines.MoveBy(2);
    lines.Edit();
    F(lines, "EIDOS_PRICE_PROM")->SetAsFloat(99);

    ASSERT_TRUE(waitForCopy(*saver));
    EXPECT_FALSE(saver->HasChangesToCopy());
    // The editing is as the user left it.
    EXPECT_EQ(lines.State(), TDataSetState::dsEdit);
    EXPECT_EQ(F(lines, "EIDOS_PRICE_PROM")->AsFloat(), 99);
    lines.Cancel();

    // The copy is the offer as posted: reloaded, every dataset is as it is in memory.
    const std::vector<TovClient *> all = allDataSets();
    std::vector<std::string> before;
    for (TovClient *ds : all)
        before.push_back(contents(*ds));
    WriteDemoTender(dir.filePath(QStringLiteral("other")), 3, false);
    ui.answerFolder(dir.filePath(QStringLiteral("other")));
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    ReloadWorkFolder(ui, *brief, *lookups, instance->Folder());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(contents(*all[i]) == before[i]) << all[i]->Name.toStdString();
    EXPECT_EQ(price(0), 12.5);
    EXPECT_EQ(price(2), 0);
}

// The timer takes the packets a part at a time, in turns of the event loop; whatever is typed
// between the turns is in the copy all the same.
TEST_F(Autosave, PacketsTakenInTurnsWithTypingBetweenMakeTheOfferAsPosted)
{
    start(1h);
    priceLine(0, 1);
    // Each call takes one part; a price typed after each of the first turns.
    int turns = 0;
    while (!saver->TakePackets(0ms)) {
        if (++turns <= 4)
            priceLine(turns, 10 + turns);
    }
    EXPECT_GT(turns, 4);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->WaitForWrite();

    const std::vector<TovClient *> all = allDataSets();
    std::vector<std::string> before;
    for (TovClient *ds : all)
        before.push_back(contents(*ds));
    ReloadWorkFolder(ui, *brief, *lookups, instance->Folder());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(contents(*all[i]) == before[i]) << all[i]->Name.toStdString();
    EXPECT_EQ(price(4), 14);
}

TEST_F(Autosave, WrittenAfterAQuarterIntervalPauseAndAtTheLatestOneIntervalAfterTheFirstChange)
{
    // Typing goes on, a change every tenth of a second for twice the interval: the copy is
    // written while it goes on, but never twice within a quarter of the interval.
    start(1200ms);
    int writes = 0;
    QObject::connect(saver.get(), &TAutoSaver::CopyWritten, [&] { ++writes; });
    QElapsedTimer typing;
    typing.start();
    int price = 1;
    while (typing.elapsed() < 2400) {
        priceLine(price % 6, price);
        ++price;
        spin(100ms);
    }
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 2400 / 300 + 1);
    // Once the typing stops, the last change is in the copy within the interval; the copy may
    // have been written during the last tenth of a second already.
    if (saver->HasChangesToCopy()) {
        ASSERT_TRUE(waitForCopy(*saver, 5s));
    }
    EXPECT_FALSE(saver->HasChangesToCopy());
    // No change, no write.
    EXPECT_FALSE(saver->WriteIfChanged());
}

TEST_F(Autosave, ASaveOrADecisionRemovesTheCopy)
{
    start(1min);
    priceLine(0, 4);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->WaitForWrite();
    ASSERT_TRUE(QFile::exists(instance->Folder() + QStringLiteral("cdsProsforesD")));
    saver->OfferSaved();
    EXPECT_FALSE(QDir(instance->Folder()).exists());
    EXPECT_FALSE(saver->HasChangesToCopy());

    // A write in flight when the offer is saved does not bring the copy back.
    priceLine(1, 5);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->OfferSaved();
    spin(200ms);
    EXPECT_FALSE(QDir(instance->Folder()).exists());

    priceLine(2, 6);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->Discard();
    EXPECT_FALSE(QDir(instance->Folder()).exists());
    priceLine(3, 7);
    EXPECT_FALSE(saver->WriteIfChanged());
}

TEST_F(Autosave, SaveNowPostsTheEditInProgressAndWritesAtOnce)
{
    start(1min);
    TovClient &lines = *brief->cdsProsforesD;
    lines.First();
    lines.Edit();
    F(lines, "EIDOS_PRICE_PROM")->SetAsFloat(8.5);
    saver->SaveNow();
    EXPECT_EQ(lines.State(), TDataSetState::dsBrowse);
    ASSERT_EQ(FindRecoveryCopies().size(), 0u);   // this instance still runs
    instance.reset();
    const std::vector<TFoundCopy> found = FindRecoveryCopies();
    ASSERT_EQ(found.size(), 1u);
    ReloadWorkFolder(ui, *brief, *lookups, found[0].folder);
    EXPECT_EQ(price(0), 8.5);
}

// --- The start-up question -------------------------------------------------------------------

class RecoveryStart : public Autosave {
protected:
    // A copy left by an instance that ended: the offer priced, written, the instance gone.
    QString leaveCopy(const QString &name, double firstPrice)
    {
        readTender(4, true);
        priceLine(0, firstPrice);
        TRecoveryInstance ended(name);
        WriteRecoverySnapshot(TakeRecoverySnapshot(*brief, *lookups, name), ended.Folder());
        return ended.Folder();
    }
    const QStringList buttons{QStringLiteral("Επαναφορά"), QStringLiteral("Όχι τώρα"), QStringLiteral("Διαγραφή")};
};

TEST_F(RecoveryStart, RestoreBringsTheOfferBackUnsavedAsThisInstancesCopy)
{
    const QString left = leaveCopy(QStringLiteral("20261212-090000-111"), 17.25);
    // Something else in memory, as after a start.
    WriteDemoTender(dir.filePath(QStringLiteral("other")), 2, false);
    ui.answerFolder(dir.filePath(QStringLiteral("other")));
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    ui.offerSaved = true;

    TRecoveryInstance me(QStringLiteral("20261213-100000-222"));
    ui.choices = {0};
    ASSERT_TRUE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.choiceButtons.at(0), buttons);
    const QString question = ui.questions.at(0);
    EXPECT_TRUE(question.contains(QStringLiteral("Ιατρικά Είδη Παπαδόπουλος Α.Ε."))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("4 γραμμές προσφοράς"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 4);
    EXPECT_EQ(price(0), 17.25);
    // The copy is now this instance's: kept until it writes a newer one or the offer is saved.
    EXPECT_FALSE(QDir(left).exists());
    EXPECT_TRUE(QFile::exists(me.Folder() + QStringLiteral("cdsProsforesD")));
    EXPECT_TRUE(FindRecoveryCopies().empty());
}

TEST_F(RecoveryStart, NotNowKeepsDeleteAsksAgainAndANewerSaveSupersedes)
{
    const QString first = leaveCopy(QStringLiteral("20261212-090000-111"), 1);
    TRecoveryInstance me(QStringLiteral("20261213-100000-222"));

    ui.choices = {1};   // «Όχι τώρα»
    EXPECT_FALSE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    EXPECT_TRUE(QDir(first).exists());
    // «Διαγραφή», then No to the second question: still there; then Yes: gone.
    ui.choices = {2, 2};
    ui.confirmations = {false, true};
    EXPECT_FALSE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    EXPECT_TRUE(QDir(first).exists());
    EXPECT_FALSE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    EXPECT_FALSE(QDir(first).exists());
    EXPECT_EQ(ui.questions.size(), 3);

    // A copy older than a completed save of the same offer is older work: not offered, removed.
    const QString second = leaveCopy(QStringLiteral("20261212-091500-333"), 2);
    spin(20ms);
    saveTo(QStringLiteral("work"));
    EXPECT_TRUE(FindRecoveryCopies().empty());
    EXPECT_FALSE(QDir(second).exists());
}

TEST_F(RecoveryStart, ALiveInstancesCopyIsNotOffered)
{
    leaveCopy(QStringLiteral("20261212-090000-111"), 1);
    // The instance still runs: it holds its lock.
    QLockFile alive(RecoveryRoot() + QStringLiteral("20261212-090000-111.lock"));
    ASSERT_TRUE(alive.tryLock(0));
    EXPECT_TRUE(FindRecoveryCopies().empty());
    alive.unlock();
    EXPECT_EQ(FindRecoveryCopies().size(), 1u);
}

TEST_F(RecoveryStart, TwoInstancesKeepTwoCopiesNewestAskedFirst)
{
    const QString older = leaveCopy(QStringLiteral("20261212-090000-111"), 1);
    spin(20ms);
    const QString newer = leaveCopy(QStringLiteral("20261212-090000-112"), 2);
    const std::vector<TFoundCopy> found = FindRecoveryCopies();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].folder, newer);
    EXPECT_EQ(found[1].folder, older);
    EXPECT_EQ(found[0].info.instance, QStringLiteral("20261212-090000-112"));

    TRecoveryInstance me(QStringLiteral("20261213-100000-222"));
    ui.choices = {1, 0};   // not now for the newer, restore the older
    ASSERT_TRUE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    EXPECT_EQ(price(0), 1);
    EXPECT_TRUE(QDir(newer).exists());
}

TEST_F(RecoveryStart, ADamagedCopyIsOfferedAsDamagedNeverLoadedSilently)
{
    struct Case {
        const char *what;
        std::function<void(const QString &folder)> damage;
        QString named;   // the file the question names
    };
    const Case cases[] = {
        {"a byte changed",
         [](const QString &folder) {
             QFile f(folder + QStringLiteral("cdsProsforesD"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
             f.seek(0);
             f.write(bytes);
         },
         QStringLiteral("cdsProsforesD")},
        {"a file missing", [](const QString &folder) { QFile::remove(folder + QStringLiteral("cdsSupplier")); },
         QStringLiteral("cdsSupplier")},
        {"its description cut",
         [](const QString &folder) { QFile::resize(folder + RecoveryInfoFileName(), 10); },
         RecoveryInfoFileName()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = leaveCopy(QStringLiteral("20261212-090000-111"), 3);
        c.damage(folder);
        const std::vector<TFoundCopy> found = FindRecoveryCopies();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].damaged, QStringList{c.named});
        EXPECT_TRUE(RecoveryQuestion(found[0]).contains(QStringLiteral("κατεστραμμένο")));
        EXPECT_TRUE(RecoveryQuestion(found[0]).contains(c.named));
        // Delete it after being told.
        TRecoveryInstance me(QStringLiteral("20261213-100000-222"));
        ui.choices = {2};
        ui.confirmations = {true};
        EXPECT_FALSE(OfferRecoveryCopies(ui, *brief, *lookups, me));
        EXPECT_FALSE(QDir(folder).exists());
    }
    // Asked to restore a copy whose lines file is damaged, the read stops with its error, the
    // offer in memory stays as it was and the copy stays for another try.
    const QString folder = leaveCopy(QStringLiteral("20261212-090000-111"), 3);
    priceLine(0, 8);
    QFile::resize(folder + QStringLiteral("cdsProsforesD"), 40);
    TRecoveryInstance me(QStringLiteral("20261213-100000-222"));
    ui.choices = {0};
    EXPECT_THROW(OfferRecoveryCopies(ui, *brief, *lookups, me), EDatabaseError);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(price(0), 8);
    // What still reads is brought back once the user knows: a copy that lost a reference table.
    ASSERT_TRUE(RemoveRecoveryCopy(folder));
    leaveCopy(QStringLiteral("20261212-090000-111"), 3);
    priceLine(0, 8);
    QFile::remove(folder + QStringLiteral("cdsLkNomisma"));
    ui.choices = {0};
    EXPECT_TRUE(OfferRecoveryCopies(ui, *brief, *lookups, me));
    EXPECT_EQ(price(0), 3);
    EXPECT_TRUE(ui.questions.back().contains(QStringLiteral("cdsLkNomisma")));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_FALSE(QDir(RecoveryRoot() + QStringLiteral(".restore")).exists());
}

} // namespace
