// Nothing typed is lost: the real window with its autosave, the copy gone after a save or a close,
// the termination signals reaching the event loop, and the program itself in a child process,
// killed outright or terminated by the system, then started again.
#include "AppUiPort.h"
#include "AutoSave.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "ProsforaSuppl.h"
#include "RecoveryCopy.h"
#include "TermSignals.h"
#include "TestSupport.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Recovery : ::testing::Test {
    TBoxCapture boxes;
    QTemporaryDir dir;
    QString saves, package;
    std::unique_ptr<TfrmProsforaSuppl> window;
    QStringList asked;
    int choice = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saves = dir.filePath(u"docs/ORVEL/SAVES"_s);
        package = dir.filePath(u"pkg"_s);
        WriteDemoTender(package, 6, true);
        CreateDataModules();
        SetSavesFolders(saves);
        TAppUiPort::ChoiceHook = [this](const QString &text, const QStringList &) {
            asked << text;
            return choice;
        };
    }
    void TearDown() override
    {
        TAppUiPort::ChoiceHook = nullptr;
        window.reset();
        DestroyDataModules();
    }
    // A start of the program in this process, with its question answered by `choice`.
    void startHere()
    {
        window = std::make_unique<TfrmProsforaSuppl>();
        CreateSavesFolders(window->UiPort());
        window->StartRecovery(1min);
    }
    double price(int index)
    {
        TovClient &lines = *DmBrief->cdsProsforesD;
        lines.First();
        lines.MoveBy(index);
        return lines.FieldByName(u"EIDOS_PRICE_PROM"_s)->AsFloat();
    }
};

TEST_F(Recovery, AutosaveInTheWindowAndTheCopyGoneAfterASaveOrAClose)
{
    startHere();
    EXPECT_TRUE(asked.isEmpty());
    TAutoSaver *saver = window->AutoSaver();
    ASSERT_NE(saver, nullptr);
    ReadTenderThroughMenu(*window, package);
    EXPECT_FALSE(saver->HasChangesToCopy());
    FillDemoParticipant(*DmBrief);
    PriceDemoLine(*DmBrief, 0, 9.5);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->WaitForWrite();
    ASSERT_TRUE(QFile::exists(saver->Folder() + u"cdsProsforesD"_s));

    // A completed work-file save: the copy goes.
    TAppUiPort::HourglassHook = [](int) {};
    TAppUiPort::ChooserHook = [this](TfrmGetDir &chooser) {
        QDir().mkpath(dir.filePath(u"work"_s));
        chooser.SetStartFolder(dir.filePath(u"work"_s));
        chooser.ShowPathBox();
        return true;
    };
    window->mniSaveTemp->trigger();
    TAppUiPort::ChooserHook = nullptr;
    TAppUiPort::HourglassHook = nullptr;
    ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(window->FOfferSaved);
    EXPECT_FALSE(QDir(saver->Folder()).exists());

    // A change, its copy, then the window closed with the offer let go: the copy goes too.
    PriceDemoLine(*DmBrief, 1, 3);
    ASSERT_TRUE(saver->WriteIfChanged());
    saver->WaitForWrite();
    ASSERT_TRUE(QDir(saver->Folder()).exists());
    boxes.Answers = {TUiPort::No};
    QCloseEvent event;
    QCoreApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_FALSE(QDir(saver->Folder()).exists());
}

TEST_F(Recovery, TheSignalHandlerOnlyWakesTheEventLoop)
{
    TTerminationSignals watcher;
    QSignalSpy terminate(&watcher, &TTerminationSignals::Terminate);
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    EXPECT_TRUE(terminate.count() == 2 || terminate.wait(5000));
    if (terminate.count() < 2)
        terminate.wait(5000);
    ASSERT_EQ(terminate.count(), 2);
    EXPECT_EQ(terminate.at(0).at(0).toInt(), SIGHUP);
    EXPECT_EQ(terminate.at(1).at(0).toInt(), SIGTERM);
}

} // namespace

// --- The program in a child process ----------------------------------------------------------
//
// The test program runs itself again with kRecoveryChildFlag as the program: the real window with
// the wiring of main(), its autosave interval from LYSSOR_AUTOSAVE_SECONDS. It reads the demo
// package, fills in the participant and prices the first lines, then says "ready" on its standard
// output and waits for the parent's signal:
//   "copied": once the autosave has put the copy on disk;
//   "typed":  at once, with one more price still in its editor (not posted).
// Arguments: MODE SAVES PACKAGE PRICE...
int RunRecoveryChild(const QStringList &arguments)
{
    // Never outlive the test that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (arguments.size() < 4)
        return 2;
    const QString mode = arguments.at(0);
    const QString saves = arguments.at(1);
    const QString package = arguments.at(2);
    const QStringList prices = arguments.mid(3);
    // Nothing may wait for a user: boxes go to the standard error, a recovery question is put off.
    TUiHooks::ErrorBoxHook = [](const QString &text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); };
    TUiHooks::MessageHook = [](const QString &text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); };
    TAppUiPort::ChoiceHook = [](const QString &, const QStringList &) { return 1; };
    const auto ready = [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    };

    CreateDataModules();
    int result = 0;
    {
        TfrmProsforaSuppl window;
        SetSavesFolders(saves);
        CreateSavesFolders(window.UiPort());
        TTerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TTerminationSignals::Terminate, &window, [&window] { window.EndSession(); });
        window.StartRecovery(AutosaveInterval(QSettings(saves + u"/settings.ini"_s, QSettings::IniFormat)));
        ReadTenderThroughMenu(window, package);
        FillDemoParticipant(*DmBrief);
        for (qsizetype i = 0; i < prices.size(); ++i)
            PriceDemoLine(*DmBrief, int(i), prices.at(i).toDouble());
        if (mode == u"copied") {
            QObject::connect(window.AutoSaver(), &TAutoSaver::CopyWritten, &window, ready, Qt::SingleShotConnection);
        } else {
            TovClient &lines = *DmBrief->cdsProsforesD;
            lines.First();
            lines.Edit();
            lines.FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(77.5);
            ready();
        }
        QTimer::singleShot(60s, [] { QCoreApplication::exit(3); });
        result = QCoreApplication::exec();
    }
    DestroyDataModules();
    return result;
}

namespace {

// The parent's side: the child started, its "ready" awaited; the QProcess kills it when it goes.
class ProgramRun {
public:
    ProgramRun(const QString &mode, const QString &saves, const QString &package, const QStringList &prices,
               const QString &autosaveSeconds, const QString &dataHome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LYSSOR_AUTOSAVE_SECONDS"_s, autosaveSeconds);
        // Each program its own catalogue: a second window would show the first one's as read-only.
        env.insert(u"XDG_DATA_HOME"_s, dataHome);
        m_process.setProcessEnvironment(env);
        // Started in the test's folder: the folder an earlier test left this process in may be gone.
        m_process.setWorkingDirectory(package);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QString::fromLatin1(kRecoveryChildFlag), mode, saves, package} + prices);
    }
    // Waits for the child's "ready"; false when it ended or took too long.
    bool WaitReady()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains("ready\n")) {
            if (m_process.state() == QProcess::NotRunning || clock.hasExpired(60000))
                return false;
            m_process.waitForReadyRead(500);
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }
    // Sends the signal and waits for the end; the exit code, or -1 for a death by signal.
    int End(int signalNumber)
    {
        ::kill(pid_t(m_process.processId()), signalNumber);
        if (!m_process.waitForFinished(60000))
            return -2;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // What went wrong, for a failed test's message.
    std::string Errors()
    {
        return u"exit %1, %2: %3"_s.arg(m_process.exitCode()).arg(m_process.errorString(),
                                                                 QString::fromLocal8Bit(m_process.readAllStandardError()))
            .toStdString();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

struct RecoveryAfterTheProgram : Recovery {
    QString dataHome(const QString &name) { return dir.filePath(u"data-"_s + name); }
};

TEST_F(RecoveryAfterTheProgram, KilledAfterTheIntervalEveryTypedValueComesBack)
{
    ProgramRun program(u"copied"_s, saves, package, {u"11.5"_s, u"22.25"_s, u"33"_s}, u"1"_s, dataHome(u"a"_s));
    ASSERT_TRUE(program.WaitReady()) << program.Errors();
    EXPECT_EQ(program.End(SIGKILL), -1);

    choice = 0;   // «Επαναφορά»
    startHere();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).contains(u"6 γραμμές προσφοράς"_s)) << asked.at(0).toStdString();
    EXPECT_FALSE(window->FOfferSaved);
    EXPECT_EQ(price(0), 11.5);
    EXPECT_EQ(price(1), 22.25);
    EXPECT_EQ(price(2), 33);
    EXPECT_EQ(DmBrief->cdsSupplier->FieldByName(u"SUPPLIER_NAME"_s)->AsString(), u"Ιατρικά Είδη Α.Ε."_s);
}

TEST_F(RecoveryAfterTheProgram, TerminatedBySignalTheCopyIsWrittenWithTheValueInItsEditor)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // An interval far away: only the signal writes the copy.
        ProgramRun program(u"typed"_s, saves, package, {u"5"_s, u"6"_s}, u"3600"_s, dataHome(u"b"_s));
        ASSERT_TRUE(program.WaitReady()) << program.Errors();
        EXPECT_EQ(program.End(signalNumber), 0) << program.Errors();

        asked.clear();
        choice = 0;
        startHere();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(price(0), 77.5);
        EXPECT_EQ(price(1), 6);
        // Restored, the copy is this instance's: the next round starts with none to offer.
        window.reset();
        ASSERT_TRUE(RemoveRecoveryCopy(RecoveryFolder()));
    }
}

TEST_F(RecoveryAfterTheProgram, TwoProgramsKeepTheirOwnCopies)
{
    ProgramRun first(u"copied"_s, saves, package, {u"1"_s}, u"1"_s, dataHome(u"c"_s));
    ASSERT_TRUE(first.WaitReady()) << first.Errors();
    ProgramRun second(u"copied"_s, saves, package, {u"2"_s}, u"1"_s, dataHome(u"d"_s));
    ASSERT_TRUE(second.WaitReady()) << second.Errors();
    first.End(SIGKILL);
    second.End(SIGKILL);

    // Asked about both, newest first: put off the second program's, restore the first's.
    QList<int> answers{1, 0, 0};
    TAppUiPort::ChoiceHook = [&](const QString &text, const QStringList &) {
        asked << text;
        return answers.takeFirst();
    };
    startHere();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(price(0), 1);
    ASSERT_EQ(FindRecoveryCopies().size(), 1u);

    // The next start offers the one put off, with the second program's value.
    window.reset();
    asked.clear();
    startHere();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(price(0), 2);
}

} // namespace
