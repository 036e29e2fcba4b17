/*
 * Tests of the window's UI port. They cover the folder chooser's answer, the window-state setters
 * with the question and message boxes, and the progress bar that blocks other input while a task
 * runs and whose Cancel button or Escape stops the task with EAbort. They also cover a tender read
 * that is cancelled midway. Every test runs on UiPortFixture, which takes the window, data modules
 * and captured boxes from TWindowFixture. The chooser is answered through TAppUiPort::ChooserHook.
 */
#include "AppUiPort.h"
#include "BriefData.h"
#include "DemoTender.h"
#include "Errors.h"
#include "ReadDiag.h"
#include "DataModules.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct UiPortFixture : TWindowFixture {
    void TearDown() override
    {
        // The hooks capture test locals by reference. They are cleared before the base tear-down
        // destroys the window, so no later test reaches a dead capture.
        TAppUiPort::ChooserHook = nullptr;
        TWindowFixture::TearDown();
    }
};

TEST_F(UiPortFixture, ChooserAnswersWithTheFolderAndFileName)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u"medium"_s));
    QString caption;
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        caption = chooser.windowTitle();
        EXPECT_TRUE(chooser.edtPath->isVisibleTo(&chooser));
        chooser.Edit1->setText(u"list.txt"_s);
        return true;
    };
    // The chooser's caption is "Επιλογή θέσης" followed by the request's second member. The
    // answer's folder comes back cleaned and ending in "/", and the name typed into Edit1 comes
    // back as fileName.
    const auto answer = window->UiPort().ChooseFolder({root.path() + u"/medium"_s, u" οικονομικής"_s, true, true});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->folder, QDir::cleanPath(root.path()) + u"/medium/"_s);
    EXPECT_EQ(answer->fileName, u"list.txt"_s);
    EXPECT_EQ(caption, u"Επιλογή θέσης οικονομικής"_s);

    // A chooser that returns false counts as a cancel: there is no answer, even for an empty
    // request.
    TAppUiPort::ChooserHook = [](TfrmGetDir &) { return false; };
    EXPECT_FALSE(window->UiPort().ChooseFolder({}).has_value());
}

TEST_F(UiPortFixture, WindowStateAndQuestions)
{
    window->UiPort().SetOfferSaved(false);
    EXPECT_FALSE(window->FOfferSaved);
    window->UiPort().SetCompositeTender(true);
    // SetCompositeTender shows btnExar and disables Button1 together, and false reverses both.
    EXPECT_FALSE(window->btnExar->isHidden());
    EXPECT_FALSE(window->Button1->isEnabled());
    window->UiPort().SetCompositeTender(false);
    EXPECT_TRUE(window->btnExar->isHidden());
    EXPECT_TRUE(window->Button1->isEnabled());

    boxes.Answer = true;
    EXPECT_TRUE(window->UiPort().Confirm(u"Συνέχεια;"_s));
    window->UiPort().ShowMessage(u"Ολοκληρώθηκε"_s);
    EXPECT_EQ(boxes.Questions, QStringList{u"Συνέχεια;"_s});
    EXPECT_EQ(boxes.Messages, QStringList{u"Ολοκληρώθηκε"_s});
}

TEST_F(UiPortFixture, ProgressBarTakesOnlyItsCancelButtonWhichStopsTheTask)
{
    window->show();
    TAppUiPort &ui = window->UiPort();
    QProgressBar *bar = window->ProgressBar1;
    QPushButton *cancel = window->btnCancelProgress;
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    bool otherClicked = false;
    // A status-bar button stands for any other command. Its clicks must be dropped while a
    // TProgress is alive.
    auto *other = new QPushButton(u"Άλλο"_s, window->StatusBar1);
    window->StatusBar1->addWidget(other);
    other->show();
    QObject::connect(other, &QPushButton::clicked, [&] { otherClicked = true; });
    // Clicks go to the window as the pointer's would, and it hands them to the widget below.
    const auto click = [&](QWidget *button) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window.get(), button->rect().center()));
    };
    // Each run opens a 10-step task and checks the bar, the enabled Cancel and the panel text. It
    // tries the other button, then nests a TProgress made with false, which disables Cancel only
    // for its own life. Finally it presses and steps to 10, so any cancel must surface as EAbort
    // out of run.
    const auto run = [&](auto press) {
        TProgress progress(ui, u"Εργασία"_s, 10);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(cancel->isVisible() && cancel->isEnabled());
        EXPECT_EQ(window->StatusPanel->text(), u"Εργασία"_s);
        click(other);   // dropped: no command starts mid-task
        {
            // A stretch that must not stop halfway shows the button disabled.
            TProgress whole(ui, u"Χωρίς διακοπή"_s, 0, false);
            EXPECT_FALSE(cancel->isEnabled());
            whole.Step(1);
        }
        EXPECT_TRUE(cancel->isEnabled());
        press();
        for (int i = 1; i <= 10; ++i)
            progress.Step(i);
    };
    EXPECT_THROW(run([&] { click(cancel); }), EAbort);
    EXPECT_FALSE(otherClicked);
    // Unwinding destroys the TProgress, which hides the bar and the Cancel button again.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    // Escape presses Cancel too.
    EXPECT_THROW(run([&] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); }), EAbort);
    // Untouched, the task runs to its end, and the next task starts uncancelled.
    EXPECT_NO_THROW(run([] {}));
    EXPECT_FALSE(otherClicked);
    // The window takes input again.
    click(other);
    EXPECT_TRUE(otherClicked);
}

TEST_F(UiPortFixture, CancelledTenderReadThroughTheWindowLeavesNoTender)
{
    QTemporaryDir root;
    const QString package = root.filePath(u"pkg"_s);
    // The package has 200 detail records, the count checked after the second read.
    WriteDemoTender(package, 200, true);
    window->show();
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        chooser.SetStartFolder(package);
        return true;
    };
    // Pressed as soon as the bar shows.
    QTimer::singleShot(0, window->btnCancelProgress, [this] {
        QPushButton *cancel = window->btnCancelProgress;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(window.get(), cancel->rect().center()));
    });
    EXPECT_THROW(window->mniDiagClick(), EAbort);
    // A cancelled read leaves both offer datasets closed rather than half filled, and the status
    // panel names the cancel.
    EXPECT_FALSE(DmBrief->cdsProsforesM->Active());
    EXPECT_FALSE(DmBrief->cdsProsforesD->Active());
    EXPECT_EQ(window->StatusPanel->text(), u"Η ανάγνωση της προκήρυξης ακυρώθηκε."_s);
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    // Read again without a press, the tender is there.
    window->mniDiagClick();
    EXPECT_EQ(DmBrief->cdsProsforesD->RecordCount(), 200);
}
