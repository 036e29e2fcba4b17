/*
 * Tests TfrmGetDir, a folder-chooser dialog: its look, how it opens where the process's current
 * folder is and moves that folder as the user goes, and the ways a folder can be picked. The tests
 * make real folders under a QTemporaryDir and make that the current folder; CurrentFolderGuard
 * puts the old one back. A folder can be picked by opening or clicking a list entry, by Enter on a
 * highlighted entry or a typed path, or through the path box. ChosenFolder reports it with a
 * trailing slash.
 */
#include "GetPath.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Restores the process's current folder after a test.
struct CurrentFolderGuard {
    // Read when the guard is built, before the test changes folders.
    QString saved = QDir::currentPath();
    ~CurrentFolderGuard() { QDir::setCurrent(saved); }
};

// Finds a list entry by the path it keeps in Qt::UserRole. Both paths are cleaned, so doubled
// separators and trailing slashes don't matter. Returns null if the folder isn't listed.
QListWidgetItem *itemFor(TDirectoryListBox *list, const QString &path)
{
    for (int i = 0; i < list->count(); ++i)
        if (QDir::cleanPath(list->item(i)->data(Qt::UserRole).toString()) == QDir::cleanPath(path))
            return list->item(i);
    return nullptr;
}

} // namespace

// The path label and box start hidden until ShowPathBox. AppendCaption adds its text to the end of
// the current title.
TEST(FolderChooser, LooksAsDesigned)
{
    TfrmGetDir chooser;
    EXPECT_EQ(chooser.windowTitle(), u"Επιλογή θέσης"_s);
    EXPECT_EQ(chooser.size(), QSize(492, 344));
    EXPECT_TRUE(chooser.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(chooser.Button1->text(), u"&Εντάξει"_s);
    EXPECT_TRUE(chooser.Button1->isDefault());
    EXPECT_EQ(chooser.Button2->text(), u"&Άκυρο"_s);
    EXPECT_EQ(chooser.lblPath->text(), u"Γράψτε τη διαδρομή δίσκου αν δεν υπάρχει:"_s);
    EXPECT_FALSE(chooser.lblPath->isVisibleTo(&chooser));
    EXPECT_FALSE(chooser.edtPath->isVisibleTo(&chooser));
    EXPECT_EQ(chooser.Edit1->text(), u"*.*"_s);
    EXPECT_GE(chooser.DriveComboBox1->count(), 1);
    EXPECT_FALSE(chooser.DriveComboBox1->Drive().isEmpty());
    chooser.ShowPathBox();
    chooser.AppendCaption(u" προκήρυξης"_s);
    EXPECT_TRUE(chooser.edtPath->isVisibleTo(&chooser));
    EXPECT_EQ(chooser.windowTitle(), u"Επιλογή θέσης προκήρυξης"_s);
}

// Opening an entry also makes it the process's current folder, which is why the second chooser
// starts in package. The only file made there is cdsProsforesD, so flbDir lists one file under the
// *.* mask.
TEST(FolderChooser, SecondChooserOpensWhereTheFirstWasLeft)
{
    CurrentFolderGuard guard;
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u"package/sub"_s));
    QFile file(root.path() + u"/package/cdsProsforesD"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir::setCurrent(root.path());

    {
        TfrmGetDir first;
        EXPECT_EQ(QDir::cleanPath(first.DirectoryListBox1->Directory()), QDir::cleanPath(root.path()));
        // Opening an entry of the list chooses that folder.
        QListWidgetItem *package = itemFor(first.DirectoryListBox1, root.path() + u"/package"_s);
        ASSERT_NE(package, nullptr);
        Q_EMIT first.DirectoryListBox1->itemActivated(package);
        EXPECT_EQ(first.ChosenFolder(), QDir::cleanPath(root.path()) + u"/package/"_s);
        EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), QDir::cleanPath(root.path() + u"/package"_s));
        EXPECT_EQ(first.flbDir->count(), 1);
        first.flbDir->setCurrentRow(0);
        EXPECT_EQ(first.FileName(), u"cdsProsforesD"_s);
        EXPECT_EQ(QDir::cleanPath(first.edtPath->text()), QDir::cleanPath(root.path() + u"/package"_s));
    }
    {
        TfrmGetDir second;
        EXPECT_EQ(second.ChosenFolder(), QDir::cleanPath(root.path()) + u"/package/"_s);
        // A caller's start folder wins.
        second.SetStartFolder(root.path() + u"/package/sub"_s);
        EXPECT_EQ(second.ChosenFolder(), QDir::cleanPath(root.path()) + u"/package/sub/"_s);
        // The path box, when shown, gives a folder that need not exist.
        second.ShowPathBox();
        second.edtPath->setText(root.path() + u"/new"_s);
        // The path box text is used as typed, not cleaned, with a slash added.
        EXPECT_EQ(second.ChosenFolder(), root.path() + u"/new/"_s);
    }
}

namespace {

// top is the cleaned temp path, so expected paths can be built by plain string joins.
struct ChooserFixture : ::testing::Test {
    CurrentFolderGuard guard;
    QTemporaryDir root;
    QString top;
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(u"package/sub"_s));
        top = QDir::cleanPath(root.path());
        QDir::setCurrent(top);
    }
};

} // namespace

// A single click only puts the folder in the path box. OK then accepts the dialog and makes that
// folder current.
TEST_F(ChooserFixture, ASingleClickAndOkChooseTheClickedFolder)
{
    TfrmGetDir chooser;
    chooser.ShowPathBox();
    QListWidgetItem *package = itemFor(chooser.DirectoryListBox1, top + u"/package"_s);
    ASSERT_NE(package, nullptr);
    const QRect rect = chooser.DirectoryListBox1->visualItemRect(package);
    chooser.show();
    QTest::mouseClick(chooser.DirectoryListBox1->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(QDir::cleanPath(chooser.edtPath->text()), top + u"/package"_s);
    chooser.Button1->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.ChosenFolder(), top + u"/package/"_s);
    EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), top + u"/package"_s);
}

// Return on the list opens the highlighted folder and lists its subfolders instead of pressing the
// default OK button.
TEST_F(ChooserFixture, EnterOpensTheHighlightedFolderWithoutClosing)
{
    TfrmGetDir chooser;
    chooser.show();
    chooser.DirectoryListBox1->setFocus();
    chooser.DirectoryListBox1->setCurrentItem(itemFor(chooser.DirectoryListBox1, top + u"/package"_s));
    QSignalSpy accepted(&chooser, &QDialog::accepted);
    QTest::keyClick(chooser.DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(chooser.DirectoryListBox1->Directory(), top + u"/package"_s);
    EXPECT_NE(itemFor(chooser.DirectoryListBox1, top + u"/package/sub"_s), nullptr);
}

TEST_F(ChooserFixture, APathCanBeTyped)
{
    TfrmGetDir chooser;
    chooser.show();
    // Enter on a typed folder opens it and keeps the chooser open.
    chooser.Edit1->setFocus();
    chooser.Edit1->setText(top + u"/package/sub"_s);
    QSignalSpy accepted(&chooser, &QDialog::accepted);
    QTest::keyClick(chooser.Edit1, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(chooser.DirectoryListBox1->Directory(), top + u"/package/sub"_s);
    // A typed path to a file chooses its folder and keeps its name.
    chooser.Edit1->setText(top + u"/package/items.txt"_s);
    chooser.Button1->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(chooser.ChosenFolder(), top + u"/package/"_s);
    EXPECT_EQ(chooser.FileName(), u"items.txt"_s);
}
