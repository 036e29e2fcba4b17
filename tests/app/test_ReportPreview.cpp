// The print commands of the window open the report preview over the offer read in the window.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "ReportPreview.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MainWindowReports, PrintCommandsOpenThePreviewAndGiveTheLinesBack)
{
    // A session end in an earlier test leaves the application quitting, and every modal window
    // would close at once; running the application's loop for a moment clears that.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    const QString saved = QDir::currentPath();
    QTemporaryDir root;
    const QString folder = root.filePath(u"demo"_s);
    WriteDemoTender(folder, 30, false);

    TBoxCapture boxes;
    CreateDataModules();
    {
        TfrmProsforaSuppl window;
        ReadTenderThroughMenu(window, folder);
        TovClient &lines = *DmBrief->cdsProsforesD;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            lines.Edit();
            lines.FieldByName(u"EIDOS_PRICE"_s)->SetAsFloat(lines.FieldByName(u"codeaa"_s)->AsInteger() * 1.5);
            lines.Post();
        }
        lines.First();

        for (QAction *command : {window.mniOikonomiki, window.N115951, window.mniTexniki, window.N41, window.N42,
                                 window.N43}) {
            SCOPED_TRACE(command->text().toStdString());
            int pages = 0;
            QString pageLabel;
            bool filteredWhileOpen = false;
            // The preview is modal: look at it once it shows, then page on and close it.
            QTimer::singleShot(0, [&] {
                auto *preview = qobject_cast<TfrmReportPreview *>(QApplication::activeModalWidget());
                ASSERT_NE(preview, nullptr);
                filteredWhileOpen = lines.Filtered();
                preview->Preview()->updatePreview();
                pages = preview->Preview()->pageCount();
                preview->findChild<QAction *>(u"actLast"_s)->trigger();
                pageLabel = preview->findChild<QLabel *>(u"lblPage"_s)->text();
                preview->findChild<QAction *>(u"actClose"_s)->trigger();
            });
            command->trigger();
            EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
            EXPECT_TRUE(filteredWhileOpen);
            EXPECT_GE(pages, 2);
            EXPECT_EQ(pageLabel, u"  Σελίδα %1 από %1"_s.arg(pages));
            EXPECT_FALSE(lines.Filtered());
            EXPECT_EQ(lines.IndexFieldNames(), u"codeaa;supplcodeaa"_s);
        }
        window.FOfferSaved = true;
    }
    DestroyDataModules();
    QDir::setCurrent(saved);
}

TEST(MainWindowReports, PrintingBeforeAnyOfferIsReadShowsTheError)
{
    TBoxCapture boxes;
    CreateDataModules();
    {
        TfrmProsforaSuppl window;
        window.mniOikonomiki->trigger();
        ASSERT_EQ(boxes.Errors.size(), 1);
        EXPECT_TRUE(boxes.Errors[0].startsWith(u"Δεν υπάρχει προσφορά για εκτύπωση."_s));
    }
    DestroyDataModules();
}

TEST(ReportPreview, PageIndicatorFollowsScrolling)
{
    TRptDocument doc;
    doc.name = u"pages"_s;
    doc.paperWidth = 297000;
    doc.paperHeight = 210000;
    for (int n = 1; n <= 5; ++n) {
        TRptPage page;
        page.texts.push_back({10000, 10000, 30000, 5000, 10, false, Qt::AlignLeft, u"Σελίδα %1"_s.arg(n)});
        doc.pages.push_back(page);
    }
    TfrmReportPreview preview(doc);
    preview.show();
    QPrintPreviewWidget *view = preview.Preview();
    view->updatePreview();
    ASSERT_EQ(view->pageCount(), 5);
    const QLabel *label = preview.findChild<QLabel *>(u"lblPage"_s);
    EXPECT_EQ(label->text(), u"  Σελίδα 1 από 5"_s);

    // The scroll bar brings the last page into view, and back.
    auto *pages = view->findChild<QAbstractScrollArea *>();
    ASSERT_NE(pages, nullptr);
    QScrollBar *vertical = pages->verticalScrollBar();
    vertical->setValue(vertical->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentPage(), 5);
    EXPECT_EQ(label->text(), u"  Σελίδα 5 από 5"_s);

    vertical->setValue(vertical->minimum());
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), u"  Σελίδα 1 από 5"_s);

    // The mouse wheel over the pages.
    QWidget *viewport = pages->viewport();
    for (int n = 0; n < 200 && view->currentPage() < 3; ++n) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_EQ(label->text(), u"  Σελίδα 3 από 5"_s);
}
