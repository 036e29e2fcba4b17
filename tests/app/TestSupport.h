#pragma once

#include "AppUiPort.h"
#include "Application.h"
#include "DataModules.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "ovClientU.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Captures the error, confirmation and message boxes for the life of a test.
class TBoxCapture {
public:
    TBoxCapture()
    {
        TUiHooks::ErrorBoxHook = [this](const QString &text) { Errors << text; };
        TUiHooks::ConfirmHook = [this](const QString &text) {
            Questions << text;
            return Answer;
        };
        TUiHooks::MessageHook = [this](const QString &text) { Messages << text; };
        // The port's questions: Answer stands for Yes or No, unless Answers lists them in turn.
        TAppUiPort::AskHook = [this](const QString &text, unsigned) {
            Questions << text;
            if (!Answers.isEmpty())
                return Answers.takeFirst();
            return Answer ? TUiPort::Yes : TUiPort::No;
        };
    }
    ~TBoxCapture()
    {
        TUiHooks::ErrorBoxHook = nullptr;
        TUiHooks::ConfirmHook = nullptr;
        TUiHooks::MessageHook = nullptr;
        TAppUiPort::AskHook = nullptr;
    }
    QStringList Errors, Questions, Messages;
    bool Answer = false;
    QList<TUiPort::TAnswer> Answers;
};

// The real window over new data modules, with a temporary folder and the boxes captured; the
// current folder is put back afterwards. A fixture that sets hooks of its own clears them before
// calling TearDown here, while the window is still there.
struct TWindowFixture : ::testing::Test {
    TBoxCapture boxes;
    QTemporaryDir dir;
    QString saved = QDir::currentPath();
    std::unique_ptr<TfrmProsforaSuppl> window;

    void SetUp() override
    {
        CreateDataModules();
        window = std::make_unique<TfrmProsforaSuppl>();
    }
    void TearDown() override
    {
        window.reset();
        DestroyDataModules();
        QDir::setCurrent(saved);
    }
};

// Reads the package in folder through the window's menu command, the chooser answered with it.
inline void ReadTenderThroughMenu(TfrmProsforaSuppl &window, const QString &folder)
{
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        chooser.SetStartFolder(folder);
        return true;
    };
    window.mniDiagClick();
    TAppUiPort::ChooserHook = nullptr;
}

// A small dataset of items: CODE (text 10), NAME (text 20, read-only field), QTY (integer),
// UNIT (integer key) and the lookup UNITNAME over a units table.
struct TItems {
    std::unique_ptr<TovClient> units = std::make_unique<TovClient>(QStringLiteral("units"));
    std::unique_ptr<TovClient> items = std::make_unique<TovClient>(QStringLiteral("items"));

    explicit TItems(int count)
    {
        units->AddField(QStringLiteral("RECSN"), TFieldType::ftInteger);
        units->AddField(QStringLiteral("MM_NAME"), TFieldType::ftString, 20);
        units->CreateDataSet();
        for (int i = 1; i <= 2; ++i) {
            units->Append();
            units->FieldByName(QStringLiteral("RECSN"))->SetAsInteger(i);
            units->FieldByName(QStringLiteral("MM_NAME"))->SetAsString(i == 1 ? QStringLiteral("τεμ.") : QStringLiteral("κιβ."));
            units->Post();
        }
        items->AddField(QStringLiteral("CODE"), TFieldType::ftString, 10);
        items->AddField(QStringLiteral("NAME"), TFieldType::ftString, 20)->SetReadOnly(true);
        items->AddField(QStringLiteral("QTY"), TFieldType::ftInteger);
        items->AddField(QStringLiteral("UNIT"), TFieldType::ftInteger);
        items->AddLookupField(QStringLiteral("UNITNAME"), TFieldType::ftString, 20, QStringLiteral("UNIT"),
                              units.get(), QStringLiteral("RECSN"), QStringLiteral("MM_NAME"), false);
        items->CreateDataSet();
        for (int i = 0; i < count; ++i) {
            items->Append();
            items->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C%1").arg(i));
            items->FieldByName(QStringLiteral("QTY"))->SetAsInteger(i * 10);
            items->FieldByName(QStringLiteral("UNIT"))->SetAsInteger(1 + i % 2);
            items->Post();
        }
        items->First();
    }
};

// The test program run again as the program itself, for the recovery tests: main() hands the
// arguments after the flag to RunRecoveryChild.
inline constexpr char kRecoveryChildFlag[] = "--recovery-child";
int RunRecoveryChild(const QStringList &arguments);
