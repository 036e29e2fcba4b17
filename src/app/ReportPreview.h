#pragma once

// The report preview: a modal window over the laid-out pages, with page navigation, zoom, the
// system's print dialog and saving as a PDF file.

#include "ReportComposer.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmReportPreview(const TRptDocument &doc, QWidget *parent = nullptr);
    ~TfrmReportPreview() override;

    QPrintPreviewWidget *Preview() const { return m_preview; }

    void PrintClick();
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

// Shows the report modally and returns when the user closes the window.
void ShowReportPreview(QWidget *parent, const TRptDocument &doc);
