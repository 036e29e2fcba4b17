#pragma once

// The main window: the tender header, the offer lines, the participants, the documents and the
// supplier's catalogue on five tabs, and the menu that starts every workflow. Workflow handlers
// are public so that the workflow layer and the tests can run them as a click would.

#include "SupplCatalogue.h"
#include "UiPort.h"

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TSupplDataOwner;

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSessionManager;
class QSplitter;
class QStatusBar;
class QTabWidget;
class TAppUiPort;
class TAutoSaver;
class TRecoveryInstance;
class TDmBrief;
class TDtmreport;
class TdmPromLookup;
class TfrmAnalytikoForeon;
class TfrmComplexEidhPro;
class TwwDBDateTimePicker;
class TwwDBEdit;
class TwwDBGrid;
class TwwDBLookupCombo;
class TwwDBMemo;
class TwwDBNavigator;
class TwwFilterDialog;
class TSearchInForceBar;
class TfrmSuppEidoi;

class TfrmProsforaSuppl : public QMainWindow {
    Q_OBJECT
public:
    // Binds to the offer module and the reference tables (the module instances by default).
    explicit TfrmProsforaSuppl(TDmBrief *brief = nullptr, TdmPromLookup *promLookup = nullptr,
                               QWidget *parent = nullptr);
    ~TfrmProsforaSuppl() override;

    // True when the offer in memory has no unsaved changes.
    bool FOfferSaved = true;
    // The components dialog while it is open; the offer lines' cursor moves refresh it.
    TfrmComplexEidhPro *FComponentsDialog = nullptr;
    // The per-agency dialog once opened; hidden or shown, row changes keep filtering for it.
    TfrmAnalytikoForeon *FAgencyDialog = nullptr;

    // The save question on closing; the text is shown when FOfferSaved is false.
    static QString SaveQuestion();
    // The session ends, or the system terminates the program: no question, the recovery copy is
    // written when the offer is unsaved, and the program ends; during a workflow, once it has ended.
    void EndSession();
    bool SessionEnded() const { return m_sessionEnding; }

    // Runs a command's handler, guarded, unless another command is still running (false then).
    // A close or a session end asked while it runs is carried out when it ends.
    bool RunWorkflow(const std::function<void()> &handler);
    bool WorkflowRunning() const { return m_workflowDepth > 0; }

    // At start, before anything else: the question about copies that ended instances left, then
    // the autosave of this instance's copy every interval at most.
    void StartRecovery(std::chrono::milliseconds interval);
    // The autosave of this instance's copy (none before StartRecovery).
    TAutoSaver *AutoSaver() { return m_autoSaver.get(); }
    // A work-file save or media write completed (the UI port tells).
    void OfferWrittenToDisk();

    // Menu.
    QMenuBar *mnuMain;
    QMenu *mniFunctions;
    QAction *mniDiag, *mniSaveTemp, *mniTemoLoad, *mniProsSave, *mniCheckDisk, *mniExit;
    // The offer lines through a spreadsheet.
    QAction *mniExportLines, *mniImportLines;
    QMenu *mniReports;
    QAction *mniOikonomiki, *N115951, *mniTexniki, *N41;
    QMenu *N1;
    QAction *N42, *N43;
    QMenu *mniTools;
    QAction *mniImpSupplData, *mniClearSupplData;
    QMenu *mniHelp;
    QAction *mniManual, *mniAbout;

    QStatusBar *StatusBar1;
    QLabel *StatusPanel;
    QProgressBar *ProgressBar1;
    QPushButton *btnCancelProgress;
    QTabWidget *PageControl1;
    QWidget *tshGen, *tshOffer, *TabSheet1, *TabSheet3, *TabSheet2;

    // "Γενικές πληροφορίες".
    TwwDBLookupCombo *cbxwwDBLookupCombo1;
    TwwDBDateTimePicker *edtProsfDateSubmit, *wwDBDateTimePicker1, *wwDBDateTimePicker2;
    TwwDBNavigator *wwDBNavigator1;

    // "Προσφορά".
    QPushButton *Button1, *Button3, *btnExar, *btnSupplData, *Button2;
    TwwDBNavigator *wwDBNavigator4;
    TwwDBGrid *wwDBGrid2;
    QSplitter *splOffer;
    QTabWidget *pgcTechnical;
    TwwDBMemo *memEidosTechical, *memPromTexnikh;

    // "Συμμετέχοντες".
    TwwDBEdit *edtSupplierName, *edtwwDBEdit2, *edtSupplierAddress, *edtSupplierPhones, *edtSupplierFax,
        *edtSupplierEmail, *edtDoy, *edtPoli, *edtTk, *edtSupplierNationality, *edtSupplierCode;
    TwwDBLookupCombo *cbxCategory, *cbxLegalForm;
    TwwDBNavigator *wwDBNavigator2;
    TwwDBGrid *wwDBGrid3;

    // "Δικαιολογητικά".
    TwwDBNavigator *wwDBNavigator3;
    TwwDBGrid *wwDBGrid1;

    // "Αρχείο ειδών".
    QPushButton *Button4, *btnSaveSupplData;
    TwwDBGrid *grdMainSupplData;
    QLabel *lblSupplTechnical;
    TwwDBMemo *memSupplTechnical;
    // The catalogue's search dialog, shared by the tab and every picker window.
    TwwFilterDialog *fltDlgSupplData;
    // Shown while a search is in force on the catalogue, with the button that ends it.
    TSearchInForceBar *barSupplDataSearch;
    // The most recent catalogue picker; older ones stay with the window, hidden or shown.
    TfrmSuppEidoi *frmSuppEidoi = nullptr;

    // What the workflows use to ask the user and to change the window.
    TAppUiPort &UiPort() { return *m_uiPort; }

    // The report module the print commands use; its preview opens over this window.
    TDtmreport &Reports();
    // Runs a print routine of the report module with the layout's progress in the status bar.
    void print(void (TDtmreport::*routine)());

    // Writes the first panel of the status bar at once.
    // No recovery copy is taken while a long task runs.
    void PauseAutoSave(bool paused);
    void SetStatusText(const QString &text);

    // Opens the first menu of the menu bar (F10, or Alt pressed and released alone).
    void OpenMenuBar();

public Q_SLOTS:
    void FormCreate();
    void mniExitClick();
    void mniAboutClick();

    // Menu commands: each hands its work to a workflow and shows what comes back.
    void mniDiagClick();
    void mniSaveTempClick();
    void mniTemoLoadClick();
    void mniProsSaveClick();
    void mniCheckDiskClick();
    void mniExportLinesClick();
    void mniImportLinesClick();
    void mniOikonomikiClick();
    void N115951Click();
    void mniTexnikiClick();
    void N41Click();
    void N42Click();
    void N43Click();
    void mniImpSupplDataClick();
    void mniClearSupplDataClick();
    void Button1Click();
    void Button3Click();
    void btnExarClick();
    void Button2Click();
    void btnSupplDataClick();
    void Button4Click();
    void btnSaveSupplDataClick();
    void grdMainSupplDataTitleButtonClick(const QString &AFieldName);
    void edtwwDBEdit2Exit();
    void wwDBGrid2RowChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildGeneralTab();
    void buildOfferTab();
    void buildParticipantsTab();
    void buildDocumentsTab();
    void buildCatalogueTab();
    void bindData();
    void connectHandlers();
    void commitDataRequest(QSessionManager &manager);
    // F10 and Alt alone; true when the key was taken.
    bool menuKey(QObject *watched, QEvent *event);

    TDmBrief *m_brief;
    TdmPromLookup *m_promLookup;
    // Where the supplier catalogue is read from and written to, worked out once at start-up.
    const TSupplDataPlace m_supplDataPlace;
    bool m_sessionEnding = false;
    int m_workflowDepth = 0;
    bool m_closing = false;             // the close step's own save is running
    bool m_closePending = false;        // a close asked during a workflow
    bool m_sessionEndPending = false;   // a session end during a workflow
    bool m_altAlone = false;   // Alt is down and no other key or click came since
    std::unique_ptr<TAppUiPort> m_uiPort;
    std::optional<TProgress> m_printProgress;   // while a report is laid out
    std::unique_ptr<TDtmreport> m_ownReports;
    std::unique_ptr<TRecoveryInstance> m_recoveryInstance;
    std::unique_ptr<TAutoSaver> m_autoSaver;
    // This window's hold on the catalogue file; not owned: the catalogue is shown read-only.
    std::unique_ptr<TSupplDataOwner> m_supplDataOwner;
};
