#pragma once

// A UI port for tests: answers the chooser with a folder given in advance, records every message
// and fails the test on a message it was not told to expect.

#include "LineSheets.h"
#include "UiPort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class ScriptedUi : public TUiPort {
public:
    std::deque<std::optional<TChooserAnswer>> folders;   // one answer per chooser, nullopt = cancel
    QStringList expectedMessages;
    QStringList messages;
    std::deque<bool> confirmations;
    bool offerSaved = true;
    int hourglassMs = 0;
    std::optional<bool> composite;
    std::deque<TAnswer> answers;      // one per Ask
    std::deque<int> choices;          // one per AskChoice: the position of the button chosen
    std::vector<QStringList> choiceButtons;   // the buttons of every AskChoice, in order
    QStringList questions;            // the texts asked, in order
    QString submitDateText;
    QStringList written;              // paths of the dataset files written, in order
    std::vector<TChooserRequest> requests;   // every chooser shown, in order
    QStringList statusTexts;
    // Long tasks: the texts begun, how deep they nest now, and the progress call (counted from 1
    // over the whole run) at which the user presses Cancel; 0 never.
    QStringList progressTexts;
    int progressDepth = 0;
    int progressCalls = 0;
    int cancelAtProgress = 0;
    bool cancelPressed = false;

    // Runs as each chooser opens, before it answers: what the user might do meanwhile.
    std::function<void(const TChooserRequest &)> onChooseFolder;

    void answerFolder(const QString &folder) { folders.push_back(TChooserAnswer{folder, {}}); }

    void BeginProgress(const QString &text, qint64, bool cancellable) override
    {
        progressTexts << text;
        ++progressDepth;
        m_cancellable.push_back(cancellable);
        if (progressDepth == 1)
            cancelPressed = false;
    }
    bool Progress(qint64) override
    {
        // Like the window's button: pressed only while it is enabled.
        if (++progressCalls == cancelAtProgress && m_cancellable.back())
            cancelPressed = true;
        return !cancelPressed;
    }
    void EndProgress() override
    {
        --progressDepth;
        m_cancellable.pop_back();
    }

    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &request) override
    {
        requests.push_back(request);
        if (onChooseFolder)
            onChooseFolder(request);
        if (folders.empty()) {
            ADD_FAILURE() << "unexpected folder chooser";
            return std::nullopt;
        }
        auto answer = folders.front();
        folders.pop_front();
        if (answer)
            QDir::setCurrent(answer->folder);
        return answer;
    }
    void ShowMessage(const QString &text) override
    {
        messages << text;
        if (!expectedMessages.contains(text)) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
        }
    }
    bool Confirm(const QString &text) override
    {
        if (confirmations.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool yes = confirmations.front();
        confirmations.pop_front();
        return yes;
    }
    void Hourglass(int milliseconds) override { hourglassMs += milliseconds; }
    void SetOfferSaved(bool saved) override { offerSaved = saved; }
    void SetCompositeTender(bool value) override { composite = value; }
    TAnswer Ask(const QString &text, unsigned) override
    {
        questions << text;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return Cancel;
        }
        const TAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int AskChoice(const QString &text, const QStringList &buttons, int, int escape) override
    {
        questions << text;
        choiceButtons.push_back(buttons);
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return escape;
        }
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }
    bool OfferSaved() const override { return offerSaved; }
    QString SubmitDateText() const override { return submitDateText; }
    void FileWritten(const QString &path) override { written << path; }
    void SetStatusText(const QString &text, bool) override { statusTexts << text; }

    // The file dialogs: one answer each, nullopt = cancel.
    std::deque<std::optional<QString>> files;
    std::optional<QString> ChooseSaveFile(const QString &, const QString &, const QStringList &) override { return nextFile(); }
    std::optional<QString> ChooseOpenFile(const QString &, const QStringList &) override { return nextFile(); }
    // The spreadsheet import's report: every one shown, and «Εφαρμογή» or not, in turn.
    std::vector<TLineImportReport> previews;
    std::deque<bool> previewAnswers;
    bool PreviewLineImport(const TLineImportReport &report) override
    {
        previews.push_back(report);
        if (previewAnswers.empty()) {
            ADD_FAILURE() << "unexpected import report";
            return false;
        }
        const bool apply = previewAnswers.front();
        previewAnswers.pop_front();
        return apply;
    }

private:
    std::optional<QString> nextFile()
    {
        if (files.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        // Copied as a plain string: copying the optional itself trips a false uninitialized warning.
        const bool cancelled = !files.front().has_value();
        const QString path = files.front().value_or(QString());
        files.pop_front();
        if (cancelled)
            return std::nullopt;
        return path;
    }

    std::vector<bool> m_cancellable;
};
