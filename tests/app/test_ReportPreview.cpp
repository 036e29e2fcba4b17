// The print commands of the window open the report preview over the offer read in the window.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each of the six print commands runs over a 30-line demo offer. A timer looks at the modal
// preview while it is open, and the checks confirm that the offer lines were filtered during the
// preview and come back unfiltered, in their usual index order, once it closes.
TEST(MainWindowReports, PrintCommandsOpenThePreviewAndGiveTheLinesBack)
{
    // A session end in an earlier test leaves the application quitting, and every modal window
    // would close at once; running the application's loop for a moment clears that.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The quit is queued before exec starts, so exec returns after its first pass over the queued
    // events instead of blocking the test.
    QCoreApplication::exec();

    // The working folder is put back at the end of the test, so later tests start in the folder
    // they had, whatever reading the tender or printing changed.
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
            // Each line is priced at codeaa times 1.5, so codeaa 4 gets 6.0. Posting each edit
            // right away leaves no line in edit state when a report reads the data set.
            lines.FieldByName(u"EIDOS_PRICE"_s)->SetAsFloat(lines.FieldByName(u"codeaa"_s)->AsInteger() * 1.5);
            lines.Post();
        }
        // Every command starts from the first line, so the cursor position is the same for all six
        // reports.
        lines.First();

        for (QAction *command : {window.mniOikonomiki, window.N115951, window.mniTexniki, window.N41, window.N42,
                                 window.N43}) {
            SCOPED_TRACE(command->text().toStdString());
            int pages = 0;
            QString pageLabel;
            bool filteredWhileOpen = false;
            // The preview is modal: look at it once it shows (the layout's progress bar lets
            // events through before), then page on and close it.
            QTimer waiting;
            // The 5 ms polling is needed because command->trigger() below does not return while
            // the modal preview runs. These ticks are delivered from inside the preview's own
            // event loop.
            waiting.start(5);
            QObject::connect(&waiting, &QTimer::timeout, [&] {
                // While only the layout's progress dialog is up, or nothing modal is shown yet,
                // the cast gives null and this tick does nothing; the next one tries again 5 ms
                // later.
                auto *preview = qobject_cast<TfrmReportPreview *>(QApplication::activeModalWidget());
                if (!preview)
                    return;
                // Stopped before anything else, so no later tick can act on this preview while it
                // closes or on the next command's preview.
                waiting.stop();
                // This is read while the preview is open. The test needs the lines filtered now
                // and unfiltered again once the preview has closed.
                filteredWhileOpen = lines.Filtered();
                // updatePreview lays the pages out at once, so pageCount gives the final count
                // rather than what exists before the first paint.
                preview->Preview()->updatePreview();
                pages = preview->Preview()->pageCount();
                // Moving to the last page makes the label show the same number twice. With 3 pages
                // it reads "  Σελίδα 3 από 3", which the check after the trigger compares against.
                preview->findChild<QAction *>(u"actLast"_s)->trigger();
                pageLabel = preview->findChild<QLabel *>(u"lblPage"_s)->text();
                // Closing through the preview's own action ends its exec, so the trigger() call
                // below returns and the checks can run.
                preview->findChild<QAction *>(u"actClose"_s)->trigger();
            });
            command->trigger();
            EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
            EXPECT_TRUE(filteredWhileOpen);
            EXPECT_GE(pages, 2);
            // The expected label starts with two spaces. The one %1 argument fills both places
            // with the page count, so 4 pages gives "  Σελίδα 4 από 4".
            EXPECT_EQ(pageLabel, u"  Σελίδα %1 από %1"_s.arg(pages));
            EXPECT_FALSE(lines.Filtered());
            // After every report, and not only the first, the lines must be back in this index
            // order.
            EXPECT_EQ(lines.IndexFieldNames(), u"codeaa;supplcodeaa"_s);
        }
        // Marked as saved so that the window is destroyed at the end of this scope with no unsaved
        // offer to deal with.
        window.FOfferSaved = true;
    }
    // The data modules go only after the window's scope has ended, because the window works on
    // DmBrief until it is destroyed.
    DestroyDataModules();
    QDir::setCurrent(saved);
}

// With no offer read, the financial print command gives exactly one error box, and its text starts
// with the no-offer message.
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

namespace {

// A landscape A4 report of `count` pages, each saying its number.
TRptDocument numberedPages(int count)
{
    // 297000 by 210000 is A4 landscape, so the report's lengths are in thousandths of a millimetre
    // here.
    TRptDocument doc;
    doc.name = u"pages"_s;
    doc.paperWidth = 297000;
    doc.paperHeight = 210000;
    for (int n = 1; n <= count; ++n) {
        TRptPage page;
        // Each page holds one left-aligned text 10 mm from the top and left edges, 30 by 5 mm,
        // carrying its own number, so the pages can be told apart.
        page.texts.push_back({10000, 10000, 30000, 5000, 10, false, Qt::AlignLeft, u"Σελίδα %1"_s.arg(n)});
        doc.pages.push_back(page);
    }
    return doc;
}

} // namespace

// With five pages, the page label must follow the page in view, whether the view moves by the
// scroll bar or by the mouse wheel.
TEST(ReportPreview, PageIndicatorFollowsScrolling)
{
    const TRptDocument doc = numberedPages(5);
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
    // The scroll bar's maximum brings the last page into view. processEvents lets the view update
    // its current page, and the label with it, before the checks.
    vertical->setValue(vertical->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->currentPage(), 5);
    EXPECT_EQ(label->text(), u"  Σελίδα 5 από 5"_s);

    vertical->setValue(vertical->minimum());
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), u"  Σελίδα 1 από 5"_s);

    // The mouse wheel over the pages.
    QWidget *viewport = pages->viewport();
    // One wheel notch down (-120) is sent at a time until page 3 is current. The check afterwards
    // expects exactly 3, so the loop stops at the first notch that gets there, and the 200 cap
    // ends it if the view never does.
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

namespace {

// A report of five pages on the paper given: "Σελίδα N" near the top-left corner, "τέλος N" near
// the bottom-right one.
TRptDocument fivePages(double widthMm, double heightMm)
{
    TRptDocument doc;
    doc.name = u"pages"_s;
    doc.title = u"Οικονομική προσφορά Α4 - Δοκιμή"_s;
    // Mm converts millimetres to report units. The second text sits 30 mm from the right edge and
    // 12 mm from the bottom, which on A4 landscape places it at 267 by 198 mm.
    doc.paperWidth = Mm(widthMm);
    doc.paperHeight = Mm(heightMm);
    for (int n = 1; n <= 5; ++n) {
        TRptPage page;
        page.texts.push_back({Mm(10), Mm(10), Mm(30), Mm(4.2), 10, false, Qt::AlignLeft, u"Σελίδα-%1"_s.arg(n)});
        page.texts.push_back({Mm(widthMm - 30), Mm(heightMm - 12), Mm(20), Mm(4.2), 10, false, Qt::AlignLeft,
                              u"τέλος-%1"_s.arg(n)});
        doc.pages.push_back(page);
    }
    return doc;
}

// One word as pdftotext places it. The page number counts from 1, because the page counter goes up
// before any of that page's words.
struct PrintedWord {
    int page;
    double left, top, right, bottom;   // millimetres
    QString text;
};

// Runs pdftotext -bbox with its output on standard output and reads it with one regular
// expression. Each "<page " match advances the page counter, and each word match gives its box. If
// the tool fails, the output is empty and so is the list.
std::vector<PrintedWord> wordsOf(const QString &pdf)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-bbox"_s, pdf, u"-"_s});
    run.waitForFinished(30000);
    static const QRegularExpression tag(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    std::vector<PrintedWord> words;
    int page = 0;
    // pdftotext gives its boxes in points, and 25.4/72 converts them to millimetres: about 0.3528
    // mm per point, so 72 pt becomes 25.4 mm.
    const double mm = 25.4 / 72;
    for (auto it = tag.globalMatch(QString::fromUtf8(run.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == u"<page "_s) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                         m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm, m.captured(5)});
    }
    return words;
}

// A full-page PDF printer has its origin at the paper corner with no margins, so the positions of
// the printed words can be compared directly with the report's millimetres.
void pdfPrinter(QPrinter &printer, const QString &file, const QPageLayout &layout)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setFullPage(true);
    printer.setPageLayout(layout);
}

} // namespace

TEST(ReportPreview, CancelWhileThePagesAreDrawnClosesThePreview)
{
    const TRptDocument doc = numberedPages(40);
    // A delay of 0 shows the progress dialog at once. The scope guard puts 500 back even when an
    // assertion ends the test early.
    TfrmReportPreview::ProgressShownAfterMs = 0;
    const auto restored = qScopeGuard([] { TfrmReportPreview::ProgressShownAfterMs = 500; });
    TfrmReportPreview preview(doc);
    bool cancelled = false;
    QTimer look;
    look.start(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Cancelling only once the value is above 0 makes the cancel land while pages are being
        // drawn, not before drawing starts.
        if (auto *progress = preview.findChild<QProgressDialog *>(); progress && progress->value() > 0) {
            progress->cancel();
            cancelled = true;
            look.stop();
        }
    });
    // If cancelling never closes the preview, this accept makes exec return Accepted after 10 s,
    // so the test fails instead of hanging.
    QTimer::singleShot(10000, &preview, &QDialog::accept);   // never hangs the suite
    EXPECT_EQ(preview.exec(), QDialog::Rejected);
    EXPECT_TRUE(cancelled);
}

// Pages are counted 0-based. "4-9" over 5 pages keeps only 4 and 5 (indices 3 and 4). CurrentPage
// with page 3 current gives index 2, and AllPages with nothing typed gives all five.
TEST(ReportPrinting, ThePagesAskedForPrintOnceEachAsTyped)
{
    QPrinter printer(QPrinter::HighResolution);
    const struct {
        const char *typed;
        QPrinter::PrintRange range;
        std::vector<int> pages;   // 0-based
    } cases[] = {
        {"2,4", QPrinter::PageRange, {1, 3}},
        {"2-3", QPrinter::PageRange, {1, 2}},
        {"1,3-5", QPrinter::PageRange, {0, 2, 3, 4}},
        {"4-9", QPrinter::PageRange, {3, 4}},
        {"", QPrinter::AllPages, {0, 1, 2, 3, 4}},
        {"", QPrinter::CurrentPage, {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        printer.setPrintRange(c.range);
        printer.setPageRanges(QPageRanges::fromString(QString::fromLatin1(c.typed)));
        EXPECT_EQ(SelectedReportPages(printer, 5, 3), c.pages);
    }
    // The print system is not asked to choose again among the pages sent.
    EXPECT_EQ(WithoutServerPageSelection({u"page-ranges"_s, u"2,4"_s, u"media"_s, u"A4"_s}),
              (QStringList{u"media"_s, u"A4"_s}));

    // The rest of the test reads a printed PDF back, which needs pdftotext.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const TRptDocument doc = fivePages(297, 210);
    QPrinter pdf(QPrinter::HighResolution);
    pdfPrinter(pdf, dir.filePath(u"pages.pdf"_s), ReportPageLayout(doc));
    pdf.setPrintRange(QPrinter::PageRange);
    pdf.setPageRanges(QPageRanges::fromString(u"2,4"_s));
    // The report's own layout is A4 landscape, the same as the printer's, so the page needs no
    // shrinking and the returned scale is exactly 1.
    EXPECT_EQ(PrintReport(pdf, doc, 1), 1.0);
    QStringList printed;
    for (const PrintedWord &w : wordsOf(dir.filePath(u"pages.pdf"_s)))
        if (w.text.startsWith(u"Σελίδα"_s))
            printed << u"%1:%2"_s.arg(w.page).arg(w.text);
    // Only the two selected pages are printed, once each and in order: page 1 of the PDF holds
    // report page 2, and page 2 holds report page 4.
    EXPECT_EQ(printed, (QStringList{u"1:Σελίδα-2"_s, u"2:Σελίδα-4"_s}));
}

TEST(ReportPrinting, OnItsOwnPaperAsThePdfOnASmallerPaperShrunkWhole)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QPageLayout a4Landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());

    // A4 on A4: every word where the PDF export puts it.
    const TRptDocument a4 = fivePages(297, 210);
    WriteReportPdf(a4, dir.filePath(u"export.pdf"_s));
    QPrinter same(QPrinter::HighResolution);
    pdfPrinter(same, dir.filePath(u"printed.pdf"_s), a4Landscape);
    EXPECT_EQ(PrintReport(same, a4, 1), 1.0);
    const std::vector<PrintedWord> exported = wordsOf(dir.filePath(u"export.pdf"_s));
    const std::vector<PrintedWord> printed = wordsOf(dir.filePath(u"printed.pdf"_s));
    ASSERT_EQ(printed.size(), exported.size());
    // Five pages with two words each gives ten words. The 0.13 mm tolerance allows for rounding
    // between the two ways of producing the PDF.
    ASSERT_EQ(printed.size(), 10u);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(printed[i].text.toStdString());
        EXPECT_EQ(printed[i].text, exported[i].text);
        EXPECT_NEAR(printed[i].left, exported[i].left, 0.13);
        EXPECT_NEAR(printed[i].top, exported[i].top, 0.13);
        EXPECT_NEAR(printed[i].right, exported[i].right, 0.13);
    }

    // 11 x 9.5 in on A4: shrunk to fit, the bottom line of every page still on the paper.
    const TRptDocument laz = fivePages(279.401, 241.3);
    QPrinter smaller(QPrinter::HighResolution);
    pdfPrinter(smaller, dir.filePath(u"shrunk.pdf"_s), a4Landscape);
    const double scale = PrintReport(smaller, laz, 1);
    EXPECT_NEAR(scale, 210 / 241.3, 1e-6);
    int ends = 0;
    for (const PrintedWord &w : wordsOf(dir.filePath(u"shrunk.pdf"_s))) {
        EXPECT_LE(w.right, 297.0);
        EXPECT_LE(w.bottom, 210.0);
        if (w.text.startsWith(u"τέλος-"_s)) {
            ++ends;
            // The end word's left edge is scaled from the page origin: (279.401 - 30) × 0.8703 ≈
            // 217.0 mm.
            EXPECT_NEAR(w.left, (279.401 - 30) * scale, 0.13);
        }
    }
    EXPECT_EQ(ends, 5);
}

TEST(ReportPrinting, PaperLeftAloneInTheDialogIsTheReportsOwnAndTheJobHasItsName)
{
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    QTemporaryDir dir;
    const TRptDocument laz = fivePages(279.401, 241.3);
    TfrmReportPreview preview(laz);
    QString docName;
    // The dialog as it comes back when the user only presses Print: its page setup has put the
    // printer's default paper in.
    TfrmReportPreview::PrintDialogHook = [&](QPrintDialog &, QPrinter &printer) {
        docName = printer.docName();
        pdfPrinter(printer, dir.filePath(u"left-alone.pdf"_s),
                   QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        return true;
    };
    preview.PrintClick();
    TfrmReportPreview::PrintDialogHook = nullptr;
    // The job's name is the report title, and it is already set on the printer when the dialog is
    // shown.
    EXPECT_EQ(docName, laz.title);
    QProcess info;
    info.start(QStandardPaths::findExecutable(u"pdfinfo"_s), {dir.filePath(u"left-alone.pdf"_s)});
    info.waitForFinished(30000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // 279.4 x 241.3 mm in points, all five pages.
    EXPECT_TRUE(out.contains(u"Page size:       792 x 684 pts"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"Pages:           5"_s)) << out.toStdString();
}
