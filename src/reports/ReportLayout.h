#pragma once

// Report layouts as data: bands of labels, data-bound texts, memos and lines placed in
// micrometres (thousandths of a millimetre, as the layouts were drawn) from the band's top-left
// corner inside the page margins. The composer turns a layout and its data into pages.

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

// One element of a band.
struct TRptItem {
    enum class Kind {
        Label,      // fixed caption
        DBText,     // one field of a pipeline, on one line
        DBMemo,     // one field of a pipeline that grows downwards over as many lines as it needs
        Line,       // horizontal rule: width is its length, height its weight
        PageNo,     // the page's number
        Count,      // running count of the records of a pipeline, never reset
    };
    enum class Wrap { Words, Chars };

    Kind kind = Kind::Label;
    QString name;
    QString caption;            // labels
    QString pipeline;           // data-bound texts, memos and counts
    QString field;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double fontPt = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool autoSize = false;      // as wide as its text; for a right-aligned text, left + width is where it ends
    Wrap wrap = Wrap::Words;    // memos
    bool visible = true;

    int bottom() const { return top + height; }
};

struct TRptBody;

// A sub-report placed in a band: its bands print below the band's own elements.
struct TRptSubReport {
    std::shared_ptr<TRptBody> body;
};

// The test a band runs before it prints: it prints only when the two fields hold equal values.
struct TRptPrintWhenEqual {
    QString pipeline, field;
    QString otherPipeline, otherField;
    bool active() const { return !pipeline.isEmpty(); }
};

struct TRptBand {
    QString name;
    int height = 0;
    std::vector<TRptItem> items;
    std::vector<TRptSubReport> subReports;
    TRptPrintWhenEqual printWhenEqual;
    bool visible = true;

    bool empty() const { return height == 0 && items.empty() && subReports.empty(); }
};

// A group over a body's records: a new group begins where the break field's value changes.
struct TRptGroup {
    QString breakField;
    bool keepTogether = true;
    TRptBand header;
    TRptBand footer;
};

// The records of one pipeline: an optional title before the first record, groups, a detail band
// per record.
struct TRptBody {
    QString pipeline;
    TRptBand title;
    std::vector<TRptGroup> groups;
    TRptBand detail;
};

struct TRptReport {
    QString name;
    int paperWidth = 0;         // as printed (landscape)
    int paperHeight = 0;
    int margin = 6350;          // every side
    TRptBand pageHeader;
    TRptBand pageFooter;
    TRptBody body;
    // What the single page of an empty report says below its page header.
    QString noDataText;

    // An element of any band by name (sub-reports included); null when there is none.
    TRptItem *FindItem(const QString &itemName);
};

// Millimetres to layout units.
constexpr int Mm(double mm) { return static_cast<int>(mm * 1000.0 + (mm < 0 ? -0.5 : 0.5)); }

// The layouts are drawn in Arial; where it is missing a face with the same metrics stands in.
// The font is sized in painting units of 0.01 mm, so the same font measures and paints.
QFont ReportFont(double pointSize, bool bold);
// Painting units (0.01 mm) per layout unit.
inline constexpr double kPaintUnitsPerUnit = 0.1;

// The glyphs of one font of the layouts, looked up once per character. The composer measures and
// the painter draws with the same advances, so what was measured is what prints. The layouts'
// texts (Greek and Latin) need no shaping: glyph for character, advance after advance.
class TRptGlyphs {
public:
    struct Glyph {
        quint32 index = 0;
        double advance = 0;   // painting units
    };
    explicit TRptGlyphs(const QFont &font);
    const Glyph &glyph(QChar c);
    // Width of a text in layout units (rounded up).
    int width(const QString &text);
    double ascent() const { return m_raw.ascent(); }
    // Height of one line of text, in layout units.
    int lineHeight() const;
    const QRawFont &rawFont() const { return m_raw; }

private:
    QRawFont m_raw;
    QHash<QChar, Glyph> m_glyphs;
};

// The glyph cache of a font of the layouts (one per size and weight, for the whole run).
TRptGlyphs &ReportGlyphs(double pointSize, bool bold);
