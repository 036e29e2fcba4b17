#pragma once

// The banded engine: walks a layout's pipelines and lays the bands out into pages of positioned
// texts and rules, in layout units (micrometres) from the paper's top-left corner. It needs fonts
// to measure text, nothing else of the screen.

#include "ReportLayout.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

// The records one body of a report walks over. A pipeline that depends on another (the components
// of the current offer line) reads that one's current record when First is called.
class TRptPipeline {
public:
    virtual ~TRptPipeline() = default;
    // Moves to the first record; false when there is none.
    virtual bool First() = 0;
    // Moves to the next record; false past the last.
    virtual bool Next() = 0;
    // The current record's value of a field, and its text as the field displays it.
    virtual QVariant Value(const QString &field) = 0;
    virtual QString Text(const QString &field) = 0;
};

using TRptPipelines = std::map<QString, TRptPipeline *>;

// A text as printed: left and width are those of its glyphs (the composer has applied the
// alignment within the layout's box); align is kept for what reads the pages.
struct TRptText {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double fontPt = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    QString text;
};

struct TRptRule {
    int left = 0;
    int top = 0;
    int length = 0;
    int weight = 0;
};

struct TRptPage {
    std::vector<TRptText> texts;
    std::vector<TRptRule> rules;
};

struct TRptDocument {
    QString name;       // the layout's name
    QString title;      // the report's name for the user (print job, PDF title); empty: the layout's
    QString author;     // whose offer it is (the PDF's author)
    int paperWidth = 0;
    int paperHeight = 0;
    std::vector<TRptPage> pages;
};

// The report's name for people: the file name proposed for its PDF, the PDF's title, the print
// job's name ("Οικονομική προσφορά Α4 - <τίτλος διαγωνισμού>").
QString ReportTitle(const TRptDocument &doc);
// The same as a file name: characters no file system takes are replaced, and it is not too long.
QString ReportFileName(const TRptDocument &doc);

// Hears, while the measured parts of a report go onto pages, how many of them are placed.
using TReportPlacing = std::function<void(qint64 placed, qint64 total)>;

// Lays the report out: the data is read and measured through the pipelines, then placed on pages.
// Every pipeline the layout names must be in pipelines; raises otherwise.
TRptDocument ComposeReport(const TRptReport &report, const TRptPipelines &pipelines,
                           const TReportPlacing &placing = {});

// A number wider than its box prints smaller, but never below this size.
inline constexpr double kNumberFloorPt = 6.0;
// What fills the box of a number that does not fit even at the floor size.
inline constexpr QChar kNumberOverflowMark = u'#';
// Tab stops, in characters, where a TAB in a printed text is expanded to spaces.
inline constexpr int kTabWidth = 8;

// A text as it prints: TAB expanded to spaces up to the next tab stop, every other control
// character dropped; line ends are kept, or turned into one space for a text on one line.
QString PrintableText(const QString &text, bool keepLineEnds);

// Breaks text into the lines a memo of the given width prints (explicit line ends kept).
QStringList BreakMemoLines(const QString &text, double fontPt, bool bold, int width, TRptItem::Wrap wrap);
