#pragma once

// The application object and the one place where errors meet the user: an error that leaves a
// handler is shown in the standard error box and the program goes on; the silent cancel shows
// nothing. Questions to the user that the shell itself asks go through replaceable hooks so that
// tests can answer them instead of a modal box.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QIcon;
class QWidget;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    // Last resort for errors thrown from our own event handlers. Handlers connected to signals
    // are wrapped in RunGuarded, so no error needs to cross Qt's own frames.
    bool notify(QObject *receiver, QEvent *event) override;
};

// Qt's own texts (dialog buttons, print dialogs, edit menus) in Greek, and Greek dates and month
// names. Numbers keep the system's format (see DbFieldText). True when the Greek texts loaded.
bool InstallGreekTexts(QCoreApplication *app);

// The program's icon (the one the desktop entry names), for every window.
QIcon ProgramIcon();

// The application title (the caption of message boxes).
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// Shows the message of the exception in flight (EAbort: nothing). Call only inside a catch block.
void HandleCurrentException();

// Shows a message in the standard error box, or hands it to ErrorBoxHook when one is set.
void ShowErrorMessage(const QString &message);

// Runs a handler; an error it raises is shown once and swallowed here. True when it completed.
bool RunGuarded(const std::function<void()> &handler);

// Yes/No question with Yes as default unless told; ConfirmHook answers it when set.
bool AskYesNo(QWidget *parent, const QString &text, bool defaultYes = true);

// A plain information box; MessageHook takes it when set.
void ShowMessageBox(const QString &text);

// Test hooks: when set, they replace the modal boxes.
struct TUiHooks {
    static std::function<void(const QString &)> ErrorBoxHook;
    static std::function<bool(const QString &)> ConfirmHook;
    static std::function<void(const QString &)> MessageHook;
};
