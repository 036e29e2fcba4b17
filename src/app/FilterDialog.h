#pragma once

// The search dialog over a dataset: for each offered field a value (exact, from the start or
// anywhere, with a case switch and a "records that do not match" switch) or a range; the fields
// listed in their own order or alphabetically, all of them or only those searched; a summary of
// the criteria. OK filters the open dataset with them.

#include "FilterCriteria.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class TovClient;

class TwwFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit TwwFilterDialog(QWidget *parent = nullptr);

    void SetDataSet(TovClient *dataSet) { m_dataSet = dataSet; }
    TovClient *DataSet() const { return m_dataSet; }

    // The fields offered for searching, by name.
    QStringList SelectedFields;
    // What the user has entered so far.
    TFilterCriteria Criteria;

    // Forgets every criterion (the dataset keeps its filter until ApplyFilter).
    void ClearFilter();
    // Puts the criteria in force on the dataset; without criteria it is not filtered.
    void ApplyFilter();
    // Runs the dialog; true when the user confirmed and the filter is in force.
    bool Execute();

    // The summary's rows: field, search, value.
    QList<QStringList> SummaryRows() const;
    // True when the dataset is filtered by the criteria put in force last.
    bool FilterInForce() const;

Q_SIGNALS:
    // ApplyFilter put criteria in force or took them away.
    void FilterChanged();

public:

    // Test hook: stands in for the modal run; true for OK.
    static std::function<bool(TwwFilterDialog &)> ExecuteHook;

    QLabel *lblFields;
    QTabBar *tabFieldsShown;        // all fields, searched fields
    QListWidget *lstFields;
    QGroupBox *grpFieldOrder;
    QRadioButton *rbAlphabetic, *rbLogical;
    QTabWidget *pgcSearch;          // by value, by range
    QLabel *lblValue;
    QLineEdit *edtValue;
    QPushButton *btnClearValue;
    QGroupBox *grpMatch;
    QRadioButton *rbExact, *rbStart, *rbAnywhere;
    QCheckBox *chkCaseSensitive, *chkNonMatching;
    QLabel *lblMin, *lblMax;
    QLineEdit *edtMin, *edtMax;
    QPushButton *btnClearMin, *btnClearMax;
    QPushButton *btnSummary, *btnNewSearch, *btnOk, *btnCancel;

private:
    void prepare();
    void fillFieldList();
    QString currentField() const;
    void showCriterion();
    void storeCriterion();
    void okClicked();
    void showSummary();
    QString label(const QString &fieldName) const;

    TovClient *m_dataSet = nullptr;
    bool m_showing = false;   // editors being filled from the criteria, not by the user
};

// A line that shows that a search is in force on a dataset, what it searches and how many records
// it leaves, with a button that ends it. Hidden while no search is in force.
class TSearchInForceBar : public QWidget {
    Q_OBJECT
public:
    TSearchInForceBar(TwwFilterDialog &finder, QWidget *parent = nullptr);
    QLabel *lblSearch;
    QPushButton *btnClearSearch;
    // Shows or hides the bar as the finder's search stands.
    void Refresh();

Q_SIGNALS:
    void Refreshed(bool inForce);

private:
    TwwFilterDialog &m_finder;
};
