#include "AppUiPort.h"

#include "Application.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

std::function<bool(TfrmGetDir &)> TAppUiPort::ChooserHook;

namespace {

// The hourglass stays up until the guard goes, on every path.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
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
    // The pause blocks the window on purpose: the medium must settle before the next step.
    TWaitCursor wait;
    QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds)));
}

void TAppUiPort::SetOfferSaved(bool saved)
{
    m_window.FOfferSaved = saved;
}

void TAppUiPort::SetCompositeTender(bool composite)
{
    m_window.btnExar->setVisible(composite);
    m_window.Button1->setEnabled(!composite);
}
