/*
 * Tests the supplier catalogue routines: splitting a tab-separated line into five fields,
 * importing text files and spreadsheets, loading and saving the catalogue file, the import, clear
 * and sort commands, and picking a catalogue row into an offer line. The fixture builds the data
 * modules and then empties the catalogue with LoadSupplData and no sources. It points `file` at
 * data/cdsSupplData inside a fresh temporary folder, which no test finds already written. Commands
 * that need answers take them from the ScriptedUi queues (folders, confirmations,
 * cancelAtProgress). The tests then read what it recorded (statusTexts, messages, progressDepth).
 * Item holds the five catalogue values as QVariants, so one comparison checks a whole imported
 * record.
 */
#include "BriefData.h"
#include "Cp1253.h"
#include "DataModules.h"
#include "Errors.h"
#include "ScriptedUi.h"
#include "SupplCatalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <ostream>

using namespace Qt::StringLiterals;

// Lets gtest show QString values as quoted text in failure messages rather than as raw bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The five values current() reads from the catalogue's current record: code, description, price,
// currency and unit.
struct Item {
    QVariant code, description, price, currency, unit;
};

bool operator==(const Item &a, const Item &b)
{
    // QVariant equality per field, so a null price and a price of 0.0 are checked as separate
    // expectations by the cases below.
    return a.code == b.code && a.description == b.description && a.price == b.price && a.currency == b.currency
        && a.unit == b.unit;
}

// Shows a null price as "null" in failure output, so it is not mistaken for an empty string or
// zero.
void PrintTo(const Item &i, std::ostream *os)
{
    *os << '{' << i.code.toString().toStdString() << " | " << i.description.toString().toStdString() << " | "
        << (i.price.isNull() ? "null" : i.price.toString().toStdString()) << " | " << i.currency.toString().toStdString()
        << " | " << i.unit.toString().toStdString() << '}';
}

class SupplCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test here, before any path is taken from an invalid
        // temporary folder.
        ASSERT_TRUE(dir.isValid());
        CreateDataModules();
        brief = DmBrief;
        // No sources are given, so every test starts from an empty, active catalogue.
        LoadSupplData(catalogue(), {});
        file = dir.filePath(u"data/cdsSupplData"_s);
    }
    void TearDown() override
    {
        // Moves the working directory to the system temp path before the modules are destroyed, so
        // no test leaves it pointing somewhere else.
        QDir::setCurrent(QDir::tempPath());
        DestroyDataModules();
    }

    TovClient &catalogue() { return *brief->cdsSupplData; }

    Item current()
    {
        // Reads the five fields by name from whatever record is current, so callers must position
        // the cursor first.
        TovClient &c = catalogue();
        return {c.FieldByName(u"CodeEidosSuppl"_s)->AsVariant(), c.FieldByName(u"DescEidosSuppl"_s)->AsVariant(),
                c.FieldByName(u"Price"_s)->AsVariant(), c.FieldByName(u"Nomisma"_s)->AsVariant(),
                c.FieldByName(u"Monada"_s)->AsVariant()};
    }
    // Codes in the order the catalogue shows them.
    QStringList codes()
    {
        QStringList list;
        TovClient &c = catalogue();
        // Walks from First to Eof, so the cursor is left past the last record when this returns.
        for (c.First(); !c.Eof(); c.Next())
            list << c.FieldByName(u"CodeEidosSuppl"_s)->AsString();
        return list;
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT: a failed open is reported and the path is still returned. An
        // existing file is overwritten.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void add(const QString &code)
    {
        // A line with no tab gives a record holding only a code, with a comma as the decimal
        // separator.
        AddSupplDataLine(code, catalogue(), u',');
    }

    QTemporaryDir dir;
    TDmBrief *brief = nullptr;
    QString file;
    ScriptedUi ui;
};

// Columns are counted from 0 between tabs. The limit lets one character more through: "abcdef"
// with limit 2 gives "abc", and "123456" with limit 1 gives "12". A CR or LF ends the column, and
// a column past the last tab comes back empty.
TEST(GetTabColumn, FindsColumnsByTabsAndTakesOneMoreThanTheLimit)
{
    struct Case {
        QString line;
        int index, limit;
        QString column;
    };
    const Case cases[] = {
        {u"a\tb\tc"_s, 0, 20, u"a"_s},
        {u"a\tb\tc"_s, 2, 20, u"c"_s},
        {u"a\tb"_s, 2, 20, u""_s},
        {u"a\t\tc"_s, 1, 20, u""_s},
        {u"abcdef"_s, 0, 2, u"abc"_s},
        {u"x\t123456"_s, 1, 1, u"12"_s},
        {u"ab\rcd"_s, 0, 20, u"ab"_s},
        {u"ab\ncd"_s, 0, 20, u"ab"_s},
        {u""_s, 0, 20, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTabColumn(c.line, c.index, c.limit), c.column) << c.line.toStdString() << " " << c.index;
}

TEST_F(SupplCatalogue, ImportLineRulesUnderACommaSeparator)
{
    // 25 characters, five more than the code keeps, so the cut to 20 shows.
    const QString code25 = u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s;
    const QString desc40 = u"Σύριγγα μιας χρήσης 10ml με βελόνα 21G x"_s;
    // The case below cuts this to 31 characters, so the test only holds if the text really has 40.
    ASSERT_EQ(desc40.size(), 40);
    struct Case {
        const char *name;
        QString line;
        Item item;
    };
    // Defaults for missing columns: price 0.0, currency 1, empty unit. The currency keeps only its
    // first two characters as a number, so "123" gives 12. Prices round to two places away from
    // zero: 2,125 gives 2.13 and -3,456 gives -3.46. The price column is cut to 13 characters
    // before it is read, so 16 digits give 1234567890123. An exponent is read (1,5e2 gives 150). A
    // value out of range, or a dot under a comma separator, gives 0.
    const Case cases[] = {
        {"blank line", u""_s, {u""_s, u""_s, 0.0, 1, u""_s}},
        {"header line", u"Κωδικός\tΠεριγραφή\tΤιμή\tΝόμισμα\tΜονάδα"_s,
         {u"Κωδικός"_s, u"Περιγραφή"_s, 0.0, 1, u"Μονάδα"_s}},
        {"code and description only", u"A1\tΓάντια"_s, {u"A1"_s, u"Γάντια"_s, 0.0, 1, u""_s}},
        {"long code and description", code25 + u'\t' + desc40,
         {code25.left(20), desc40.left(31), 0.0, 1, u""_s}},
        {"currency 12", u"A\tB\t1\t12\tτεμ."_s, {u"A"_s, u"B"_s, 1.0, 12, u"τεμ."_s}},
        {"currency 123 keeps two digits", u"A\tB\t1\t123\tτεμ."_s, {u"A"_s, u"B"_s, 1.0, 12, u"τεμ."_s}},
        {"currency not a number", u"A\tB\t1\tx\tτεμ."_s, {u"A"_s, u"B"_s, 1.0, 1, u"τεμ."_s}},
        {"3,456", u"A\tB\t3,456\t1\tτεμ."_s, {u"A"_s, u"B"_s, 3.46, 1, u"τεμ."_s}},
        {"-3,456", u"A\tB\t-3,456\t1\tτεμ."_s, {u"A"_s, u"B"_s, -3.46, 1, u"τεμ."_s}},
        {"3.456 is no number here", u"A\tB\t3.456\t1\tτεμ."_s, {u"A"_s, u"B"_s, 0.0, 1, u"τεμ."_s}},
        {"halves away from zero", u"A\tB\t2,125"_s, {u"A"_s, u"B"_s, 2.13, 1, u""_s}},
        {"thousands separator is no number", u"A\tB\t1.234,5"_s, {u"A"_s, u"B"_s, 0.0, 1, u""_s}},
        {"spaces and control characters trimmed", u"  A1 \t\x01 Γάζα \x02\t 5 \t 2 \t τεμ. "_s,
         {u"A1"_s, u"Γάζα"_s, 5.0, 2, u"τεμ."_s}},
        {"price cut to 13 characters", u"A\tB\t1234567890123456"_s, {u"A"_s, u"B"_s, 1234567890123.0, 1, u""_s}},
        {"exponent", u"A\tB\t1,5e2"_s, {u"A"_s, u"B"_s, 150.0, 1, u""_s}},
        {"out of range is no number", u"A\tB\t1e999"_s, {u"A"_s, u"B"_s, 0.0, 1, u""_s}},
        {"unit cut to 20", u"A\tB\t1\t1\tκιβώτιο των εκατό τεμαχίων"_s,
         {u"A"_s, u"B"_s, 1.0, 1, u"κιβώτιο των εκατό τε"_s}},
    };
    // Each call adds a new record and leaves it current, so current() reads what that line
    // produced.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddSupplDataLine(c.line, catalogue(), u',');
        EXPECT_EQ(current(), c.item);
    }
    // With '.' as the separator the roles swap: 3.456 becomes 3.46, while 3,456 is no number and
    // gives 0.
    AddSupplDataLine(u"A\tB\t3.456\t1"_s, catalogue(), u'.');
    EXPECT_EQ(current().price, QVariant(3.46));
    AddSupplDataLine(u"A\tB\t3,456\t1"_s, catalogue(), u'.');
    EXPECT_EQ(current().price, QVariant(0.0));
}

TEST_F(SupplCatalogue, NewRecordsGoBeforeTheCurrentOne)
{
    // The catalogue starts with one record, A, so the test can show where the imported ones go.
    add(u"A"_s);
    const QString path = write(u"three.txt"_s, "L1\nL2\nL3\n");
    // Each new record goes before the current one and becomes current. L1 lands before A, L2
    // before L1, and L3 before L2, so the file's lines end up reversed ahead of A.
    EXPECT_EQ(ImportSupplDataFile(catalogue(), path, u','), 3);
    EXPECT_EQ(codes(), (QStringList{u"L3"_s, u"L2"_s, u"L1"_s, u"A"_s}));
    // Twice doubles every record: nothing is matched or merged.
    EXPECT_EQ(ImportSupplDataFile(catalogue(), path, u','), 3);
    EXPECT_EQ(catalogue().RecordCount(), 7);
}

TEST_F(SupplCatalogue, FilesInEveryEncodingAndLineEnd)
{
    const QString greek = u"Γάντια εξέτασης"_s;
    // Encodes the same two CRLF lines with a byte order mark, so the import can find the UTF-16
    // byte order from the file.
    const auto utf16 = [&](QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return QByteArray(enc(u"Κ1\t"_s + greek + u"\t1,5\r\nΚ2\tβ\r\n"_s));
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList codes;       // in file order
        QString description;     // of the first line
    };
    // A lone CR is dropped and not taken as a line end, so "A\rB" becomes the code AB. Ctrl+Z ends
    // the input, so C is never read. Empty lines still count as records. In the last case ő comes
    // back as o, ἀ as α and 中 as ?.
    const Case cases[] = {
        {"code page 1253", encodeCp1253(u"Κ1\t"_s + greek + u"\t1,5\r\nΚ2\tβ\r\n"_s), {u"Κ1"_s, u"Κ2"_s}, greek},
        {"UTF-8 without a mark", (u"Κ1\t"_s + greek + u"\nΚ2\tβ"_s).toUtf8(), {u"Κ1"_s, u"Κ2"_s}, greek},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + (u"Κ1\t"_s + greek + u"\nΚ2\tβ\n"_s).toUtf8(),
         {u"Κ1"_s, u"Κ2"_s}, greek},
        {"UTF-16 LE", utf16(QStringConverter::Utf16LE), {u"Κ1"_s, u"Κ2"_s}, greek},
        {"UTF-16 BE", utf16(QStringConverter::Utf16BE), {u"Κ1"_s, u"Κ2"_s}, greek},
        {"a lone CR is dropped", "A\rB\tx\nC\n", {u"AB"_s, u"C"_s}, u"x"_s},
        {"Ctrl+Z ends the file", "A\tx\nB\n\x1A" "C\n", {u"A"_s, u"B"_s}, u"x"_s},
        {"blank lines are records", "A\tx\n\n\nB", {u"A"_s, u""_s, u""_s, u"B"_s}, u"x"_s},
        {"characters the file cannot hold", (u"ő\tἀέρας 中\n"_s).toUtf8(), {u"o"_s}, u"αέρας ?"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the catalogue so each case counts only its own records.
        catalogue().CreateDataSet();
        EXPECT_EQ(ImportSupplDataFile(catalogue(), write(u"in.txt"_s, c.bytes), u','), c.codes.size());
        QStringList expected = c.codes;
        // The import reverses the file's order (see the test above), so the expected codes are
        // reversed before they are compared.
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(codes(), expected);
        // After the reversal the last record holds the file's first line, whose description each
        // case checks.
        catalogue().Last();
        EXPECT_EQ(current().description.toString(), c.description);
        // Saving must succeed for every case, including the one whose characters were replaced.
        EXPECT_NO_THROW(SaveSupplData(catalogue(), file));
    }
    catalogue().CreateDataSet();
    // An empty file imports nothing and returns 0.
    EXPECT_EQ(ImportSupplDataFile(catalogue(), write(u"empty.txt"_s, ""), u','), 0);
}

// Spreadsheets that LibreOffice saved (tests/workflow/sheets): columns by position, as in the text
// file; the empty rows between the items are no records.
TEST_F(SupplCatalogue, SpreadsheetsByPosition)
{
    for (const char *name : {"catalogue.xlsx", "catalogue.ods"}) {
        SCOPED_TRACE(name);
        catalogue().CreateDataSet();
        const QString path = QStringLiteral(LYSSOR_SOURCE_DIR "/tests/workflow/sheets/") + QLatin1String(name);
        // Both decimal separators must give the same prices, so numbers stored in spreadsheet
        // cells do not depend on the separator argument.
        for (const QChar separator : {u',', u'.'}) {
            catalogue().CreateDataSet();
            EXPECT_EQ(ImportSupplDataFile(catalogue(), path, separator), 2);
            EXPECT_EQ(codes(), (QStringList{u"4711"_s, u"ΓΖ-10"_s}));
            catalogue().First();
            EXPECT_EQ(current(), (Item{u"4711"_s, u"Σύριγγα 5 ml"_s, 0.13, 1, u"Τεμάχιο"_s}));
            catalogue().Last();
            EXPECT_EQ(current(), (Item{u"ΓΖ-10"_s, u"Γάζες 10x10"_s, 3.45, 1, u"Κιβώτιο"_s}));
        }
    }
}

// A file is read a block at a time: what crosses a block, or fills many, comes out as if the
// file had been read whole, and a line of megabytes gives the record of its first columns.
TEST_F(SupplCatalogue, LinesAndTextsLongerThanWhatIsReadAtOnce)
{
    // 3 MiB of one byte, large enough to span many of the blocks the import reads.
    const QByteArray filler(3 * 1024 * 1024, 'x');
    // 400 Ki characters, which take 800 KiB once encoded as UTF-16.
    const QString greekFiller = QString(400 * 1024, u'β');
    QByteArray mixed = (u"Κ1\tα\n"_s).toUtf8() + filler + '\n' + "K2\tb\n";
    mixed += "\xE1\tz\n";   // a byte that is no UTF-8, far into the file: all of it is code page 1253
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList codes;       // in file order
        Item last;               // the last line's record
    };
    // In the overlong line the lone CR after 2,5 is dropped, so the next column (all x) is the
    // currency, which is no number and gives 1. The code is cut to 20 x, the description to 31,
    // and the unit to "kg" plus 18 x. The sixth column is ignored. Because of the one non-UTF-8
    // byte, the first line's UTF-8 bytes are read as code page 1253 characters, followed by '1'.
    const Case cases[] = {
        {"an overlong line: its first five columns, a sixth ignored",
         "A\tx\n" + filler + "\t" + filler + "\t2,5\r\t" + filler + "\tkg" + filler + "\t" + filler + "\r\n",
         {u"A"_s, QString(20, u'x')}, {QString(20, u'x'), QString(31, u'x'), 2.5, 1, u"kg"_s + QString(18, u'x')}},
        {"an overlong last line without an LF", "A\n" + filler + "\tlast", {u"A"_s, QString(20, u'x')},
         {QString(20, u'x'), u"last"_s, 0.0, 1, u""_s}},
        {"Greek text in UTF-16 across blocks",
         [&] {
             QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
             return QByteArray(enc(greekFiller + u"\tδ\r\nΚ2\tγ\t3,5\r\n"_s));
         }(),
         {QString(20, u'β'), u"Κ2"_s}, {u"Κ2"_s, u"γ"_s, 3.5, 1, u""_s}},
        {"a byte that is no UTF-8 after many blocks", mixed, {decodeCp1253("\xCE\x9A") + u'1', QString(20, u'x'), u"K2"_s, decodeCp1253("\xE1")},
         {decodeCp1253("\xE1"), u"z"_s, 0.0, 1, u""_s}},
        {"Ctrl+Z after many blocks", "A\n" + filler + "\n\x1A" "B\n", {u"A"_s, QString(20, u'x')},
         {QString(20, u'x'), u""_s, 0.0, 1, u""_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        catalogue().CreateDataSet();
        EXPECT_EQ(ImportSupplDataFile(catalogue(), write(u"in.txt"_s, c.bytes), u','), c.codes.size());
        QStringList expected = c.codes;
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(codes(), expected);
        // The file's last line was inserted last and sits first, which is where c.last is checked.
        catalogue().First();
        EXPECT_EQ(current(), c.last);
    }
}

TEST_F(SupplCatalogue, StartUpLoadReversesAndMatchesFieldsByName)
{
    // A file of another shape: no Monada, a field the catalogue does not know, pending changes.
    TovClient other(u"cdsSupplData"_s);
    // The upper-case field name still matches CodeEidosSuppl (see the next lines), which shows
    // that fields match by name without regard to case.
    other.AddField(u"CODEEIDOSSUPPL"_s, TFieldType::ftString, 20);
    other.AddField(u"Price"_s, TFieldType::ftFloat);
    other.AddField(u"Extra"_s, TFieldType::ftString, 10);
    other.CreateDataSet();
    for (const char *code : {"F1", "F2", "F3"}) {
        other.Append();
        other.FieldByName(u"CodeEidosSuppl"_s)->SetAsString(QString::fromLatin1(code));
        other.FieldByName(u"Price"_s)->SetAsFloat(1.5);
        other.FieldByName(u"Extra"_s)->SetAsString(u"x"_s);
        other.Post();
    }
    other.First();
    // F1's deletion stays pending in the change log. The load below must not bring it back.
    other.Delete();   // F1 goes in the change log only
    ASSERT_GT(other.ChangeCount(), 0);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The folder of `file` has to exist first, because SaveDataFile on the other dataset is called
    // directly.
    other.SaveDataFile(file, clFastest);

    // Fields match by name: Monada is missing in the file and stays null, Extra is not in the
    // catalogue and is ignored. The load also reverses order, so the stored F2, F3 come back as
    // F3, F2, with no pending changes and logging off.
    LoadSupplData(catalogue(), {file, {}});
    EXPECT_EQ(codes(), (QStringList{u"F3"_s, u"F2"_s}));
    EXPECT_TRUE(catalogue().FieldByName(u"Monada"_s)->IsNull());
    EXPECT_EQ(catalogue().FieldByName(u"Price"_s)->AsFloat(), 1.5);
    EXPECT_EQ(catalogue().ChangeCount(), 0);
    EXPECT_FALSE(catalogue().LogChanges());

    // Saved and loaded again, the order turns once more.
    SaveSupplData(catalogue(), file);
    // The earlier load turned F2, F3 into F3, F2. Saving that and loading it reverses it once
    // more, to F2, F3.
    LoadSupplData(catalogue(), {file, {}});
    EXPECT_EQ(codes(), (QStringList{u"F2"_s, u"F3"_s}));
}

TEST_F(SupplCatalogue, StartUpLoadWithoutAGoodFileGivesAnEmptyCatalogue)
{
    // The record added here must be gone after the failed load.
    add(u"A"_s);
    // A missing file still leaves the catalogue active and empty, with change logging off.
    LoadSupplData(catalogue(), {dir.filePath(u"missing"_s), {}});
    EXPECT_TRUE(catalogue().Active());
    EXPECT_EQ(catalogue().RecordCount(), 0);
    EXPECT_FALSE(catalogue().LogChanges());
    // Returns false here because the catalogue has no records; the later tests get true once
    // records exist.
    EXPECT_FALSE(ShowSupplDataFromStart(catalogue()));

    // An unreadable file is also taken as an empty catalogue without an exception. Only
    // LoadSupplDataStrict reports it, as EDatabaseError.
    LoadSupplData(catalogue(), {write(u"damaged"_s, "Orvel Compressed Data\x01\x02"), {}});
    EXPECT_EQ(catalogue().RecordCount(), 0);
    EXPECT_THROW(LoadSupplDataStrict(catalogue(), dir.filePath(u"damaged"_s)), EDatabaseError);
}

TEST_F(SupplCatalogue, AFormerFileBesideTheProgramIsReadUntilTheFirstSave)
{
    add(u"OLD"_s);
    const QString former = dir.filePath(u"cdsSupplData"_s);
    SaveSupplData(catalogue(), former);

    // The sources are tried in order: `file` does not exist yet, so the former file is read.
    LoadSupplData(catalogue(), {file, former});
    EXPECT_EQ(codes(), QStringList{u"OLD"_s});
    add(u"NEW"_s);
    SaveSupplData(catalogue(), file);
    // Once `file` exists it is the one read, with both OLD and NEW, and the former file is passed
    // over.
    LoadSupplData(catalogue(), {file, former});
    EXPECT_EQ(codes().size(), 2);
    EXPECT_TRUE(ShowSupplDataFromStart(catalogue()));
}

TEST_F(SupplCatalogue, SaveWritesTheWholeCatalogueAndPostsAnEdit)
{
    for (const char *code : {"A1", "B1", "A2"})
        add(QString::fromLatin1(code));
    // Only A1 and A2 are in view, and A1 is left in edit with an unposted unit.
    catalogue().SetFilter(u"CodeEidosSuppl like 'A%'"_s);
    catalogue().SetFiltered(true);
    catalogue().First();
    catalogue().Edit();
    catalogue().FieldByName(u"Monada"_s)->SetAsString(u"τεμ."_s);
    // Save posts the pending edit, leaving the dataset in browse, and writes every record whether
    // or not it is in view.
    SaveSupplData(catalogue(), file);
    EXPECT_EQ(catalogue().State(), TDataSetState::dsBrowse);

    catalogue().SetFiltered(false);
    // The filter is cleared first so that all three reloaded records are counted.
    LoadSupplData(catalogue(), {file, {}});
    EXPECT_EQ(codes().size(), 3);
    EXPECT_TRUE(catalogue().Locate(u"Monada"_s, u"τεμ."_s));

    // A folder that cannot be made is an error the window shows.
    write(u"plain"_s, "x");
    // A plain file sits where the folder should go, so the folder cannot be made and the save
    // throws EDatabaseError.
    EXPECT_THROW(SaveSupplData(catalogue(), dir.filePath(u"plain/cdsSupplData"_s)), EDatabaseError);
}

TEST_F(SupplCatalogue, ImportCommandShowsProgressAndSaves)
{
    add(u"A"_s);
    write(u"items.txt"_s, "L1\nL2\n");
    ui.folders.push_back(TChooserAnswer{dir.path() + u'/', u"items.txt"_s});
    // The chooser answer gives the folder and file name. The status texts are one progress text
    // per line, in singular then plural form, a completion text, and a closing summary.
    ImportSupplData(ui, catalogue(), file);
    ASSERT_EQ(ui.statusTexts.size(), 4);
    EXPECT_EQ(ui.statusTexts.mid(0, 3), (QStringList{u"Εισήχθη 1 εγγραφή."_s, u"Εισήχθησαν 2 εγγραφές."_s,
                                                     u"Η εργασία ολοκληρώθηκε."_s}));
    // Last, what came in from where and where the catalogue is kept.
    EXPECT_EQ(ui.statusTexts.back(),
              u"Η εργασία ολοκληρώθηκε: 2 εγγραφές από το «%1»· το αρχείο ειδών φυλάχτηκε στο «%2»."_s.arg(
                  QDir::toNativeSeparators(dir.filePath(u"items.txt"_s)), QDir::toNativeSeparators(file)));
    LoadSupplData(catalogue(), {file, {}});
    // In memory the records are L2, L1, A. The reload reverses them to A, L1, L2.
    EXPECT_EQ(codes(), (QStringList{u"A"_s, u"L1"_s, u"L2"_s}));
}

TEST_F(SupplCatalogue, ImportCommandCancelledStillSavesAFailedOneDoesNot)
{
    add(u"A"_s);
    // A cancelled chooser imports nothing but still saves the catalogue, and sets no status text.
    ui.folders.push_back(std::nullopt);
    ImportSupplData(ui, catalogue(), file);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(ui.statusTexts.isEmpty());

    QFile::remove(file);
    add(u"B"_s);
    // A name that opens no file gives exactly this message: nothing is saved, no status is set,
    // and the two records stay.
    const QString message = u"Δεν ήταν δυνατό να ανοιχτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(dir.path() + u"/*.*"_s));
    ui.expectedMessages << message;
    ui.folders.push_back(TChooserAnswer{dir.path() + u'/', u"*.*"_s});
    ImportSupplData(ui, catalogue(), file);
    EXPECT_EQ(ui.messages, QStringList{message});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(ui.statusTexts.isEmpty());
    EXPECT_EQ(catalogue().RecordCount(), 2);

    // The file name box left empty names the folder itself.
    ui.messages.clear();
    // An empty name leaves only the folder path, and the message names that folder.
    ui.expectedMessages = QStringList{u"Δεν ήταν δυνατό να ανοιχτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(dir.path() + u'/'))};
    ui.folders.push_back(TChooserAnswer{dir.path() + u'/', QString()});
    ImportSupplData(ui, catalogue(), file);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(SupplCatalogue, ImportCancelledTakesBackEveryLineAndLeavesTheFile)
{
    add(u"A"_s);
    SaveSupplData(catalogue(), file);
    // Reads the saved file's bytes, or empty bytes if it cannot be opened, so the test can check
    // that a cancelled import leaves the file byte for byte.
    const auto saved = [this] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = saved();
    write(u"items.txt"_s, "L1\nL2\nL3\n");
    // Cancel pressed after the first line, the second, and the last one.
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        ui.progressCalls = 0;
        ui.cancelAtProgress = at;
        ui.folders.push_back(TChooserAnswer{dir.path() + u'/', u"items.txt"_s});
        ImportSupplData(ui, catalogue(), file);
        EXPECT_EQ(codes(), QStringList{u"A"_s});
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(ui.statusTexts.back(), u"Η εισαγωγή ακυρώθηκε· το αρχείο ειδών έμεινε όπως ήταν."_s);
        EXPECT_FALSE(catalogue().LogChanges());
        EXPECT_EQ(ui.progressDepth, 0);
    }
    // The next import goes in whole and is saved.
    ui.cancelAtProgress = 0;
    ui.folders.push_back(TChooserAnswer{dir.path() + u'/', u"items.txt"_s});
    // Cancelling is cleared, so all three lines go in: with A, four records, which the reload
    // confirms were saved.
    ImportSupplData(ui, catalogue(), file);
    EXPECT_EQ(catalogue().RecordCount(), 4);
    LoadSupplData(catalogue(), {file, {}});
    EXPECT_EQ(catalogue().RecordCount(), 4);
}

TEST_F(SupplCatalogue, ClearAsksThenDeletesWhatIsInViewAndSaves)
{
    for (const char *code : {"A1", "B1", "A2", "B2"})
        add(QString::fromLatin1(code));
    catalogue().SetFilter(u"CodeEidosSuppl like 'A%'"_s);
    catalogue().SetFiltered(true);

    // Declining keeps both visible records and writes no file.
    ui.confirmations.push_back(false);
    ClearSupplData(ui, catalogue(), file);
    EXPECT_EQ(catalogue().RecordCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(file));

    ui.confirmations.push_back(true);
    // Only the records in view (A1, A2) are deleted, and the result is saved at once.
    ClearSupplData(ui, catalogue(), file);
    EXPECT_EQ(catalogue().RecordCount(), 0);
    catalogue().SetFiltered(false);
    // In memory B2 comes before B1 because of insertion order. The saved file reloads reversed, as
    // B1, B2.
    EXPECT_EQ(codes(), (QStringList{u"B2"_s, u"B1"_s}));
    LoadSupplData(catalogue(), {file, {}});
    EXPECT_EQ(codes(), (QStringList{u"B1"_s, u"B2"_s}));

    // Nothing in view: nothing to ask.
    catalogue().SetFilter(u"CodeEidosSuppl = 'none'"_s);
    catalogue().SetFiltered(true);
    // No record is in view, so no confirmation is taken from the queue, which the empty queue
    // shows.
    ClearSupplData(ui, catalogue(), file);
    EXPECT_TRUE(ui.confirmations.empty());
    EXPECT_EQ(ClearSupplDataQuestion(2),
              u"Να διαγραφούν οι 2 εγγραφές του αρχείου ειδών που εμφανίζονται;\nΗ διαγραφή αποθηκεύεται αμέσως και δεν αναιρείται."_s);
}

TEST_F(SupplCatalogue, SortByAColumnAscendingOnly)
{
    for (const char *d : {"b", "C", "a"})
        AddSupplDataLine(u"X\t"_s + QString::fromLatin1(d), catalogue(), u',');
    SortSupplData(catalogue(), u"DescEidosSuppl"_s);
    EXPECT_EQ(catalogue().IndexFieldNames(), u"DescEidosSuppl"_s);
    // A second sort on the same column stays ascending. The order a, b, C shows that letter case
    // does not change the sort.
    SortSupplData(catalogue(), u"DescEidosSuppl"_s);
    QStringList order;
    for (catalogue().First(); !catalogue().Eof(); catalogue().Next())
        order << catalogue().FieldByName(u"DescEidosSuppl"_s)->AsString();
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    // An unknown field name leaves the current sort as it was.
    SortSupplData(catalogue(), u"NoSuchField"_s);
    EXPECT_EQ(catalogue().IndexFieldNames(), u"DescEidosSuppl"_s);
    // Showing the catalogue from the start clears the sort and returns true, because there are
    // records.
    EXPECT_TRUE(ShowSupplDataFromStart(catalogue()));
    EXPECT_TRUE(catalogue().IndexFieldNames().isEmpty());
}

class Picking : public SupplCatalogue {
protected:
    TovClient &lines() { return *brief->cdsProsforesD; }
    // Inserts an offer line with a unit relation of 2 and old supplier values, so the test can see
    // what picking overwrites.
    void addLine(const QVariant &itemCode)
    {
        lines().Insert();
        lines().FieldByName(u"EIDOS_CODIKOS_PROM"_s)->SetAsVariant(itemCode);
        lines().FieldByName(u"RELATION_MONADA_PROM"_s)->SetAsFloat(2);
        lines().FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"OLD"_s);
        lines().FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(9);
        lines().Post();
    }
    QVariant line(const char *field) { return lines().FieldByName(QString::fromLatin1(field))->AsVariant(); }
};

TEST_F(Picking, CopiesTheFiveValuesAndLeavesTheLineInEdit)
{
    lines().CreateDataSet();
    addLine(u"T1"_s);
    // The price 2,345 is stored rounded to 2.35 when imported.
    AddSupplDataLine(u"S1\tΓάντια\t2,345\t1\tκιβ."_s, catalogue(), u',');
    catalogue().Edit();
    catalogue().FieldByName(u"EidosTechical"_s)->SetAsString(u"Latex, μέγεθος M"_s);
    catalogue().Post();

    // Copies code, description, unit, price and technical text into the current line, which is
    // left in edit. EIDOS_PRICE is 2.35 divided by the unit relation of 2, which gives 1.175.
    PickSupplData(*brief);
    EXPECT_EQ(lines().State(), TDataSetState::dsEdit);
    EXPECT_EQ(line("EIDOS_CODIKOS_SUPPLIER"), QVariant(u"S1"_s));
    EXPECT_EQ(line("DESCEIDOSSUPPL"), QVariant(u"Γάντια"_s));
    EXPECT_EQ(line("SUPPL_MONADA_METRHSHS"), QVariant(u"κιβ."_s));
    EXPECT_EQ(line("EIDOS_PRICE_PROM"), QVariant(2.35));
    EXPECT_EQ(line("EIDOS_PRICE"), QVariant(1.175));   // the price rule ran
    EXPECT_EQ(line("PROM_TEXNIKH"), QVariant(u"Latex, μέγεθος M"_s));
}

TEST_F(Picking, EmptyViewWritesNullsAndZero)
{
    lines().CreateDataSet();
    addLine(u"T1"_s);
    // With the catalogue empty, picking writes nulls to the text fields and 0 to the price.
    PickSupplData(*brief);
    EXPECT_TRUE(line("EIDOS_CODIKOS_SUPPLIER").isNull());
    EXPECT_TRUE(line("DESCEIDOSSUPPL").isNull());
    EXPECT_EQ(line("EIDOS_PRICE_PROM"), QVariant(0.0));
}

TEST_F(Picking, NothingWithoutALineOrItsItemCode)
{
    add(u"S1"_s);
    // The offer lines dataset has not been created yet, so picking throws.
    EXPECT_THROW(PickSupplData(*brief), EDatabaseError);   // no offer open yet
    lines().CreateDataSet();
    // An open but empty set of lines: picking does nothing and stays in browse.
    PickSupplData(*brief);
    EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
    addLine(QVariant());
    // A line with a null item code is left alone, so its old supplier code survives.
    PickSupplData(*brief);
    EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(line("EIDOS_CODIKOS_SUPPLIER"), QVariant(u"OLD"_s));
}

} // namespace
