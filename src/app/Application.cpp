/*
 * Sets up the application object with the Greek locale and translation, the icon, the desktop name
 * and the window keeper, and gives the program its error and message boxes. Each box first checks
 * a static hook in TUiHooks, so tests can answer without a modal dialog. notify and RunGuarded
 * catch any exception thrown by event handling or a handler and show its text through
 * HandleCurrentException. Every box is titled with one process-wide string set by
 * SetApplicationTitle.
 */
#include "Application.h"

#include "Errors.h"
#include "ErrorText.h"
#include "WindowFit.h"

#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

using namespace Qt::StringLiterals;

std::function<void(const QString &)> TUiHooks::ErrorBoxHook;
std::function<bool(const QString &)> TUiHooks::ConfirmHook;
std::function<void(const QString &)> TUiHooks::MessageHook;

namespace {
// A function-local static, so the title is built on first use, whichever caller comes first.
QString &titleStore()
{
    static QString title;
    return title;
}
} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    InstallGreekTexts(this);
    setWindowIcon(ProgramIcon());
    // Lets the desktop match the windows to the installed entry and its icon.
    setDesktopFileName(u"gr.lyssor.Lyssor"_s);
    InstallWindowKeeper(this);
}

QIcon ProgramIcon()
{
    QIcon icon;
    // One file per size, e.g. 48 reads :/icons/48x48/gr.lyssor.Lyssor.png.
    for (int size : {48, 128, 256})
        icon.addFile(u":/icons/%1x%1/gr.lyssor.Lyssor.png"_s.arg(size), QSize(size, size));
    return icon;
}

bool InstallGreekTexts(QCoreApplication *app)
{
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    // Parented to the application, which owns it once loaded; on a failed load it is deleted,
    // false is returned, and the Greek locale stays set.
    auto *translator = new QTranslator(app);
    if (!translator->load(u":/i18n/lyssor_el.qm"_s)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // An exception must not leave the event loop: it is shown, and the event counts as not
        // handled.
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

QString ApplicationTitle()
{
    return titleStore();
}

void SetApplicationTitle(const QString &title)
{
    titleStore() = title;
}

void HandleCurrentException()
{
    // Nothing is shown when CurrentErrorText gives no text.
    if (const std::optional<QString> text = CurrentErrorText())
        ShowErrorMessage(*text);
}

void ShowErrorMessage(const QString &message)
{
    if (TUiHooks::ErrorBoxHook) {
        TUiHooks::ErrorBoxHook(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), ApplicationTitle(), message);
}

bool RunGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

bool AskYesNo(QWidget *parent, const QString &text, bool defaultYes)
{
    if (TUiHooks::ConfirmHook)
        return TUiHooks::ConfirmHook(text);
    // defaultYes picks the button Enter presses; ConfirmDestructive passes false, so Enter answers
    // No.
    return QMessageBox::question(parent, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

void ShowMessageBox(const QString &text)
{
    if (TUiHooks::MessageHook) {
        TUiHooks::MessageHook(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), ApplicationTitle(), text);
}
