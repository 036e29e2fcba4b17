/*
 * Presents a TLineImportReport as a dialog. A label shows the file name and the summary, a
 * read-only three-column table lists the problems, and the buttons' state follows CanApply. Apply
 * accepts and Cancel rejects, so the caller acts on exec's result; the dialog itself changes
 * nothing.
 */
#include "fLineImport.h"

#include "LineSheets.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmLineImport::TfrmLineImport(const TLineImportReport &report, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmLineImport"_s);
    setWindowTitle(u"Εισαγωγή τιμών από λογιστικό φύλλο"_s);
    // 180 pixels is enough when there is only the summary; the problem table needs the taller 420.
    resize(760, report.problems.empty() ? 180 : 420);

    auto *layout = new QVBoxLayout(this);
    QString summary = QDir::toNativeSeparators(report.fileName) + u"\n\n"_s;
    const QStringList lines = report.Text().split(u'\n');
    // The problems have their own table; the summary keeps the sentences above them.
    summary += lines.mid(0, report.problems.empty() ? lines.size() : 3).join(u'\n');
    // The hint appears only when Apply is possible with at least one change.
    if (report.problems.empty() && report.changed > 0)
        summary += u"\n\nΜε «Εφαρμογή» οι αλλαγές περνούν στην προσφορά όλες μαζί."_s;
    lblSummary = new QLabel(summary, this);
    lblSummary->setObjectName(u"lblSummary"_s);
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);

    // The row count is fixed up front, so the loop fills rows 0 to n-1 with setItem.
    grdProblems = new QTableWidget(int(report.problems.size()), 3, this);
    grdProblems->setObjectName(u"grdProblems"_s);
    grdProblems->setHorizontalHeaderLabels({u"Γραμμή"_s, u"Στήλη"_s, u"Πρόβλημα"_s});
    grdProblems->verticalHeader()->hide();
    grdProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProblems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdProblems->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < int(report.problems.size()); ++i) {
        const TSheetProblem &p = report.problems[std::size_t(i)];
        // The row number is right-aligned, like a number.
        auto *row = new QTableWidgetItem(QString::number(p.row));
        row->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdProblems->setItem(i, 0, row);
        grdProblems->setItem(i, 1, new QTableWidgetItem(p.column));
        grdProblems->setItem(i, 2, new QTableWidgetItem(p.message));
    }
    // The row column fits its numbers, the column name gets a fixed 180 pixels, and the message
    // stretches over the rest.
    grdProblems->resizeColumnToContents(0);
    grdProblems->setColumnWidth(1, 180);
    // An empty table is hidden, not left out of the layout.
    grdProblems->setVisible(!report.problems.empty());
    layout->addWidget(grdProblems, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnApply = new QPushButton(u"Εφαρμογή"_s, this);
    btnApply->setObjectName(u"btnApply"_s);
    btnApply->setEnabled(report.CanApply());
    // Apply is the default only while enabled, so Enter never triggers a disabled button.
    btnApply->setDefault(report.CanApply());
    // When nothing can be applied there is nothing to cancel, so the button reads Close instead.
    btnCancel = new QPushButton(report.CanApply() ? u"&Άκυρο"_s : u"&Κλείσιμο"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
