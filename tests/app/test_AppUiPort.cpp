#include "AppUiPort.h"
#include "DataModules.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct UiPortFixture : ::testing::Test {
    TBoxCapture boxes;
    QString savedFolder = QDir::currentPath();
    std::unique_ptr<TfrmProsforaSuppl> window;
    void SetUp() override
    {
        CreateDataModules();
        window = std::make_unique<TfrmProsforaSuppl>();
    }
    void TearDown() override
    {
        TAppUiPort::ChooserHook = nullptr;
        window.reset();
        DestroyDataModules();
        QDir::setCurrent(savedFolder);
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
    const auto answer = window->UiPort().ChooseFolder({root.path() + u"/medium"_s, u" οικονομικής"_s, true, true});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->folder, QDir::cleanPath(root.path()) + u"/medium/"_s);
    EXPECT_EQ(answer->fileName, u"list.txt"_s);
    EXPECT_EQ(caption, u"Επιλογή θέσης οικονομικής"_s);

    TAppUiPort::ChooserHook = [](TfrmGetDir &) { return false; };
    EXPECT_FALSE(window->UiPort().ChooseFolder({}).has_value());
}

TEST_F(UiPortFixture, WindowStateAndQuestions)
{
    window->UiPort().SetOfferSaved(false);
    EXPECT_FALSE(window->FOfferSaved);
    window->UiPort().SetCompositeTender(true);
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
