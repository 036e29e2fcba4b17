#pragma once

// The report of a spreadsheet read before it changes anything: how many lines and values would
// change, every problem with its row and column, and «Εφαρμογή» only when nothing stands in the way.

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
struct TLineImportReport;

class TfrmLineImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLineImport(const TLineImportReport &report, QWidget *parent = nullptr);

    QLabel *lblSummary;
    QTableWidget *grdProblems;
    QPushButton *btnApply;
    QPushButton *btnCancel;
};
