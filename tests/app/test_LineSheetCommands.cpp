// The spreadsheet commands of the "Αρχείο" menu through the real window, offscreen.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "LineSheets.h"
#include "ProsforaSuppl.h"
#include "SheetFiles.h"
#include "TestSupport.h"
#include "fLineImport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Replaces the window's file dialogs and the import report with scripted hooks, then reads a
// five-line package without components. The fields record what the report showed and set what it
// answers.
struct LineSheetWindow : TWindowFixture {
    QStringList files;   // answers of the file dialogs, in turn
    // Number of times the import report was shown.
    int reports = 0;
    // Answer the report returns: true applies the import.
    bool apply = true;
    // Whether Apply was enabled when the report was shown.
    bool applyEnabled = false;
    int problemRows = 0;

    void SetUp() override
    {
        TWindowFixture::SetUp();
        // Each file dialog takes the next queued answer. An empty queue returns no file at all.
        TAppUiPort::FileHook = [this](bool, const QString &) -> std::optional<QString> {
            if (files.isEmpty())
                return std::nullopt;
            return files.takeFirst();
        };
        // Takes a snapshot of the report's state when it is shown, then answers with `apply`.
        TAppUiPort::LineImportHook = [this](TfrmLineImport &dialog) {
            ++reports;
            applyEnabled = dialog.btnApply->isEnabled();
            problemRows = dialog.grdProblems->rowCount();
            return apply;
        };
        WriteDemoTender(dir.filePath(u"pkg"_s), 5, false);
        ReadTenderThroughMenu(*window, dir.filePath(u"pkg"_s));
    }
    void TearDown() override
    {
        // The hooks are static and capture `this`, so they must be cleared before the fixture is
        // destroyed.
        TAppUiPort::FileHook = nullptr;
        TAppUiPort::LineImportHook = nullptr;
        TWindowFixture::TearDown();
    }

    // The exported sheet with the price of the first line set.
    QString editedSheet(const TSheetCell &price)
    {
        // The export's file dialog is answered with this path.
        files = {dir.filePath(u"lines.xlsx"_s)};
        window->mniExportLines->trigger();
        std::vector<TSheet> sheets = ReadSheetFile(dir.filePath(u"lines.xlsx"_s));
        TSheet &sheet = sheets.front();
        std::vector<TSheetColumn> columns;
        // Builds the column list from the header row and replaces, in the first data row, the cell
        // under the supplier price title.
        for (std::size_t c = 0; c < sheet.rows[0].size(); ++c) {
            columns.push_back({sheet.rows[0][c].text, false, false});
            if (sheet.rows[0][c].text == u"Τιμή μον. προμηθ.")
                sheet.rows[1].at(c) = price;
        }
        const QString file = dir.filePath(u"edited.xlsx"_s);
        // The header goes in as the column list, so only the rows after it are written as data.
        WriteSheetFile(file, {}, columns, {sheet.rows.begin() + 1, sheet.rows.end()});
        return file;
    }
};

TEST_F(LineSheetWindow, TheFileMenuHasBothCommands)
{
    const QList<QAction *> items = window->mniFunctions->actions();
    QStringList texts;
    for (const QAction *a : items)
        texts << a->text();
    EXPECT_TRUE(texts.contains(u"Εξαγωγή γραμμών σε λογιστικό φύλλο..."_s));
    EXPECT_TRUE(texts.contains(u"Εισαγωγή τιμών από λογιστικό φύλλο..."_s));
    // The grid and the sheet show the same columns under the same titles.
    const QStringList selected = window->wwDBGrid2->Selected();
    // The sheet has one column before the grid's and one after. Grid column i therefore matches
    // sheet column i + 1.
    ASSERT_EQ(std::size_t(selected.size()) + 2, LineSheetColumns().size());
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const TGridColumn column = TGridColumn::Parse(selected[i]);
        EXPECT_EQ(column.FieldName, LineSheetColumns()[std::size_t(i) + 1].field);
        EXPECT_EQ(column.Title, LineSheetColumns()[std::size_t(i) + 1].title);
        // A read-only grid column must be read-only in the sheet too. The reverse is not required.
        if (column.ReadOnly) {
            EXPECT_TRUE(LineSheetColumns()[std::size_t(i) + 1].readOnly) << column.FieldName.toStdString();
        }
    }
}

// "8,4" uses a decimal comma.
TEST_F(LineSheetWindow, ApplyChangesEverythingInOneRefresh)
{
    const QString file = editedSheet(TSheetCell::Text(u"8,4"_s));
    window->FOfferSaved = true;
    TDbGridModel *model = window->wwDBGrid2->Model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    files = {file};
    window->mniImportLines->trigger();
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(applyEnabled);
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    // Applying resets the grid model once and sends no per-cell changes.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    // Applying a change marks the offer as not saved.
    EXPECT_FALSE(window->FOfferSaved);
    const int priceColumn = model->ColumnOf(u"EIDOS_PRICE_PROM"_s);
    // Separators are stripped, so "8,4" and "8.4" both read as "84" whatever the locale.
    EXPECT_EQ(model->index(0, priceColumn).data().toString().remove(u'.').remove(u','), u"84"_s);
}

// "οκτώ" is no number. It gives one problem row and a disabled Apply, and the offer stays as it
// was.
TEST_F(LineSheetWindow, AProblemLeavesApplyDisabledAndTheOfferAsItWas)
{
    const QString file = editedSheet(TSheetCell::Text(u"οκτώ"_s));
    window->FOfferSaved = true;
    files = {file};
    window->mniImportLines->trigger();
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(applyEnabled);
    EXPECT_EQ(problemRows, 1);
    EXPECT_TRUE(window->FOfferSaved);
    TovClient &lines = *DmBrief->cdsProsforesD;
    lines.First();
    EXPECT_TRUE(lines.FieldByName(u"EIDOS_PRICE_PROM"_s)->IsNull() || lines.FieldByName(u"EIDOS_PRICE_PROM"_s)->AsFloat() == 0);
}

} // namespace
