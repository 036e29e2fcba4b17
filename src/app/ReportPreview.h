#pragma once

// The report preview: a modal window over the laid-out pages, with page navigation, zoom, the
// system's print dialog and saving as a PDF file.

#include "ReportComposer.h"
#include "ReportPainter.h"

#include <QDialog>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPrintPreviewWidget;
class QPrintDialog;
class QPrinter;

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmReportPreview(const TRptDocument &doc, QWidget *parent = nullptr);
    ~TfrmReportPreview() override;

    QPrintPreviewWidget *Preview() const { return m_preview; }

    void PrintClick();
    // Test hook: stands in for the print dialog's modal run; true for Print.
    static std::function<bool(QPrintDialog &, QPrinter &)> PrintDialogHook;
    // Test hook: how long a drawing of pages runs before its progress window shows (ms).
    static int ProgressShownAfterMs;
    void SavePdfClick();

private:
    void updatePageLabel();

    const TRptDocument &m_doc;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
    QLabel *m_pageLabel;
};

// Where "Αποθήκευση ως PDF..." proposes to save: the documents folder, the report's Greek name.
QString ProposedPdfPath(const TRptDocument &doc);

// The report's pages (0-based) that a printer set up by the print dialog asks for, each once and
// in the order typed ("2,4" is pages 2 and 4); currentPage is 1-based.
std::vector<int> SelectedReportPages(const QPrinter &printer, int pageCount, int currentPage);

// CUPS job options without the print system's own page selection.
QStringList WithoutServerPageSelection(const QStringList &cupsOptions);

// Prints the pages the printer asks for, shrunk to fit a paper smaller than the report's;
// returns the scale used (1: as laid out). drawn hears of each page printed.
double PrintReport(QPrinter &printer, const TRptDocument &doc, int currentPage, const TPagesDrawn &drawn = {});

// Shows the report modally and returns when the user closes the window.
void ShowReportPreview(QWidget *parent, const TRptDocument &doc);
