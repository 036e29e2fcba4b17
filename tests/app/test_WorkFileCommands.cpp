// The work-file, media and medium commands through the real window's menu, offscreen.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"
#include "RecoveryCopy.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

struct WindowCommands : TWindowFixture {
    // One entry per chooser: the folder to choose (typed in the path box when it is shown), or
    // empty to cancel.
    std::deque<QString> choices;
    QStringList captions;
    int hourglassMs = 0;

    void SetUp() override
    {
        TWindowFixture::SetUp();
        SetSavesFolders(dir.filePath(u"docs/ORVEL/SAVES"_s));
        CreateSavesFolders(window->UiPort());
        TAppUiPort::ChooserHook = [this](TfrmGetDir &chooser) {
            captions << chooser.windowTitle();
            EXPECT_FALSE(choices.empty()) << "unexpected chooser";
            if (choices.empty())
                return false;
            const QString folder = choices.front();
            choices.pop_front();
            if (folder.isEmpty())
                return false;
            QDir().mkpath(folder);
            chooser.SetStartFolder(folder);
            chooser.edtPath->setText(folder);
            return true;
        };
        TAppUiPort::HourglassHook = [this](int ms) { hourglassMs += ms; };
    }
    void TearDown() override
    {
        TAppUiPort::ChooserHook = nullptr;
        TAppUiPort::HourglassHook = nullptr;
        TWindowFixture::TearDown();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A composite demo tender read through the menu, with a named participant and two priced lines.
    void readAndFill()
    {
        WriteDemoTender(path(u"pkg"_s), 4, true);
        choices.push_back(path(u"pkg"_s));
        window->mniDiag->trigger();
        ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
        FillDemoParticipant(*DmBrief);
        for (int i : {0, 2})
            PriceDemoLine(*DmBrief, i, 10.0 + i, 5);
    }
    bool closeWindow()
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }
};

TEST_F(WindowCommands, SaveThenReloadAndReadAMediumFromTheMenu)
{
    readAndFill();
    EXPECT_FALSE(window->FOfferSaved);
    choices.push_back(path(u"work/typed"_s));
    window->mniSaveTemp->trigger();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_EQ(captions.back(), u"Επιλογή θέσης (Αρχειοθέτηση προσφοράς)"_s);
    EXPECT_TRUE(QFile::exists(path(u"work/typed/cdsProsforesD"_s)));
    EXPECT_TRUE(window->FOfferSaved);
    EXPECT_EQ(hourglassMs, 3000);
    EXPECT_TRUE(closeWindow());   // saved: no question
    EXPECT_TRUE(boxes.Questions.isEmpty());

    choices.push_back(path(u"work/typed"_s));
    window->mniTemoLoad->trigger();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_EQ(captions.back(), u"Επιλογή θέσης — ανάγνωση αποθηκευμένης προσφοράς"_s);
    EXPECT_FALSE(window->FOfferSaved);
    EXPECT_EQ(window->wwDBGrid2->model()->rowCount(), 4);
    EXPECT_FALSE(window->btnExar->isHidden());

    // Reading a medium is the same reload; the offer is unsaved, so it asks first.
    boxes.Answers = {TUiPort::No};
    choices.push_back(path(u"work/typed"_s));
    window->mniCheckDisk->trigger();
    EXPECT_EQ(boxes.Questions.size(), 1);
    EXPECT_EQ(window->wwDBGrid1->model()->rowCount(), 5);   // the current participant's documents
}

TEST_F(WindowCommands, MediaFromTheMenuWithEveryAnswerYes)
{
    readAndFill();
    boxes.Answers = {TUiPort::Yes, TUiPort::Yes};
    choices = {path(u"economic"_s), SavesFolderOikonomiki, path(u"technical"_s), SavesFolderTexniki};
    window->mniProsSave->trigger();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(choices.empty());
    EXPECT_EQ(hourglassMs, 12000);
    EXPECT_TRUE(window->FOfferSaved);
    EXPECT_EQ(window->wwDBGrid2->model()->rowCount(), 2);
    for (const QString &folder : {path(u"economic/"_s), path(u"technical/"_s), SavesFolderOikonomiki, SavesFolderTexniki})
        EXPECT_TRUE(QFile::exists(folder + u"cdsProsforesD"_s)) << folder.toStdString();
    EXPECT_EQ(captions, (QStringList{u"Επιλογή θέσης — ανάγνωση προκήρυξης"_s,
                                     u"Επιλογή θέσης — δισκέτα οικονομικής προσφοράς"_s,
                                     u"Επιλογή θέσης (Αρχειοθέτηση προσφοράς)"_s,
                                     u"Επιλογή θέσης — δισκέτα τεχνικής προσφοράς"_s,
                                     u"Επιλογή θέσης (Αρχειοθέτηση προσφοράς)"_s}));
}

TEST_F(WindowCommands, AMediumOverAWorkFolderIsRefusedUnlessTheUserAgrees)
{
    readAndFill();
    choices.push_back(path(u"work/typed"_s));
    window->mniSaveTemp->trigger();
    ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    QFile lines(path(u"work/typed/cdsProsforesD"_s));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QByteArray saved = lines.readAll();
    lines.close();

    // Enter, Enter on the chooser that opens in the work folder: the question's default is No.
    boxes.Answers = {TUiPort::Yes};
    choices = {path(u"work/typed"_s)};
    window->mniProsSave->trigger();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    ASSERT_EQ(boxes.Questions.size(), 2);
    EXPECT_TRUE(boxes.Questions.back().contains(u"περιέχει αποθηκευμένη προσφορά"_s)) << boxes.Questions.back().toStdString();
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_EQ(lines.readAll(), saved);
}

TEST_F(WindowCommands, UnsavedOfferIsKeptUnlessTheUserSaysNo)
{
    readAndFill();
    // Cancel: no chooser, the offer stays.
    boxes.Answers = {TUiPort::Cancel};
    window->mniDiag->trigger();
    EXPECT_EQ(window->wwDBGrid2->model()->rowCount(), 4);
    EXPECT_EQ(boxes.Questions.size(), 1);

    // Closing: Cancel keeps the window; a cancelled save keeps it too.
    boxes.Answers = {TUiPort::Cancel, TUiPort::Yes};
    choices.push_back(QString());
    EXPECT_FALSE(closeWindow());
    EXPECT_FALSE(closeWindow());
    EXPECT_TRUE(choices.empty());
    EXPECT_FALSE(window->FOfferSaved);
}

TEST_F(WindowCommands, SessionEndKeepsARecoveryCopy)
{
    readAndFill();
    window->EndSession();
    EXPECT_TRUE(QFile::exists(RecoveryFolder() + u"cdsProsforesD"_s));
    EXPECT_TRUE(boxes.Questions.isEmpty());
    EXPECT_TRUE(closeWindow());
    // The next start asks about it; «Όχι τώρα» keeps it.
    QStringList asked;
    TAppUiPort::ChoiceHook = [&](const QString &text, const QStringList &buttons) {
        asked << text;
        EXPECT_EQ(buttons, (QStringList{u"Επαναφορά"_s, u"Όχι τώρα"_s, u"Διαγραφή"_s}));
        return 1;
    };
    TRecoveryInstance next(u"next"_s);
    EXPECT_FALSE(OfferRecoveryCopies(window->UiPort(), *DmBrief, *dmPromLookup, next));
    TAppUiPort::ChoiceHook = nullptr;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFile::exists(RecoveryFolder() + u"cdsProsforesD"_s));
}

TEST_F(WindowCommands, NothingStartsWhileAWorkflowWaitsACloseIsDoneWhenItEnds)
{
    readAndFill();
    window->show();
    bool paused = false;
    TAppUiPort::HourglassHook = [&](int) {
        paused = true;
        EXPECT_TRUE(window->WorkflowRunning());
        // Another command, by its menu item, its shortcut or a click, does not start: there is no
        // chooser for it to ask.
        window->mniTemoLoad->trigger();
        window->mniProsSave->trigger();
        QTest::keyClick(window.get(), Qt::Key_F9);
        QTest::mouseClick(window->Button3, Qt::LeftButton);
        // Typing goes nowhere: kept for later, it would answer the workflow's next question.
        QTest::keyClicks(window->edtSupplierName, u"zz"_s);
        // The close box is refused for now; the window stays.
        EXPECT_FALSE(closeWindow());
        EXPECT_TRUE(window->isVisible());
    };
    choices.push_back(path(u"work/a"_s));
    window->mniSaveTemp->trigger();
    EXPECT_TRUE(paused);
    EXPECT_FALSE(window->edtSupplierName->text().contains(u"zz"_s));
    EXPECT_TRUE(choices.empty());
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(path(u"work/a/cdsProsforesD"_s)));
    // The close asked during the save is done now that it has ended: saved, so without a question.
    EXPECT_FALSE(window->WorkflowRunning());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.Questions.isEmpty());
}

TEST_F(WindowCommands, ASecondCloseDuringTheClosingSaveIsTheSameClose)
{
    readAndFill();
    window->show();
    int pauses = 0;
    TAppUiPort::HourglassHook = [&](int) {
        ++pauses;
        EXPECT_FALSE(closeWindow());
    };
    boxes.Answers = {TUiPort::Yes};
    choices.push_back(path(u"work/b"_s));
    window->close();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(boxes.Questions.size(), 1);   // asked once
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(path(u"work/b/cdsProsforesD"_s)));
}

TEST_F(WindowCommands, SessionEndDuringAWorkflowWaitsForItsEnd)
{
    readAndFill();
    TAppUiPort::HourglassHook = [&](int) {
        window->EndSession();
        EXPECT_FALSE(window->SessionEnded());
        // No recovery copy of an offer half way through its save.
        EXPECT_FALSE(QFile::exists(RecoveryFolder() + u"cdsProsforesD"_s));
    };
    choices.push_back(path(u"work/c"_s));
    window->mniSaveTemp->trigger();
    EXPECT_TRUE(window->SessionEnded());
    EXPECT_TRUE(QFile::exists(path(u"work/c/cdsProsforesD"_s)));
    EXPECT_TRUE(boxes.Questions.isEmpty());
    // The application is quitting now; the next test's loop starts clean.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(WindowCommands, RenumberingKeepsTheUsersLineAReloadStartsOnTheFirst)
{
    readAndFill();
    TovClient &lines = *DmBrief->cdsProsforesD;
    const auto gridRow = [&] {
        return static_cast<TDbGridModel *>(window->wwDBGrid2->model())->CurrentRow();
    };
    // An alternative of item 2 carries 999 until the numbering.
    ASSERT_TRUE(lines.Locate(u"codeaa"_s, 2));
    window->Button1Click();
    // The user goes to item 3 and renumbers: item 3 stays current.
    ASSERT_TRUE(lines.Locate(u"codeaa"_s, 3));
    const QVariant userLine = lines.FieldByName(u"RECSN"_s)->AsVariant();
    window->Button3->click();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_EQ(lines.FieldByName(u"RECSN"_s)->AsVariant(), userLine);
    EXPECT_EQ(gridRow(), lines.RecNo() - 1);
    // A new alternative, current as it was added, stays current through its numbering.
    ASSERT_TRUE(lines.Locate(u"codeaa"_s, 2));
    window->Button1Click();
    ASSERT_EQ(lines.FieldByName(u"supplcodeaa"_s)->AsInteger(), 999);
    window->Button3->click();
    EXPECT_EQ(lines.FieldByName(u"codeaa"_s)->AsInteger(), 2);
    EXPECT_EQ(lines.FieldByName(u"supplcodeaa"_s)->AsInteger(), 3);
    EXPECT_EQ(gridRow(), lines.RecNo() - 1);

    choices.push_back(path(u"work/d"_s));
    window->mniSaveTemp->trigger();
    choices.push_back(path(u"work/d"_s));
    window->mniTemoLoad->trigger();
    EXPECT_EQ(lines.RecNo(), 1);
    EXPECT_EQ(gridRow(), 0);
}

} // namespace
