#pragma once

// Spreadsheet files as plain tables of cells: reading .xlsx, .ods and .csv into sheets, and writing
// one sheet as .xlsx (through libxlsxwriter) or as .csv in the form a Greek Excel writes. Nothing
// here knows the offer; LineSheets says what the columns mean.

#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// One cell as the spreadsheet stores it.
struct TSheetCell {
    enum class Kind { Empty, Text, Number, Date, Boolean };
    Kind kind = Kind::Empty;
    QString text;        // Text: the text
    double number = 0;   // Number; Boolean: 0 or 1
    QDateTime date;      // Date: a naive date-time

    static TSheetCell Text(const QString &value) { return {Kind::Text, value, 0, {}}; }
    static TSheetCell Number(double value) { return {Kind::Number, {}, value, {}}; }
    static TSheetCell Date(const QDateTime &value) { return {Kind::Date, {}, 0, value}; }
    bool IsEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()); }
};

struct TSheet {
    QString title;
    // rows[r][c]: the cell of spreadsheet row r + 1, column c + 1; rows may be shorter than others.
    std::vector<std::vector<TSheetCell>> rows;
    // Merged ranges (x = column, y = row, from 0); their value is in the top-left cell.
    std::vector<QRect> merges;

    const TSheetCell &Cell(int row, int column) const;
    // Gives every cell of a merged range that starts at or below firstRow the range's value, as the
    // user sees it on screen.
    void SpreadMerges(int firstRow);
};

// Told now and then how far the reading or writing of a sheet file is, from 0 to 1: the window
// repaints there and hears a cancel. An exception from it stops the work, and a file being
// written is then not written at all.
using TSheetProgress = std::function<void(double done)>;

// Reads every sheet of a .xlsx, .ods or .csv file (by its extension; a .csv is one sheet). Raises
// EFileError with a Greek message on a file that cannot be opened or is not such a file.
std::vector<TSheet> ReadSheetFile(const QString &fileName, const TSheetProgress &progress = {});
// The kinds of file ReadSheetFile takes, by extension.
bool IsSheetFileName(const QString &fileName);

// The parts of a .csv file on their own, for tests: text as read (byte-order mark, or valid UTF-8,
// otherwise Windows Greek), then fields (either separator, quotes, line breaks inside quotes).
QString DecodeCsvText(const QByteArray &bytes);
TSheet ParseCsvText(const QString &text, const TSheetProgress &progress = {});

// A column of a sheet being written.
struct TSheetColumn {
    QString title;
    bool readOnly = false;   // locked and shaded
    bool date = false;       // number cells of this column are dates
};

// Writes one sheet: a title row, then the rows. In .xlsx the title row and the first column stay in
// place while scrolling, read-only columns are locked and shaded, numbers stay numbers and dates
// dates, columns are as wide as their text, and the title row carries an autofilter. In .csv:
// UTF-8 with a byte-order mark, ';' between fields, decimal comma, dates dd/mm/yyyy, quotes where
// needed. The file is written whole or not at all.
void WriteSheetFile(const QString &fileName, const QString &sheetTitle, const std::vector<TSheetColumn> &columns,
                    const std::vector<std::vector<TSheetCell>> &rows, const TSheetProgress &progress = {});

// A number as text with a decimal comma, no grouping, as short as reads back the same.
QString GreekNumberText(double value);
