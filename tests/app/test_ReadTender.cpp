// The demo tender package opened through the real window's menu command.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DbGrid.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Opens a five-line package with components through the menu, with its own window and data modules
// instead of the fixture. The working directory is saved here and restored at the end so later
// tests start from the same place.
TEST(MainWindowReadTender, DemoPackageOpensInTheWindow)
{
    const QString saved = QDir::currentPath();
    QTemporaryDir root;
    const QString folder = root.filePath(u"demo"_s);
    WriteDemoTender(folder, 5, true);

    TBoxCapture boxes;
    // The data modules are created before the window. They are destroyed only after the window's
    // scope has ended, so the window never outlives the data it shows.
    CreateDataModules();
    {
        TfrmProsforaSuppl window;
        ReadTenderThroughMenu(window, folder);

        EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.Messages.isEmpty());
        EXPECT_FALSE(window.FOfferSaved);
        EXPECT_FALSE(window.btnExar->isHidden());
        // `Button1` (alternative item) is disabled for a package read with components.
        EXPECT_FALSE(window.Button1->isEnabled());
        QAbstractItemModel *lines = window.wwDBGrid2->model();
        ASSERT_EQ(lines->rowCount(), 5);
        // The unit column shows the lookup's result.
        bool unitShown = false;
        for (int c = 0; c < lines->columnCount(); ++c)
            if (lines->headerData(c, Qt::Horizontal).toString() == u"Μον. μέτρησης Γ.Π."_s)
                unitShown = !lines->index(0, c).data().toString().isEmpty();
        EXPECT_TRUE(unitShown);
        // The demo package holds one participant and five documents.
        EXPECT_EQ(window.wwDBGrid3->model()->rowCount(), 1);
        EXPECT_EQ(window.wwDBGrid1->model()->rowCount(), 5);

        // Closing now asks whether to save.
        boxes.Answer = false;
        window.close();
        EXPECT_EQ(boxes.Questions.size(), 1);
    }
    DestroyDataModules();
    QDir::setCurrent(saved);
}
