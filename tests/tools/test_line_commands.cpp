// export-lines and import-lines run as processes on a work folder the workflow saved.
#include "BriefData.h"
#include "DemoTender.h"
#include "SheetFiles.h"
#include "ToolTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture whose suite saves one demo work folder for all its tests; each test then drives
// export-lines and import-lines through tool() on the files inside that folder.
class LineCommands : public ::testing::Test {
protected:
    // Runs once before the first test: SaveDemoWork writes a plain (not composite) six-line tender
    // to pkg, prices it through PriceDemoLine with 0 and 3.5, and saves it as the work folder
    // work, so every test finds pkg, work and saves under dir.
    static void SetUpTestSuite()
    {
        // Held by pointer so the folder outlives each single test and is removed only in
        // TearDownTestSuite.
        dir = new QTemporaryDir;
        SaveDemoWork(*dir, false, [](TDmBrief &brief) { PriceDemoLine(brief, 0, 3.5); });
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder with everything the tests wrote into it.
        delete dir;
        dir = nullptr;
    }
    // A name inside the shared folder; taking char16_t lets callers pass u"..." literals.
    static QString path(const char16_t *name) { return dir->filePath(QString::fromUtf16(name)); }

    // The exported .csv with the first line's price set to a text, as a user's program saves it.
    static QString edited(const QString &price, const char16_t *name)
    {
        // Reads lines.csv, so a test must export to that name before calling edited.
        QFile in(path(u"lines.csv"));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        // Decoding then parsing gives a sheet whose first row holds the header texts.
        TSheet sheet = ParseCsvText(DecodeCsvText(in.readAll()));
        std::vector<TSheetColumn> columns;
        // Index of the price column, found by the exact Greek header text.
        int priceAt = -1;
        for (const TSheetCell &t : sheet.rows.front()) {
            if (t.text == u"Τιμή μον. προμηθ.")
                priceAt = int(columns.size());
            // Every header cell becomes a column in the order read, so the rewritten file keeps
            // the export's column order.
            columns.push_back({t.text, false, false});
        }
        // rows[1] is the first data row under the header; its price cell becomes text, so the
        // value goes in exactly as given, e.g. "21,75" or "δώδεκα".
        sheet.rows[1][std::size_t(priceAt)] = TSheetCell::Text(price);
        // The header row is left out of the data rows because the columns already carry it.
        WriteSheetFile(path(name), {}, columns, {sheet.rows.begin() + 1, sheet.rows.end()});
        return path(name);
    }

    static QTemporaryDir *dir;
};

QTemporaryDir *LineCommands::dir = nullptr;

// Exports to .csv and .xlsx, shows that an unchanged import changes nothing, that a dry run writes
// nothing, and that an applied import writes a folder whose export holds the new price.
TEST_F(LineCommands, RoundTripThroughTheCommandLine)
{
    const ToolRun exported = tool({QStringLiteral("export-lines"), path(u"work"), path(u"lines.csv")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    ASSERT_EQ(tool({QStringLiteral("export-lines"), path(u"work"), path(u"lines.xlsx")}).exitCode, 0);

    // The untouched .xlsx with --dry-run must match all six lines with nothing changed and no
    // problems, and must not create same.
    const ToolRun same = tool({QStringLiteral("import-lines"), path(u"work"), path(u"lines.xlsx"), path(u"same"),
                               QStringLiteral("--json"), QStringLiteral("--dry-run")});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.json()[u"lines"].toInt(), 6);
    EXPECT_EQ(same.json()[u"changed"].toInt(), 0);
    EXPECT_EQ(same.json()[u"fields"].toInt(), 0);
    EXPECT_TRUE(same.json()[u"problems"].toArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"same")));

    // A decimal comma, the form the exported .csv itself carries, as the last check of this test
    // shows.
    const QString good = edited(QStringLiteral("21,75"), u"good.xlsx");
    const ToolRun dry = tool({QStringLiteral("import-lines"), path(u"work"), good, path(u"out"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0);
    // Without --json the dry run reports the count of changed lines and prices as a Greek
    // sentence.
    EXPECT_TRUE(dry.out.contains("Αλλάζει 1 γραμμή, 1 τιμή."));
    EXPECT_FALSE(QFileInfo::exists(path(u"out")));

    const ToolRun applied = tool({QStringLiteral("import-lines"), path(u"work"), good, path(u"out"), QStringLiteral("--json")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(applied.json()[u"changed"].toInt(), 1);
    // Exporting the applied folder again shows the new price as a semicolon-separated cell.
    ASSERT_EQ(tool({QStringLiteral("export-lines"), path(u"out"), path(u"after.csv")}).exitCode, 0);
    QFile after(path(u"after.csv"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll().contains(";21,75;"));
}

// A price that is not a number fails the whole import: exit 1, one problem at row 2 (the header is
// row 1) in the price column, and no output folder.
TEST_F(LineCommands, AnyProblemWritesNothing)
{
    ASSERT_EQ(tool({QStringLiteral("export-lines"), path(u"work"), path(u"lines.csv")}).exitCode, 0);
    const QString bad = edited(QStringLiteral("δώδεκα"), u"bad.csv");
    const ToolRun run = tool({QStringLiteral("import-lines"), path(u"work"), bad, path(u"refused"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    const QJsonArray problems = run.json()[u"problems"].toArray();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0][u"row"].toInt(), 2);
    EXPECT_EQ(problems[0][u"column"].toString(), QStringLiteral("Τιμή μον. προμηθ."));
    EXPECT_EQ(problems[0][u"message"].toString(), QStringLiteral("Το «δώδεκα» δεν είναι αριθμός."));
    EXPECT_FALSE(QFileInfo::exists(path(u"refused")));

    // Exit 2 for wrong use: a .txt export target and an import without an output folder; a missing
    // input file is exit 1 instead.
    EXPECT_EQ(tool({QStringLiteral("export-lines"), path(u"work"), path(u"lines.txt")}).exitCode, 2);
    EXPECT_EQ(tool({QStringLiteral("import-lines"), path(u"work"), bad}).exitCode, 2);
    EXPECT_EQ(tool({QStringLiteral("import-lines"), path(u"work"), path(u"missing.xlsx"), path(u"x")}).exitCode, 1);
}

// Exporting straight from the tender package twice gives identical bytes, and a row after a CRLF
// starts with 9001;1;1;, so the package's own line keys reach the export.
TEST_F(LineCommands, ATenderPackageKeepsItsLineKeys)
{
    ASSERT_EQ(tool({QStringLiteral("export-lines"), path(u"pkg"), path(u"tender1.csv")}).exitCode, 0);
    ASSERT_EQ(tool({QStringLiteral("export-lines"), path(u"pkg"), path(u"tender2.csv")}).exitCode, 0);
    QFile a(path(u"tender1.csv")), b(path(u"tender2.csv"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray first = a.readAll();
    EXPECT_EQ(first, b.readAll());
    EXPECT_TRUE(first.contains("\r\n9001;1;1;"));
}

} // namespace
