#pragma once

// The offer lines as a spreadsheet: written out with the grid's columns under a key column, filled
// in by the supplier in a spreadsheet program, and read back. The read changes nothing unless the
// whole file is right: first a report of what it would do and of every problem, then, on the
// user's word, every change in one step through the same field setting as typing in the grid.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TDmBrief;
class TdmPromLookup;
class TUiPort;

// One column of the sheet: the key, then the offer grid's columns in its order with its titles,
// then the supplier's technical specification.
struct TLineSheetColumn {
    QString field;
    QString title;
    bool readOnly;   // written, shaded and locked; ignored when read back
};
const std::vector<TLineSheetColumn> &LineSheetColumns();
// The title of the key column, by which a sheet is recognised.
QString LineKeyTitle();

// Hears now and then how many rows of total a long step has been through; an exception from it
// stops the step, which then changes nothing.
using TRowsDone = std::function<void(int done, int total)>;

// Writes the offer lines in the grid's order to a .xlsx or .csv file. Raises on failure, leaving
// any earlier file of that name as it was. Returns the number of lines written.
int ExportLines(TDmBrief &brief, const QString &fileName, const TRowsDone &progress = {});

// A reason why a row of the file cannot be taken; row is the spreadsheet's row number.
struct TSheetProblem {
    int row = 0;
    QString column;
    QString message;
};

// What reading a file would do to the offer.
struct TLineImportReport {
    QString fileName;
    int lines = 0;     // rows with a line key
    int changed = 0;   // lines that would change
    int fields = 0;    // values that would change
    std::vector<TSheetProblem> problems;

    bool CanApply() const { return problems.empty() && changed > 0; }
    // {"lines": n, "changed": n, "fields": n, "problems": [{"row": r, "column": "...", "message": "..."}]}
    QByteArray Json() const;
    // The same in Greek sentences, one a line.
    QString Text() const;
};

// A read file: the report and the values to set.
struct TLineImport {
    struct Value {
        QString field;
        QVariant value;
        int row;
        QString column;
    };
    struct Change {
        qint64 key;
        std::vector<Value> values;
    };
    TLineImportReport report;
    std::vector<Change> changes;
};

// Reads a .xlsx, .ods or .csv file against the offer lines in memory and works out every change,
// trying each one on a copy of the lines so that a value the offer's rules refuse is reported too.
// Nothing in the offer changes. Raises only when the file cannot be read at all.
TLineImport PlanLineImport(TDmBrief &brief, TdmPromLookup &lookups, const QString &fileName,
                           const TRowsDone &progress = {});

// Sets every value of a plan without problems, line by line in edit and post, with the widgets of
// the lines held back until the end. Should a line be refused after all, the lines are put back as
// they were and the error raised.
void ApplyLineImport(TDmBrief &brief, const TLineImport &plan, const TRowsDone &progress = {});

// The menu commands. Export: the file dialog, then the write. Import: the file dialog, the report,
// and on «Εφαρμογή» the changes; the offer then counts as unsaved. False when nothing was done.
bool ExportLinesToSheet(TUiPort &ui, TDmBrief &brief);
bool ImportLinesFromSheet(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);

// The filters of the file dialogs.
QStringList LineSheetSaveFilters();
QStringList LineSheetOpenFilters();
