// The offer lines through a spreadsheet: written, edited as a user edits, read back; and the files
// a real spreadsheet program saved.
#include "LineSheets.h"
#include "SheetFiles.h"
#include "WorkFixture.h"

#include "ComRout.h"

#include <QFile>
#include <QTimeZone>

#include <functional>

namespace {

// The sheets a spreadsheet program saved are read from the source tree, through the
// LYSSOR_SOURCE_DIR macro.
QString fixture(const char *name)
{
    return QStringLiteral(LYSSOR_SOURCE_DIR "/tests/workflow/sheets/") + QLatin1String(name);
}

// Finds a column by exact title text in the title row. It returns -1, with a recorded failure,
// when no title matches.
int columnOf(const TSheet &sheet, const QString &title, int titleRow = 0)
{
    const auto &titles = sheet.rows.at(std::size_t(titleRow));
    for (std::size_t c = 0; c < titles.size(); ++c)
        if (titles[c].text == title)
            return int(c);
    ADD_FAILURE() << "no column " << title.toStdString();
    return -1;
}

class LineSheetsTest : public WorkFixture {
protected:
    void SetUp() override
    {
        WorkFixture::SetUp();
        readTender(6, false);
        priceLine(0, 12.5);
        priceLine(2, 3.3333);
        TovClient &lines = *brief->cdsProsforesD;
        // First then Next leaves the cursor on the second line.
        lines.First();
        lines.Next();
        lines.Edit();
        F(lines, "PROM_TEXNIKH")->SetAsString(QStringLiteral("Α; \"Β\"\r\nΓ"));
        F(lines, "DATE_LHXHS")->SetAsDateTime(QDateTime(QDate(2027, 1, 31), QTime(0, 0), Qt::UTC));
        F(lines, "EIDOS_CODIKOS_SUPPLIER")->SetAsString(QStringLiteral("00123"));
        lines.Post();
    }

public:
    // Public, so the EditCase check callbacks, which receive a LineSheetsTest&, can call valueOf.
    QString path(const QString &name) { return dir.filePath(name); }

    // What the user starts from: the exported .csv, read back as a table of text cells.
    TSheet exported()
    {
        // export.csv is rewritten on each call. The edit test later imports this same file to undo
        // an applied edit.
        const QString file = path(QStringLiteral("export.csv"));
        ExportLines(*brief, file);
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return ParseCsvText(DecodeCsvText(in.readAll()));
    }

    // A table written back as the user's program would save it.
    QString save(const TSheet &sheet, const QString &name)
    {
        // The first row is taken as the column titles and the rest as data, so the sheet must have
        // at least its title row.
        std::vector<TSheetColumn> columns;
        for (const TSheetCell &title : sheet.rows.front())
            columns.push_back({title.text, false, false});
        std::vector<std::vector<TSheetCell>> rows(sheet.rows.begin() + 1, sheet.rows.end());
        WriteSheetFile(path(name), sheet.title, columns, rows);
        return path(name);
    }

    // Locate moves the lines' cursor onto the keyed line. A key that is not found is reported, and
    // the value is then read from whatever line is current.
    QVariant valueOf(qint64 key, const char *field)
    {
        TovClient &lines = *brief->cdsProsforesD;
        EXPECT_TRUE(lines.Locate(QStringLiteral("RECSN"), key));
        return F(lines, field)->AsVariant();
    }

    // The key is read from the first column's text; toLongLong gives 0 for text that is not a
    // number.
    qint64 keyOfRow(const TSheet &sheet, int row) { return sheet.rows.at(std::size_t(row)).at(0).text.toLongLong(); }
};

TEST_F(LineSheetsTest, ExportThenImportWithoutEditsChangesNothing)
{
    for (const QString &name : {QStringLiteral("lines.xlsx"), QStringLiteral("lines.csv")}) {
        SCOPED_TRACE(name.toStdString());
        // ExportLines returns the count of lines written, one per line of the offer.
        EXPECT_EQ(ExportLines(*brief, path(name)), 6);
        const std::string before = contents(*brief->cdsProsforesD);
        const TLineImport plan = PlanLineImport(*brief, *lookups, path(name));
        EXPECT_EQ(plan.report.lines, 6);
        EXPECT_EQ(plan.report.changed, 0);
        EXPECT_EQ(plan.report.fields, 0);
        EXPECT_TRUE(plan.report.problems.empty()) << plan.report.Text().toStdString();
        EXPECT_EQ(contents(*brief->cdsProsforesD), before);
    }
}

TEST_F(LineSheetsTest, XlsxKeepsNumbersDatesAndTheGridsColumns)
{
    ExportLines(*brief, path(QStringLiteral("lines.xlsx")));
    const std::vector<TSheet> sheets = ReadSheetFile(path(QStringLiteral("lines.xlsx")));
    ASSERT_EQ(sheets.size(), 1u);
    const TSheet &sheet = sheets.front();
    // Seven rows: the title row and the six lines.
    ASSERT_EQ(sheet.rows.size(), 7u);
    ASSERT_EQ(sheet.rows[0].size(), LineSheetColumns().size());
    for (std::size_t c = 0; c < LineSheetColumns().size(); ++c)
        EXPECT_EQ(sheet.rows[0][c].text, LineSheetColumns()[c].title);
    EXPECT_EQ(sheet.rows[0].front().text, QStringLiteral("Κλειδί γραμμής"));
    EXPECT_EQ(sheet.rows[0].back().text, QStringLiteral("Τεχνικές προδιαγραφές Προμηθευτή"));

    const TSheetCell &key = sheet.Cell(1, 0);
    EXPECT_EQ(key.kind, TSheetCell::Kind::Number);
    const TSheetCell &price = sheet.Cell(1, columnOf(sheet, QStringLiteral("Τιμή μον. προμηθ.")));
    EXPECT_EQ(price.kind, TSheetCell::Kind::Number);
    EXPECT_EQ(price.number, 12.5);
    // Sheet row 2 is the second line, the one SetUp gave an expiry date, a leading-zero code and
    // the multi-line text.
    const TSheetCell &expiry = sheet.Cell(2, columnOf(sheet, QStringLiteral("Ημερ. λήξης")));
    EXPECT_EQ(expiry.kind, TSheetCell::Kind::Date);
    EXPECT_EQ(expiry.date.date(), QDate(2027, 1, 31));
    const TSheetCell &code = sheet.Cell(2, columnOf(sheet, QStringLiteral("Κωδ. είδους προμηθ.")));
    EXPECT_EQ(code.kind, TSheetCell::Kind::Text);
    EXPECT_EQ(code.text, QStringLiteral("00123"));
    EXPECT_EQ(sheet.Cell(2, columnOf(sheet, QStringLiteral("Τεχνικές προδιαγραφές Προμηθευτή"))).text,
              QStringLiteral("Α; \"Β\"\r\nΓ"));
}

TEST_F(LineSheetsTest, CsvIsWhatAGreekExcelWrites)
{
    ExportLines(*brief, path(QStringLiteral("lines.csv")));
    QFile in(path(QStringLiteral("lines.csv")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The file starts with a UTF-8 byte order mark and uses ';' between fields. Further on: a
    // decimal comma, dd/MM/yyyy dates, and a field with a separator, quotes or line break quoted,
    // with its inner quotes doubled and the record ended by CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Κλειδί γραμμής;"));
    EXPECT_TRUE(bytes.contains(";12,5;"));
    EXPECT_TRUE(bytes.contains(";31/01/2027;"));
    EXPECT_TRUE(bytes.contains("\"Α; \"\"Β\"\"\r\nΓ\"\r\n"));
}

// One edit as a user makes it, and what the file then does.
struct EditCase {
    const char *name;
    std::function<void(TSheet &, qint64 &firstKey)> edit;
    int changed;
    int fields;
    // Rows count from 1 with the title as row 1, so sheet index 3 is reported as row 4. A key
    // pushed after the six lines lands on row 8.
    std::vector<std::pair<int, const char *>> problems;   // spreadsheet row, column
    // May be empty; the loop calls it only when it is set.
    std::function<void(LineSheetsTest &, qint64 firstKey)> check;
};

TEST_F(LineSheetsTest, EditsGiveTheirReport)
{
    const QString price = QStringLiteral("Τιμή μον. προμηθ.");
    const auto cell = [](TSheet &s, int row, const QString &title) -> TSheetCell & {
        return s.rows.at(std::size_t(row)).at(std::size_t(columnOf(s, title)));
    };
    const std::vector<EditCase> cases{
        {"price with a decimal comma in a text cell",
         [&](TSheet &s, qint64 &) { cell(s, 2, price) = TSheetCell::Text(QStringLiteral("7,25")); }, 1, 1, {},
         [](LineSheetsTest &, qint64) {}},
        {"price in a number cell",
         [&](TSheet &s, qint64 &) { cell(s, 1, price) = TSheetCell::Number(14); }, 1, 1, {},
         [](LineSheetsTest &t, qint64 key) {
             // The sheet's price lands in EIDOS_PRICE_PROM, and the tender unit price EIDOS_PRICE
             // is derived from it: 14 divided by RELATION_MONADA_PROM, rounded through
             // RoundDecimals.
             EXPECT_EQ(t.valueOf(key, "EIDOS_PRICE_PROM").toDouble(), 14);
             // The tender unit price follows, as when typed in the grid.
             const double relation = t.valueOf(key, "RELATION_MONADA_PROM").toDouble();
             EXPECT_EQ(t.valueOf(key, "EIDOS_PRICE").toDouble(), double(RoundDecimals(4, 14 / relation, 0.5)));
         }},
        {"a date cell",
         [&](TSheet &s, qint64 &) {
             cell(s, 1, QStringLiteral("Ημερ. κατασκευής")) = TSheetCell::Date(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
         },
         1, 1, {},
         [](LineSheetsTest &t, qint64 key) {
             EXPECT_EQ(t.valueOf(key, "DATE_PARASK").toDateTime().date(), QDate(2026, 3, 1));
         }},
        {"a cleared cell",
         [&](TSheet &s, qint64 &) { cell(s, 1, price) = TSheetCell{}; }, 1, 1, {},
         [](LineSheetsTest &t, qint64 key) {
             // A cleared price cell leaves the field null, and the derived tender price becomes 0.
             EXPECT_TRUE(t.valueOf(key, "EIDOS_PRICE_PROM").isNull());
             EXPECT_EQ(t.valueOf(key, "EIDOS_PRICE").toDouble(), 0);
         }},
        {"a sorted and filtered sheet",
         [&](TSheet &s, qint64 &) {
             // The data rows are reversed and two are dropped before one price changes. Lines are
             // matched by key, not position, so exactly one line and one field change.
             std::reverse(s.rows.begin() + 1, s.rows.end());
             s.rows.erase(s.rows.begin() + 2, s.rows.begin() + 4);
             cell(s, 1, price) = TSheetCell::Text(QStringLiteral("2.5"));
         },
         1, 1, {}, [](LineSheetsTest &, qint64) {}},
        {"a moved column",
         [&](TSheet &s, qint64 &) {
             const int at = columnOf(s, price);
             for (auto &row : s.rows) {
                 // Every row is padded to the full column count first, so row[at] exists and the
                 // moved cell ends in the same last column in the title row and in every data row.
                 row.resize(std::max<std::size_t>(row.size(), LineSheetColumns().size()));
                 row.push_back(row[std::size_t(at)]);
                 row.erase(row.begin() + at);
             }
             // Row 1's moved price is set to 99. Columns are found by their titles, so the new
             // position does not matter.
             s.rows[1].back() = TSheetCell::Text(QStringLiteral("99"));
         },
         1, 1, {},
         [](LineSheetsTest &t, qint64 key) { EXPECT_EQ(t.valueOf(key, "EIDOS_PRICE_PROM").toDouble(), 99); }},
        {"a key twice", [&](TSheet &s, qint64 &) { s.rows.push_back(s.rows[1]); }, 0, 0, {{8, "Κλειδί γραμμής"}}, {}},
        {"an unknown key",
         [&](TSheet &s, qint64 &) {
             // Key 123 matches no line and is reported on row 4. The price edit on row 1 still
             // counts, so the plan has one change and one problem, and applying it throws.
             cell(s, 3, QStringLiteral("Κλειδί γραμμής")) = TSheetCell::Text(QStringLiteral("123"));
             cell(s, 1, price) = TSheetCell::Text(QStringLiteral("1"));
         },
         1, 1, {{4, "Κλειδί γραμμής"}}, {}},
        {"text in a price",
         [&](TSheet &s, qint64 &) { cell(s, 2, price) = TSheetCell::Text(QStringLiteral("δώδεκα")); }, 0, 0,
         {{3, "Τιμή μον. προμηθ."}}, {}},
        {"a row without key",
         [&](TSheet &s, qint64 &) { cell(s, 4, QStringLiteral("Κλειδί γραμμής")) = TSheetCell{}; }, 0, 0,
         {{5, "Κλειδί γραμμής"}}, {}},
        {"a value the offer refuses",
         [&](TSheet &s, qint64 &) {
             // A fractional quantity and a 61-character description are both refused, on rows 2
             // and 3 of the sheet.
             cell(s, 1, QStringLiteral("Ποσότ. προμηθ.")) = TSheetCell::Text(QStringLiteral("2,5"));
             cell(s, 2, QStringLiteral("Περιγραφή είδους προμηθευτή")) = TSheetCell::Text(QString(61, u'Α'));
         },
         0, 0, {{2, "Ποσότ. προμηθ."}, {3, "Περιγραφή είδους προμηθευτή"}}, {}},
        {"line breaks as a spreadsheet program keeps them",
         [&](TSheet &s, qint64 &) {
             // The same text with LF instead of CRLF counts as no change.
             cell(s, 2, QStringLiteral("Τεχνικές προδιαγραφές Προμηθευτή")) = TSheetCell::Text(QStringLiteral("Α; \"Β\"\nΓ"));
         },
         0, 0, {}, {}},
        {"a read-only column edited",
         [&](TSheet &s, qint64 &) { cell(s, 1, QStringLiteral("Τιμή μον. Γ.Π.")) = TSheetCell::Text(QStringLiteral("1")); },
         0, 0, {}, {}},
    };
    // Each case is run in both formats; save chooses the file format from the extension.
    for (const QString &kind : {QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        for (const EditCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " ." + kind.toStdString());
            // A fresh export for every case, so no case sees another's edits.
            TSheet sheet = exported();
            qint64 firstKey = keyOfRow(sheet, 1);
            c.edit(sheet, firstKey);
            const QString file = save(sheet, QStringLiteral("edited.") + kind);
            const std::string before = contents(*brief->cdsProsforesD);
            const TLineImport plan = PlanLineImport(*brief, *lookups, file);
            EXPECT_EQ(plan.report.changed, c.changed);
            EXPECT_EQ(plan.report.fields, c.fields);
            ASSERT_EQ(plan.report.problems.size(), c.problems.size()) << plan.report.Text().toStdString();
            for (std::size_t i = 0; i < c.problems.size(); ++i) {
                EXPECT_EQ(plan.report.problems[i].row, c.problems[i].first);
                EXPECT_EQ(plan.report.problems[i].column, QString::fromUtf8(c.problems[i].second));
                EXPECT_FALSE(plan.report.problems[i].message.isEmpty());
            }
            EXPECT_EQ(contents(*brief->cdsProsforesD), before) << "planning changed the offer";
            if (!plan.report.problems.empty()) {
                // A plan with problems is refused whole, and the offer stays as it was.
                EXPECT_THROW(ApplyLineImport(*brief, plan), EDatabaseError);
                EXPECT_EQ(contents(*brief->cdsProsforesD), before);
                continue;
            }
            // Applied, and undone again by the export taken before, so the next case starts alike.
            ApplyLineImport(*brief, plan);
            if (c.check)
                c.check(*this, firstKey);
            if (plan.report.changed > 0) {
                EXPECT_NE(contents(*brief->cdsProsforesD), before);
                // The offer is put back by importing export.csv, which was written before the
                // edit.
                const TLineImport back = PlanLineImport(*brief, *lookups, path(QStringLiteral("export.csv")));
                ApplyLineImport(*brief, back);
                EXPECT_EQ(contents(*brief->cdsProsforesD), before);
            }
        }
    }
}

TEST_F(LineSheetsTest, TheMenuCommandAppliesOnlyWhatTheUserAccepts)
{
    TSheet sheet = exported();
    const qint64 key = keyOfRow(sheet, 1);
    sheet.rows[1][std::size_t(columnOf(sheet, QStringLiteral("Τιμή μον. προμηθ.")))] = TSheetCell::Number(21);
    const QString file = save(sheet, QStringLiteral("offer.xlsx"));

    // offerSaved is set first, so the test can see whether an accepted import clears it.
    ui.offerSaved = true;
    ui.files = {file};
    // The preview is declined: nothing is applied and the call returns false, yet one preview
    // showing one changed line was offered.
    ui.previewAnswers = {false};
    EXPECT_FALSE(ImportLinesFromSheet(ui, *brief, *lookups));
    EXPECT_EQ(valueOf(key, "EIDOS_PRICE_PROM").toDouble(), 12.5);
    ASSERT_EQ(ui.previews.size(), 1u);
    EXPECT_EQ(ui.previews[0].changed, 1);

    ui.offerSaved = true;
    ui.files = {file};
    ui.previewAnswers = {true};
    EXPECT_TRUE(ImportLinesFromSheet(ui, *brief, *lookups));
    EXPECT_EQ(valueOf(key, "EIDOS_PRICE_PROM").toDouble(), 21);
    EXPECT_FALSE(ui.offerSaved);

    // No file is chosen, so the import returns false.
    ui.files = {std::nullopt};
    EXPECT_FALSE(ImportLinesFromSheet(ui, *brief, *lookups));

    // A name without an extension is written as .xlsx.
    ui.files = {path(QStringLiteral("out"))};
    EXPECT_TRUE(ExportLinesToSheet(ui, *brief));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("out.xlsx"))));
}

// The first line's two fields can be applied, and the second line's field cannot. The whole apply
// is rolled back and the lines are left in browse state.
TEST_F(LineSheetsTest, ALineRefusedHalfWayPutsTheEarlierOnesBack)
{
    const TSheet sheet = exported();
    const std::string before = contents(*brief->cdsProsforesD);
    // A plan made by hand, whose second line sets a field the offer keeps read-only.
    TLineImport plan;
    plan.report.lines = plan.report.changed = 2;
    // Each field entry gives the field name, its value and the spreadsheet row it came from.
    plan.changes.push_back({keyOfRow(sheet, 1), {{QStringLiteral("EIDOS_PRICE_PROM"), 99.0, 2, {}},
                                                 {QStringLiteral("RELATION_MONADA_PROM"), 4.0, 2, {}}}});
    plan.changes.push_back({keyOfRow(sheet, 2), {{QStringLiteral("EIDOS_CODIKOS_PROM"), QStringLiteral("X"), 3, {}}}});
    EXPECT_THROW(ApplyLineImport(*brief, plan), EDatabaseError);
    EXPECT_EQ(contents(*brief->cdsProsforesD), before);
    EXPECT_EQ(brief->cdsProsforesD->State(), TDataSetState::dsBrowse);
}

TEST(SheetFiles, CsvFieldsWithEitherSeparatorQuotesAndLineBreaks)
{
    // The ';' separator is detected. A quoted field keeps its separator, its doubled quotes and
    // its CRLF. A trailing ';' gives an empty third cell, and the blank line gives an empty third
    // row.
    const TSheet semicolons = ParseCsvText(QStringLiteral("a;b;c\r\n1,5;\"x;\"\"y\"\"\r\nz\";\r\n\r\n"));
    ASSERT_EQ(semicolons.rows.size(), 3u);
    EXPECT_EQ(semicolons.Cell(1, 0).text, QStringLiteral("1,5"));
    EXPECT_EQ(semicolons.Cell(1, 1).text, QStringLiteral("x;\"y\"\r\nz"));
    EXPECT_TRUE(semicolons.Cell(1, 2).IsEmpty());
    EXPECT_TRUE(semicolons.rows[2].empty());

    // With ',' as the separator, a quoted "1,5" keeps its comma as text.
    const TSheet commas = ParseCsvText(QStringLiteral("a,b\n\"1,5\",2"));
    EXPECT_EQ(commas.Cell(1, 0).text, QStringLiteral("1,5"));
    EXPECT_EQ(commas.Cell(1, 1).text, QStringLiteral("2"));

    // The sep= line sets the separator and is not a row, so row 0 is "a;b" and "c".
    const TSheet hinted = ParseCsvText(QStringLiteral("sep=,\na;b,c"));
    EXPECT_EQ(hinted.Cell(0, 0).text, QStringLiteral("a;b"));

    EXPECT_EQ(DecodeCsvText(QByteArray("\xEF\xBB\xBFΤιμή")), QStringLiteral("Τιμή"));
    EXPECT_EQ(DecodeCsvText(QByteArray("\xD4\xE9\xEC\xDE")), QStringLiteral("Τιμή"));   // Windows Greek
    EXPECT_EQ(DecodeCsvText(QByteArray("\xFF\xFE\xA4\x03", 4)), QStringLiteral("Τ"));
}

// A .xlsx that is not a zip, a missing file, and writing to an unsupported extension all throw
// EFileError.
TEST(SheetFiles, DamagedFilesAreRefusedWithAMessage)
{
    // The temporary folder and its files are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString notZip = dir.filePath(QStringLiteral("bad.xlsx"));
    QFile f(notZip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    EXPECT_THROW(ReadSheetFile(notZip), EFileError);
    EXPECT_THROW(ReadSheetFile(dir.filePath(QStringLiteral("missing.ods"))), EFileError);
    EXPECT_THROW(WriteSheetFile(dir.filePath(QStringLiteral("x.txt")), {}, {}, {}), EFileError);
}

// Files a spreadsheet program saved: the same sheet as .xlsx, .ods and two kinds of .csv.
class SavedBySpreadsheet : public WorkFixture {
protected:
    void SetUp() override
    {
        WorkFixture::SetUp();
        // The package's files read as a work folder keeps the office's line keys, 9001 and on.
        const QString folder = dir.filePath(QStringLiteral("pkg")) + u'/';
        // Five lines of a non-composite demo tender, read back as a work folder so that the line
        // keys start at 9001.
        WriteDemoTender(folder, 5, false);
        QDir::setCurrent(folder);
        ReloadWorkFolder(ui, *brief, *lookups, folder);
    }
    QVariant valueOf(qint64 key, const char *field)
    {
        TovClient &lines = *brief->cdsProsforesD;
        EXPECT_TRUE(lines.Locate(QStringLiteral("RECSN"), key));
        return F(lines, field)->AsVariant();
    }
};

// Both files hold two sheets; the data is on the second.
TEST_F(SavedBySpreadsheet, CellsOfEveryKind)
{
    for (const char *name : {"prices.xlsx", "prices.ods"}) {
        SCOPED_TRACE(name);
        const std::vector<TSheet> sheets = ReadSheetFile(fixture(name));
        ASSERT_EQ(sheets.size(), 2u);
        EXPECT_EQ(sheets[0].title, QStringLiteral("Σημειώσεις"));
        const TSheet &s = sheets[1];
        EXPECT_EQ(s.title, QStringLiteral("Τιμές"));
        EXPECT_EQ(s.Cell(0, 0).text, QStringLiteral("Τιμοκατάλογος 2026"));
        EXPECT_EQ(s.Cell(2, 0).kind, TSheetCell::Kind::Number);
        EXPECT_EQ(s.Cell(2, 0).number, 4.75);
        EXPECT_EQ(s.Cell(2, 2).kind, TSheetCell::Kind::Date);
        EXPECT_EQ(s.Cell(2, 2).date.date(), QDate(2027, 6, 30));
        EXPECT_EQ(s.Cell(2, 3).text, QStringLiteral("Γάντια «Α»; με \"εισαγωγικά\""));
        EXPECT_EQ(s.Cell(2, 6).kind, TSheetCell::Kind::Boolean);
        EXPECT_EQ(s.Cell(2, 7).text, QStringLiteral("Πρώτη γραμμή\nδεύτερη  γραμμή"));
        EXPECT_EQ(s.Cell(3, 0).kind, TSheetCell::Kind::Text);
        // The merge QRect(3, 3, 1, 2) starts at row 3, column 3, and spans two rows. So the cell
        // at row 4, column 3 is covered and reads as empty.
        EXPECT_TRUE(s.Cell(4, 3).IsEmpty());   // covered by the merge above it
        EXPECT_TRUE(std::find(s.merges.begin(), s.merges.end(), QRect(3, 3, 1, 2)) != s.merges.end());
        EXPECT_LE(s.rows.size(), 5u);
    }
}

// Each file is imported into a freshly reloaded offer, so every file starts from the same lines.
TEST_F(SavedBySpreadsheet, PricesGoIntoTheOffer)
{
    struct Expect {
        const char *file;
        int changed;
        int fields;
        bool mergedDescription;   // .csv keeps no merge: the second row's description stays empty
    };
    // The .csv files change one field fewer, 9 against 10, because a .csv keeps no merge and the
    // second row's description is not carried.
    for (const Expect &e : {Expect{"prices.xlsx", 3, 10, true}, Expect{"prices.ods", 3, 10, true},
                            Expect{"prices-cp1253.csv", 3, 9, false}, Expect{"prices-utf16.csv", 3, 9, false}}) {
        SCOPED_TRACE(e.file);
        ReloadWorkFolder(ui, *brief, *lookups, dir.filePath(QStringLiteral("pkg")) + u'/');
        const TLineImport plan = PlanLineImport(*brief, *lookups, fixture(e.file));
        ASSERT_TRUE(plan.report.problems.empty()) << plan.report.Text().toStdString();
        EXPECT_EQ(plan.report.lines, 3);
        EXPECT_EQ(plan.report.changed, e.changed);
        EXPECT_EQ(plan.report.fields, e.fields);
        ApplyLineImport(*brief, plan);
        EXPECT_EQ(valueOf(9003, "EIDOS_PRICE_PROM").toDouble(), 4.75);
        EXPECT_EQ(valueOf(9001, "EIDOS_PRICE_PROM").toDouble(), 12.5);
        EXPECT_EQ(valueOf(9003, "DATE_LHXHS").toDateTime().date(), QDate(2027, 6, 30));
        EXPECT_EQ(valueOf(9003, "EIDOS_CODIKOS_SUPPLIER").toString(), QStringLiteral("1234"));
        EXPECT_EQ(valueOf(9003, "DESCEIDOSSUPPL").toString(), QStringLiteral("Γάντια «Α»; με \"εισαγωγικά\""));
        EXPECT_EQ(valueOf(9003, "PROM_TEXNIKH").toString(), QStringLiteral("Πρώτη γραμμή\nδεύτερη  γραμμή"));
        EXPECT_EQ(valueOf(9002, "EIDOS_HAS_FPA").toDouble(), 13);
        EXPECT_EQ(valueOf(9002, "DESCEIDOSSUPPL").toString(),
                  e.mergedDescription ? QStringLiteral("Γάζες κοινές") : QString());
    }
}

} // namespace
