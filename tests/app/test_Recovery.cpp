// Nothing typed is lost: the real window with its autosave, the copy gone after a save or a close,
// and the termination signals reaching the event loop.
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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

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
