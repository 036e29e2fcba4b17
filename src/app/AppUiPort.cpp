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
