#include "AppUiPort.h"

#include "Application.h"
#include "GetPath.h"
#include "DbControls.h"
#include "ProsforaSuppl.h"
#include "fLineImport.h"
#include "LineSheets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QProgressBar>
#include <QFileInfo>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

std::function<bool(TfrmGetDir &)> TAppUiPort::ChooserHook;
std::function<TUiPort::TAnswer(const QString &, unsigned)> TAppUiPort::AskHook;
std::function<void(int)> TAppUiPort::HourglassHook;
std::function<int(const QString &, const QStringList &)> TAppUiPort::ChoiceHook;
std::function<std::optional<QString>(bool, const QString &)> TAppUiPort::FileHook;
std::function<bool(TfrmLineImport &)> TAppUiPort::LineImportHook;

namespace {

// The hourglass stays up until the guard goes, on every path.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// While the hourglass or a progress bar shows, the windows paint but take no input: a click or a
// key would start a command in the middle of the workflow, or, kept for later, answer the
// workflow's next question. Such input is dropped, and so is a close of any window but the main
// one (which waits for the workflow's end itself). The one widget left working is the progress
// bar's Cancel button, and Escape presses it.
class TInputDropped : public QObject {
public:
    explicit TInputDropped(QWidget &mainWindow, QAbstractButton *cancel = nullptr)
        : m_mainWindow(mainWindow), m_cancel(cancel)
    {
        qApp->installEventFilter(this);
    }
    ~TInputDropped() override { qApp->removeEventFilter(this); }
    TInputDropped(const TInputDropped &) = delete;
    TInputDropped &operator=(const TInputDropped &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_cancel && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                m_cancel->click();
                event->ignore();
                return true;
            }
            if (m_cancel && watched->isWindowType())
                break;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            // The top-level window hands input on to the widget under the pointer or with the
            // focus; only there is it dropped, so that the Cancel button gets its clicks.
            if (m_cancel && (watched == m_cancel || watched->isWindowType()) && event->type() != QEvent::KeyPress)
                break;
            event->ignore();
            return true;
        case QEvent::Close:
            if (watched != &m_mainWindow && watched->isWidgetType()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_mainWindow;
    QAbstractButton *m_cancel;
};

} // namespace

std::optional<TChooserAnswer> TAppUiPort::ChooseFolder(const TChooserRequest &request)
{
    // Created for this one question and freed on every path.
    TfrmGetDir chooser(&m_window);
    if (!request.startFolder.isEmpty())
        chooser.SetStartFolder(request.startFolder);
    if (!request.captionSuffix.isEmpty())
        chooser.AppendCaption(request.captionSuffix);
    if (!request.showFileList) {
        chooser.flbDir->hide();
        chooser.Edit1->hide();
    }
    if (request.showPathBox)
        chooser.ShowPathBox();
    const bool accepted = ChooserHook ? ChooserHook(chooser) : chooser.exec() == QDialog::Accepted;
    if (!accepted)
        return std::nullopt;
    // The work that follows the answer keeps the window busy: it is drawn without the chooser first.
    chooser.hide();
    m_window.repaint();
    return TChooserAnswer{chooser.ChosenFolder(), chooser.FileName()};
}

void TAppUiPort::ShowMessage(const QString &text)
{
    ShowMessageBox(text);
}

bool TAppUiPort::Confirm(const QString &text)
{
    return AskYesNo(&m_window, text);
}

void TAppUiPort::Hourglass(int milliseconds)
{
    // The pause lets the medium settle before the next step. The window keeps painting, but
    // takes no input meanwhile (see TInputDropped).
    TWaitCursor wait;
    TInputDropped noInput(m_window);
    if (HourglassHook) {
        HourglassHook(milliseconds);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(milliseconds - clock.elapsed(), 0, 20)));
    }
}

void TAppUiPort::SetOfferSaved(bool saved)
{
    m_window.FOfferSaved = saved;
    // Only a completed save or media write says so: the recovery copy is no longer needed.
    if (saved)
        m_window.OfferWrittenToDisk();
}

int TAppUiPort::AskChoice(const QString &text, const QStringList &buttons, int defaultButton, int escape)
{
    if (ChoiceHook)
        return ChoiceHook(text, buttons);
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, &m_window);
    QList<QPushButton *> added;
    for (const QString &caption : buttons)
        added << box.addButton(caption, QMessageBox::ActionRole);
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(added[defaultButton]);
    if (escape >= 0 && escape < added.size())
        box.setEscapeButton(added[escape]);
    box.exec();
    const int chosen = static_cast<int>(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return chosen >= 0 ? chosen : escape;
}

TUiPort::TAnswer TAppUiPort::Ask(const QString &text, unsigned buttons)
{
    if (AskHook)
        return AskHook(text, buttons);
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, &m_window);
    QAbstractButton *yes = (buttons & Yes) ? box.addButton(QMessageBox::Yes) : nullptr;
    QAbstractButton *no = (buttons & No) ? box.addButton(QMessageBox::No) : nullptr;
    // Escape and the close box answer Cancel even when no Cancel button is shown: neither may be
    // taken for No, which would throw the offer away.
    QAbstractButton *cancel = box.addButton(QMessageBox::Cancel);
    if (!(buttons & Cancel))
        cancel->hide();
    box.setEscapeButton(cancel);
    if (yes)
        box.setDefaultButton(qobject_cast<QPushButton *>(yes));
    box.exec();
    if (box.clickedButton() == yes)
        return Yes;
    if (box.clickedButton() == no)
        return No;
    return Cancel;
}

bool TAppUiPort::OfferSaved() const
{
    return m_window.FOfferSaved;
}

QString TAppUiPort::SubmitDateText() const
{
    return m_window.edtProsfDateSubmit->Editor()->text();
}

void TAppUiPort::SetCompositeTender(bool composite)
{
    m_window.btnExar->setVisible(composite);
    m_window.Button1->setEnabled(!composite);
}

bool TAppUiPort::ConfirmDestructive(const QString &text)
{
    return AskYesNo(&m_window, text, false);
}

void TAppUiPort::SetStatusText(const QString &text, bool frequent)
{
    // A progress text per line of a long import would spend more time painting than importing;
    // a few dozen a second look the same.
    constexpr qint64 kProgressPaintMs = 40;
    if (frequent && m_statusShown.isValid() && m_statusShown.elapsed() < kProgressPaintMs)
        return;
    m_window.SetStatusText(text);
    m_statusShown.start();
}

std::optional<QString> TAppUiPort::ChooseSaveFile(const QString &caption, const QString &suggestedName,
                                                  const QStringList &filters)
{
    if (FileHook)
        return FileHook(true, caption);
    QString selected;
    const QString file = QFileDialog::getSaveFileName(&m_window, caption, suggestedName, filters.join(u";;"), &selected);
    if (file.isEmpty())
        return std::nullopt;
    // The filter chosen gives the kind when the name has none.
    if (QFileInfo(file).suffix().isEmpty() && selected.contains(u"*.csv"))
        return file + QStringLiteral(".csv");
    return file;
}

std::optional<QString> TAppUiPort::ChooseOpenFile(const QString &caption, const QStringList &filters)
{
    if (FileHook)
        return FileHook(false, caption);
    const QString file = QFileDialog::getOpenFileName(&m_window, caption, {}, filters.join(u";;"));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

bool TAppUiPort::PreviewLineImport(const TLineImportReport &report)
{
    TfrmLineImport dialog(report, &m_window);
    if (LineImportHook)
        return LineImportHook(dialog) && report.CanApply();
    return dialog.exec() == QDialog::Accepted && report.CanApply();
}

// --- Progress of long tasks -------------------------------------------------------------------

TAppUiPort::TAppUiPort(TfrmProsforaSuppl &window) : m_window(window) {}

TAppUiPort::~TAppUiPort() = default;

void TAppUiPort::BeginProgress(const QString &text, qint64 total, bool cancellable)
{
    if (!m_cancelConnection) {
        // The window builds its status bar after the port.
        m_cancelConnection = QObject::connect(m_window.btnCancelProgress, &QPushButton::clicked,
                                              [this] { m_cancelled = true; });
    }
    if (m_progressTasks.empty()) {
        m_cancelled = false;
        m_progressInput = std::make_unique<TInputDropped>(m_window, m_window.btnCancelProgress);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_window.PauseAutoSave(true);
        m_window.ProgressBar1->show();
        m_window.btnCancelProgress->show();
    }
    // A task inside another takes the bar over until it ends.
    m_progressTasks.push_back({total, cancellable});
    showTask();
    m_window.ProgressBar1->setValue(0);
    m_window.SetStatusText(text);
    m_progressPainted.invalidate();
    Progress(0);
}

void TAppUiPort::showTask()
{
    const TTask &task = m_progressTasks.back();
    m_window.ProgressBar1->setRange(0, task.total > 0 ? 1000 : 0);
    m_window.btnCancelProgress->setEnabled(task.cancellable);
}

bool TAppUiPort::Progress(qint64 done)
{
    // A few repaints a second look the same as one per record and cost nothing next to the task.
    constexpr qint64 kPaintMs = 100;
    if (m_cancelled || (m_progressPainted.isValid() && m_progressPainted.elapsed() < kPaintMs))
        return !m_cancelled;
    if (const qint64 total = m_progressTasks.empty() ? 0 : m_progressTasks.back().total; total > 0)
        m_window.ProgressBar1->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    m_progressPainted.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_cancelled;
}

void TAppUiPort::EndProgress()
{
    if (m_progressTasks.empty())
        return;
    m_progressTasks.pop_back();
    if (!m_progressTasks.empty()) {
        showTask();
        return;
    }
    m_window.ProgressBar1->hide();
    m_window.btnCancelProgress->hide();
    QApplication::restoreOverrideCursor();
    m_progressInput.reset();
    m_window.PauseAutoSave(false);
}
