#pragma once

// The components and spare-parts dialog: the tender's components of the current offer line
// (read-only) and, for the current component, the supplier's spare parts with their prices.

#include "LineTools.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSplitter;
class TDmBrief;
class TwwDBGrid;
class TwwDBMemo;
class TwwDBNavigator;

class TfrmComplexEidhPro : public QDialog, public TComponentsView {
    Q_OBJECT
public:
    TfrmComplexEidhPro(TDmBrief &brief, QWidget *owner);

    void SetEditableParts() override;
    void ShowView() override;

    TwwDBNavigator *navExart;
    TwwDBGrid *grdExart;
    QLabel *lblExart;
    TwwDBMemo *dbmExart;
    QSplitter *splMain;
    TwwDBNavigator *navAntal;
    TwwDBGrid *grdAntal;
    QLabel *lblAntal;
    TwwDBMemo *dbmAntal;
    QPushButton *BitBtn2;

Q_SIGNALS:
    // The dialog was closed and is going: whoever holds it must forget it now.
    void Closed();

protected:
    // A spare part being edited is posted before the dialog goes; when the post is refused the
    // dialog stays open with the edit, and the error is shown.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    TDmBrief &m_brief;
};
