/*
 * Shows a laid-out report in a modal preview, prints it through the system's print dialog and
 * writes it as PDF. The constructor gives the preview widget a printer set up from the report's
 * page layout, and each time the widget asks, all pages are painted at full scale. PrintClick
 * builds a second printer for the dialog, lets TPaperProposal put the report's paper into the
 * dialog's page setup, then hands the printer to PrintReport. PrintReport picks the pages with
 * SelectedReportPages, removes the CUPS page selection and shrinks the pages to the paper.
 * TPagesProgress turns each page drawn into a progress window whose Cancel button stops the
 * drawing.
 */
#include "ReportPreview.h"

#include "Application.h"
#include "Errors.h"
#include "ReportPainter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;

// Empty by default, so PrintClick runs the dialog's own exec.
std::function<bool(QPrintDialog &, QPrinter &)> TfrmReportPreview::PrintDialogHook;
// Default 500 ms: drawings that end sooner never show their progress window.
int TfrmReportPreview::ProgressShownAfterMs = 500;

namespace {

// Qt's print engine keeps the CUPS job options under this key, as a list of name, value, name,
// value ...
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Used both for the preview's printer and for each print's printer, so both start from the
// report's own layout.
void setUpPrinter(QPrinter &printer, const TRptDocument &doc)
{
    // The layouts keep their own margins: the printer draws from the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(ReportPageLayout(doc));
    // A report without a title takes its name as the print job's name.
    printer.setDocName(doc.title.isEmpty() ? doc.name : doc.title);
}

bool sameSize(const QSizeF &a, const QSizeF &b)
{
    // Half a millimetre of tolerance, because named page sizes and the report's size are compared
    // as floating millimetres; 210.0 × 297.0 and 210.3 × 296.8 count as the same.
    return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

// The print dialog's page setup starts at the printer's default paper. When it opens, it is set
// to the report's own paper: the printer's size of that name, or a custom size where the printer
// takes one.
void proposeReportPaper(QWidget *pageSetup, const TRptDocument &doc)
{
    auto *sizes = pageSetup->findChild<QComboBox *>(u"pageSizeCombo"_s);
    auto *width = pageSetup->findChild<QDoubleSpinBox *>(u"pageWidth"_s);
    auto *height = pageSetup->findChild<QDoubleSpinBox *>(u"pageHeight"_s);
    auto *landscape = pageSetup->findChild<QRadioButton *>(u"landscape"_s);
    auto *units = pageSetup->findChild<QComboBox *>(u"unitCombo"_s);
    if (!sizes || !width || !height || !landscape || !units)
        return;
    const QPageLayout wanted = ReportPageLayout(doc);
    const QSizeF portraitMm = wanted.pageSize().size(QPageSize::Millimeter);
    // -1 while no custom entry has been seen, the index of the custom entry (the one with no data)
    // once it has, and -2 once a named size matches. For example, an A4 report selects the A4
    // entry and leaves width and height alone; a 200 × 300 mm report matches nothing, so the
    // custom entry is selected and filled in.
    int custom = -1;
    for (int i = 0; i < sizes->count(); ++i) {
        const QVariant data = sizes->itemData(i);
        if (!data.isValid()) {
            custom = i;
            continue;
        }
        // QPageSize sizes are portrait, so the report's size is compared in portrait too, whatever
        // the report's orientation.
        if (sameSize(data.value<QPageSize>().size(QPageSize::Millimeter), portraitMm)) {
            sizes->setCurrentIndex(i);
            custom = -2;
            break;
        }
    }
    if (custom >= 0) {
        sizes->setCurrentIndex(custom);
        // Millimetres are chosen before the width and height are written, so the spin boxes take
        // those values as millimetres.
        units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
    }
    // click() emits clicked as a user's click would, so the dialog's own handlers react to the
    // change.
    if (wanted.orientation() == QPageLayout::Landscape && !landscape->isChecked())
        landscape->click();
    if (custom >= 0) {
        // The full rect includes the orientation, so a landscape report fills in its wider side as
        // the width.
        const QSizeF shown = wanted.fullRect(QPageLayout::Millimeter).size();
        width->setValue(shown.width());
        height->setValue(shown.height());
    }
}

// Watches a print dialog for its page setup: proposes the report's paper when it first opens,
// and tells whether the user saw it.
class TPaperProposal : public QObject {
public:
    TPaperProposal(QPrintDialog &dialog, const TRptDocument &doc) : m_dialog(dialog), m_doc(doc)
    {
        // Installed on the application, because the page setup is a separate window that the print
        // dialog opens; the destructor removes the filter again.
        qApp->installEventFilter(this);
    }
    ~TPaperProposal() override { qApp->removeEventFilter(this); }
    bool Shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first showing counts: when the page setup is opened again, the user's own
        // choice stays.
        if (event->type() == QEvent::Show && !m_shown) {
            auto *window = qobject_cast<QDialog *>(watched);
            // The page setup is recognised as a dialog that the print dialog owns and that holds
            // the page size combo.
            if (window && window != &m_dialog && window->parent() == &m_dialog
                && window->findChild<QComboBox *>(u"pageSizeCombo"_s)) {
                m_shown = true;
                proposeReportPaper(window, m_doc);
            }
        }
        // The event is never consumed; the window opens as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QPrintDialog &m_dialog;
    const TRptDocument &m_doc;
    bool m_shown = false;
};

} // namespace

std::vector<int> SelectedReportPages(const QPrinter &printer, int pageCount, int currentPage)
{
    std::vector<int> pages;
    // Clamps each range to 1..pageCount and stores 0-based pages; with 5 pages, the range 3–10
    // adds 2, 3, 4, and a range wholly outside adds nothing.
    const auto add = [&](int first, int last) {
        for (int page = std::max(first, 1); page <= std::min(last, pageCount); ++page)
            pages.push_back(page - 1);
    };
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        if (!printer.pageRanges().isEmpty()) {
            for (const QPageRanges::Range &range : printer.pageRanges().toRangeList())
                add(range.from, range.to);
        } else {
            // With no typed ranges, from–to is used; a from and to of 0 select no page.
            add(printer.fromPage(), printer.toPage());
        }
        break;
    case QPrinter::CurrentPage:
        add(currentPage, currentPage);
        break;
    // All pages, and any other range the printer reports.
    default:
        add(1, pageCount);
        break;
    }
    return pages;
}

namespace {

// The pages' progress while a long report is printed or written as PDF, in a window of its own
// over the preview, with a button that stops it: a print job is then taken back, a PDF file is
// not written.
class TPagesProgress {
public:
    TPagesProgress(QWidget *parent, const QString &text, QPrinter *printer = nullptr)
        : m_dialog(text, u"Ακύρωση"_s, 0, 1, parent), m_printer(printer)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(TfrmReportPreview::ProgressShownAfterMs);
        // Without this the dialog would reset itself once the last page reached the maximum.
        m_dialog.setAutoReset(false);
    }
    TPagesProgress(QWidget *parent, const QString &text, QPrinter &printer) : TPagesProgress(parent, text, &printer) {}
    TPagesDrawn Drawn()
    {
        // The callback refers to this object, so it is only used while the object lives, across
        // the painting call. For a modal dialog setValue processes events, which lets a Cancel
        // click be seen between pages.
        return [this](int done, int total) {
            m_dialog.setMaximum(total);
            m_dialog.setValue(done);
            if (m_dialog.wasCanceled()) {
                // A print job is taken back first, then Abort() is called; the preview's painting
                // catches EAbort.
                if (m_printer)
                    m_printer->abort();
                Abort();
            }
        };
    }

private:
    QProgressDialog m_dialog;
    QPrinter *m_printer;
};

} // namespace

QStringList WithoutServerPageSelection(const QStringList &cupsOptions)
{
    QStringList kept;
    // Walks name–value pairs; a last name without a value is dropped.
    // ["copies","2","page-ranges","2-3"] gives ["copies","2"].
    for (qsizetype i = 0; i + 1 < cupsOptions.size(); i += 2) {
        if (cupsOptions.at(i) == u"page-ranges"_s)
            continue;
        kept << cupsOptions.at(i) << cupsOptions.at(i + 1);
    }
    return kept;
}

double PrintReport(QPrinter &printer, const TRptDocument &doc, int currentPage, const TPagesDrawn &drawn)
{
    const std::vector<int> pages = SelectedReportPages(printer, static_cast<int>(doc.pages.size()), currentPage);
    // Nothing selected: the printer is not touched and no page is printed.
    if (pages.empty())
        return 1.0;
    // The pages are chosen here, once: the print system must not choose again among them.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        QPrintEngine *engine = printer.printEngine();
        const QStringList options = engine->property(kCupsOptions).toStringList();
        if (!options.isEmpty())
            engine->setProperty(kCupsOptions, WithoutServerPageSelection(options));
    }
    // A paper smaller than the report's takes the pages shrunk to fit, never cut.
    const double scale = FitScale(doc, printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
    // drawn hears of each page, so cancelling stops the print between pages.
    PaintReportPages(printer, doc, pages, scale, drawn);
    return scale;
}

TfrmReportPreview::TfrmReportPreview(const TRptDocument &doc, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(u"frmReportPreview"_s);
    setWindowTitle(u"Προεπισκόπηση εκτύπωσης"_s);
    setModal(true);
    setUpPrinter(*m_printer, doc);

    // The preview keeps its own printer for the window's lifetime; prints use another one, so the
    // print dialog's choices never change the preview.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(u"Preview"_s);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        // The preview always draws every page, 0 to n-1, at scale 1, whatever range is printed
        // later.
        std::vector<int> pages(m_doc.pages.size());
        std::iota(pages.begin(), pages.end(), 0);
        TPagesProgress progress(this, u"Προετοιμασία της προεπισκόπησης…"_s);
        try {
            PaintReportPages(*printer, m_doc, pages, 1.0, progress.Drawn());
        } catch (const EAbort &) {
            // Stopped while the pages were drawn: the preview closes, as the user asked.
            QTimer::singleShot(0, this, &QDialog::reject);
        }
    });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &TfrmReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    // Each toolbar action runs its slot through RunGuarded and then refreshes the page label, so
    // navigation and zoom keep "page x of y" current.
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
    // Preview pages are 1-based.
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
    // Escape closes with accept; nothing is printed or saved.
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
    // For example, "Σελίδα 3 από 12".
    m_pageLabel->setText(u"  Σελίδα %1 από %2"_s.arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void TfrmReportPreview::PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_doc);
    const int pageCount = static_cast<int>(m_doc.pages.size());
    // The range starts as every page, and the dialog's limits are the same 1..pageCount.
    printer.setFromTo(1, pageCount);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Εκτύπωση"_s);
    dialog.setMinMax(1, pageCount);
    // Enables the dialog's "current page" choice, which SelectedReportPages serves from the
    // preview's current page.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    TPaperProposal proposal(dialog, m_doc);
    // With the hook set, its return decides whether to print; otherwise only an accepted dialog
    // prints.
    if (PrintDialogHook ? !PrintDialogHook(dialog, printer) : dialog.exec() != QDialog::Accepted)
        return;
    if (!proposal.Shown()) {
        // The user left the paper alone: the dialog's page setup put the printer's default in,
        // so the report's own paper goes back where the printer takes it.
        const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
        printer.setPageLayout(ReportPageLayout(m_doc));
        // When the printer's paper still differs from the report's after the layout is set, the
        // report's size was not taken, so the orientation goes back to the one the dialog had.
        if (!sameSize(printer.pageLayout().fullRect(QPageLayout::Millimeter).size(),
                      ReportPageLayout(m_doc).fullRect(QPageLayout::Millimeter).size()))
            printer.setPageOrientation(orientation);
    }
    // Given the printer, so Cancel also takes back the print job.
    TPagesProgress progress(this, u"Εκτύπωση σελίδων…"_s, printer);
    const double scale = PrintReport(printer, m_doc, m_preview->currentPage(), progress.Drawn());
    if (scale < 1.0) {
        // The report's size is held in thousandths of a millimetre: 297000 shows as 297.0 mm. A
        // scale of 0.707 is reported as 71%.
        const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        ShowMessageBox(u"Το χαρτί του εκτυπωτή (%1 × %2 mm) είναι μικρότερο από τη σελίδα της εκτύπωσης "
                       "(%3 × %4 mm)· οι σελίδες τυπώθηκαν σε σμίκρυνση %5%, ολόκληρες."_s
                           .arg(QLocale().toString(paper.width(), 'f', 1), QLocale().toString(paper.height(), 'f', 1),
                                QLocale().toString(m_doc.paperWidth / 1000.0, 'f', 1),
                                QLocale().toString(m_doc.paperHeight / 1000.0, 'f', 1))
                           .arg(std::lround(scale * 100)));
    }
}

void TfrmReportPreview::SavePdfClick()
{
    // Into the documents folder under the report's Greek name: never beside the files of a medium.
    const QString file = QFileDialog::getSaveFileName(this, u"Αποθήκευση ως PDF"_s, ProposedPdfPath(m_doc),
                                                      u"Αρχεία PDF (*.pdf)"_s);
    // An empty name means the user cancelled the file dialog.
    if (file.isEmpty())
        return;
    // No printer here: a cancel leaves no PDF file written.
    TPagesProgress progress(this, u"Αποθήκευση σελίδων ως PDF…"_s);
    WriteReportPdf(m_doc, file, progress.Drawn());
}

QString ProposedPdfPath(const TRptDocument &doc)
{
    // Falls back to the home folder when the platform has no documents folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(ReportFileName(doc));
}

void ShowReportPreview(QWidget *parent, const TRptDocument &doc)
{
    // The window is on the stack and exec blocks until it closes, so doc must stay alive for that
    // whole time.
    TfrmReportPreview preview(doc, parent);
    preview.exec();
}
