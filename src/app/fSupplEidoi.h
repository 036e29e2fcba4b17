#pragma once

// The catalogue picker: a small window that stays on top of the main window, lists the supplier's
// catalogue and copies the chosen item into the current offer line. It works on the catalogue's
// one cursor, sort and filter, shared with the catalogue tab and the search dialog.

#include <QWidget>

class QCloseEvent;
class QPushButton;
class QShowEvent;
class TDmBrief;
class TSupplDataOwner;
class TovClient;
class TwwDBGrid;
class TwwFilterDialog;
class TSearchInForceBar;

class TfrmSuppEidoi : public QWidget {
    Q_OBJECT
public:
    // Owned by the main window (owner), which keeps the search dialog and the catalogue file.
    TfrmSuppEidoi(TDmBrief &brief, TwwFilterDialog &finder, const TSupplDataOwner &file, QWidget *owner);

    // Makes the search dialog ready for the catalogue: no criteria, no filter, the visible fields
    // offered in field order.
    static void PrepareSupplDataFind(TwwFilterDialog &finder, TovClient &catalogue);

    QPushButton *btnSelData, *Button1, *Button2;
    TwwDBGrid *grdSupplData;
    TSearchInForceBar *barSearch;

public Q_SLOTS:
    void FormCreate();
    void FormClose();
    void btnSelDataClick();
    void Button1Click();
    void Button2Click();
    void grdSupplDataTitleButtonClick(const QString &AFieldName);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TDmBrief &m_brief;
    TwwFilterDialog &m_finder;
    const TSupplDataOwner &m_file;
    bool m_placed = false;
};
