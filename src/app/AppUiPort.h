#pragma once

// The main window's side of the workflows' UI port: the folder chooser, messages, questions, the
// hourglass and the window state that workflows change.

#include "UiPort.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TfrmGetDir;
class TfrmLineImport;
class TfrmProsforaSuppl;

class TAppUiPort : public TUiPort {
public:
    explicit TAppUiPort(TfrmProsforaSuppl &window);
    ~TAppUiPort() override;

    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &request) override;
    void ShowMessage(const QString &text) override;
    bool Confirm(const QString &text) override;
    void Hourglass(int milliseconds) override;
    void SetOfferSaved(bool saved) override;
    void SetCompositeTender(bool composite) override;
    TAnswer Ask(const QString &text, unsigned buttons) override;
    int AskChoice(const QString &text, const QStringList &buttons, int defaultButton, int escape) override;
    bool OfferSaved() const override;
    QString SubmitDateText() const override;
    bool ConfirmDestructive(const QString &text) override;
    void SetStatusText(const QString &text, bool frequent) override;
    std::optional<QString> ChooseSaveFile(const QString &caption, const QString &suggestedName,
                                          const QStringList &filters) override;
    std::optional<QString> ChooseOpenFile(const QString &caption, const QStringList &filters) override;
    bool PreviewLineImport(const TLineImportReport &report) override;
    void BeginProgress(const QString &text, qint64 total, bool cancellable) override;
    bool Progress(qint64 done) override;
    void EndProgress() override;

    // Test hook: stands in for the chooser's modal run; true for OK.
    static std::function<bool(TfrmGetDir &)> ChooserHook;
    // Test hook: stands in for the hourglass pause.
    static std::function<void(int milliseconds)> HourglassHook;
    // Test hook: answers Ask instead of the message box.
    static std::function<TAnswer(const QString &text, unsigned buttons)> AskHook;
    // Test hook: answers AskChoice instead of the message box, with the position of a button.
    static std::function<int(const QString &text, const QStringList &buttons)> ChoiceHook;
    // Test hook: answers the file dialogs (save true for the save dialog); nullopt is a cancel.
    static std::function<std::optional<QString>(bool save, const QString &caption)> FileHook;
    // Test hook: stands in for the import report's modal run; true for «Εφαρμογή».
    static std::function<bool(TfrmLineImport &)> LineImportHook;

private:
    void showTask();

    TfrmProsforaSuppl &m_window;
    QElapsedTimer m_statusShown;   // since the status bar was last painted
    // The long tasks under way (the innermost last, by their measure); whether Cancel was pressed.
    struct TTask {
        qint64 total;
        bool cancellable;
    };
    std::vector<TTask> m_progressTasks;
    bool m_cancelled = false;
    QElapsedTimer m_progressPainted;
    std::unique_ptr<QObject> m_progressInput;   // drops all input but the Cancel button
    QMetaObject::Connection m_cancelConnection;
};
