#pragma once

// What a workflow may ask of the user or tell the main window. The window implements it with
// dialogs; the command-line companion and the tests implement it without widgets.

#include "Heartbeat.h"

#include <QString>
#include <QStringList>

#include <optional>

struct TLineImportReport;

// How a workflow wants the folder chooser set up.
struct TChooserRequest {
    QString startFolder;        // empty: where the last chooser was left
    QString captionSuffix;      // appended to the chooser's caption
    bool showFileList = true;
    bool showPathBox = false;   // the box where a folder that does not exist yet may be typed
};

// The user's answer: the chosen folder (with a trailing separator) and the file name box.
struct TChooserAnswer {
    QString folder;
    QString fileName;
};

class TUiPort {
public:
    virtual ~TUiPort() = default;

    // The folder chooser; no answer when the user cancelled. Choosing a folder makes it the
    // process's current folder.
    virtual std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &request) = 0;
    // A plain message box.
    virtual void ShowMessage(const QString &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString &text) = 0;
    // Shows the hourglass for the given time (the pause after files are written to a medium).
    virtual void Hourglass(int milliseconds) = 0;
    // A Yes/No question before something that cannot be undone; No is the default answer.
    virtual bool ConfirmDestructive(const QString &text) { return Confirm(text); }
    // The first panel of the main window's status bar. A frequent text is one of a fast run
    // (progress), of which the window may leave some out.
    virtual void SetStatusText(const QString &, bool frequent = false) { Q_UNUSED(frequent); }

    // A long task's progress: the window shows it in the status bar beside a button that cancels
    // the task. Progress() answers false once the user has asked to cancel; a port without a
    // window never cancels. A total of 0 shows work going on without a measure. A task inside
    // another takes the bar over until it ends (see TProgress); one that must not stop halfway
    // shows its progress with the button disabled.
    virtual void BeginProgress(const QString &text, qint64 total, bool cancellable)
    {
        (void)text; (void)total; (void)cancellable;
    }
    virtual bool Progress(qint64 done) { (void)done; return true; }
    virtual void EndProgress() {}
    // State of the main window that workflows change.
    virtual void SetOfferSaved(bool saved) = 0;
    // A composite tender shows the components button and disables the alternative-item button.
    virtual void SetCompositeTender(bool composite) = 0;

    // A question with the buttons given (TAnswer bits). Escape or closing the box answers Cancel,
    // whether or not a Cancel button is shown. A port that cannot ask answers Cancel: nothing changes.
    enum TAnswer : unsigned { Yes = 1, No = 2, Cancel = 4 };
    virtual TAnswer Ask(const QString &text, unsigned buttons) { (void)text; (void)buttons; return Cancel; }
    // A question with buttons of its own, in the order given; the answer is the position of the
    // button chosen. Escape or closing the box answers `escape`, and so does a port that cannot ask.
    virtual int AskChoice(const QString &text, const QStringList &buttons, int defaultButton, int escape)
    {
        (void)text; (void)buttons; (void)defaultButton;
        return escape;
    }
    // Whether the offer in memory is saved (SetOfferSaved's last value). A port that does not keep
    // it reports the offer saved, so that nobody is asked about it.
    virtual bool OfferSaved() const { return true; }
    // The text shown in the submission-date picker of the general tab (empty without a window).
    virtual QString SubmitDateText() const { return {}; }
    // A dataset file was written (the media writer and the work-file save report each file).
    virtual void FileWritten(const QString &path) { (void)path; }

    // The system's file dialog, to write a file (suggestedName in the last folder used) or to read
    // one; filters as "Title (*.ext)". No answer when the user cancelled or the port cannot ask.
    virtual std::optional<QString> ChooseSaveFile(const QString &caption, const QString &suggestedName,
                                                  const QStringList &filters)
    {
        (void)caption; (void)suggestedName; (void)filters;
        return std::nullopt;
    }
    virtual std::optional<QString> ChooseOpenFile(const QString &caption, const QStringList &filters)
    {
        (void)caption; (void)filters;
        return std::nullopt;
    }
    // Shows what reading a spreadsheet would do; true when the user chose «Εφαρμογή», which is
    // offered only when the report allows it. A port that cannot ask applies nothing.
    virtual bool PreviewLineImport(const TLineImportReport &report) { (void)report; return false; }
};

// A long task's progress for as long as it lives. Step() raises the silent cancel (EAbort) once
// the user has asked to cancel: the task's own error paths then leave everything as a failed
// step would, and show nothing. Inside a step, the engine's heartbeat reports the progress again
// while one large file is encoded or decoded; a cancel asked then is raised at the next step.
class TProgress {
public:
    TProgress(TUiPort &ui, const QString &text, qint64 total, bool cancellable = true)
        : m_ui(ui), m_cancellable(cancellable)
    {
        ui.BeginProgress(text, total, cancellable);
    }
    ~TProgress() { m_ui.EndProgress(); }
    TProgress(const TProgress &) = delete;
    TProgress &operator=(const TProgress &) = delete;
    void Step(qint64 done);
    void Next() { Step(++m_done); }
    // Reports again without moving on, inside a step that takes a while: the window repaints and
    // hears a cancel.
    void Tick() { Step(m_done); }

private:
    TUiPort &m_ui;
    bool m_cancellable;
    qint64 m_done = 0;
    THeartbeat m_heartbeat{[this] { (void)m_ui.Progress(m_done); }};
};

// Adds the separator that the readers and writers expect at the end of a folder path.
QString WithTrailingSeparator(const QString &folder);
