#include "ReportPreview.h"

#include "Application.h"
#include "ReportPainter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void setUpPrinter(QPrinter &printer, const TRptDocument &doc)
{
    // The layouts keep their own margins: the printer draws from the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(ReportPageLayout(doc));
    printer.setDocName(doc.name);
}

} // namespace

TfrmReportPreview::TfrmReportPreview(const TRptDocument &doc, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(u"frmReportPreview"_s);
    setWindowTitle(u"Προεπισκόπηση εκτύπωσης"_s);
    setModal(true);
    setUpPrinter(*m_printer, doc);

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(u"Preview"_s);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        PaintReportPages(*printer, m_doc, 0, static_cast<int>(m_doc.pages.size()) - 1);
    });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &TfrmReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    const auto add = [this, bar](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = bar->addAction(text);
        action->setObjectName(name);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, slot] {
            RunGuarded(slot);
            updatePageLabel();
        });
        return action;
    };
    add(u"actFirst"_s, u"|< Πρώτη"_s, QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_preview->setCurrentPage(1); });
    add(u"actPrior"_s, u"< Προηγούμενη"_s, QKeySequence(Qt::Key_PageUp),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    add(u"actNext"_s, u"Επόμενη >"_s, QKeySequence(Qt::Key_PageDown),
        [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    add(u"actLast"_s, u"Τελευταία >|"_s, QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    bar->addSeparator();
    add(u"actZoomIn"_s, u"Μεγέθυνση"_s, QKeySequence(QKeySequence::ZoomIn), [this] { m_preview->zoomIn(); });
    add(u"actZoomOut"_s, u"Σμίκρυνση"_s, QKeySequence(QKeySequence::ZoomOut), [this] { m_preview->zoomOut(); });
    add(u"actFitWidth"_s, u"Πλάτος σελίδας"_s, QKeySequence(), [this] { m_preview->fitToWidth(); });
    add(u"actFitPage"_s, u"Ολόκληρη σελίδα"_s, QKeySequence(), [this] { m_preview->fitInView(); });
    bar->addSeparator();
    add(u"actPrint"_s, u"Εκτύπωση..."_s, QKeySequence(QKeySequence::Print), [this] { PrintClick(); });
    add(u"actSavePdf"_s, u"Αποθήκευση ως PDF..."_s, QKeySequence(QKeySequence::Save), [this] { SavePdfClick(); });
    bar->addSeparator();
    add(u"actClose"_s, u"Κλείσιμο"_s, QKeySequence(Qt::Key_Escape), [this] { accept(); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(u"lblPage"_s);
    bar->addWidget(m_pageLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    resize(1280, 860);
}

TfrmReportPreview::~TfrmReportPreview() = default;

void TfrmReportPreview::updatePageLabel()
{
    m_pageLabel->setText(u"  Σελίδα %1 από %2"_s.arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void TfrmReportPreview::PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_doc);
    printer.setFromTo(1, static_cast<int>(m_doc.pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Εκτύπωση"_s);
    dialog.setMinMax(1, static_cast<int>(m_doc.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0, last = static_cast<int>(m_doc.pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_preview->currentPage() - 1;
    }
    PaintReportPages(printer, m_doc, first, last);
}

void TfrmReportPreview::SavePdfClick()
{
    // Into the documents folder under the report's Greek name: never beside the files of a medium.
    const QString file = QFileDialog::getSaveFileName(this, u"Αποθήκευση ως PDF"_s, ProposedPdfPath(m_doc),
                                                      u"Αρχεία PDF (*.pdf)"_s);
    if (file.isEmpty())
        return;
    WriteReportPdf(m_doc, file);
}

QString ProposedPdfPath(const TRptDocument &doc)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(ReportFileName(doc));
}

void ShowReportPreview(QWidget *parent, const TRptDocument &doc)
{
    TfrmReportPreview preview(doc, parent);
    preview.exec();
}
