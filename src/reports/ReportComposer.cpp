/*
 * Lays a report out in two passes. First it walks the layout's body over its pipelines, measuring
 * each printed band into a block of texts and rules relative to its top and nesting the blocks of
 * each group into a flow of their own. Then it places that flow on pages, breaking before blocks
 * and kept-together groups that do not fit and splitting blocks taller than a page. The page
 * header and footer are measured once and stamped on every new page, with page-number texts filled
 * in as they are stamped. Memos break into lines, other texts are cut with an ellipsis, and
 * numbers shrink to fit.
 */
#include "ReportComposer.h"

#include "Errors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lines of one paragraph, each as long as fits in width; with Words a line ends after the last
// space that fits, and a word longer than the line is cut where it reaches the edge.
void breakParagraph(const QString &para, TRptGlyphs &measure, int width, TRptItem::Wrap wrap,
                    QStringList &out)
{
    // Each pass measures from lineStart until the running advance passes width, and at least one
    // character always goes on a line. Example with 30-unit glyphs, width 100 and "ab cd": the
    // space is the last break at 90 and c reaches 120, so the line is "ab" and the next one starts
    // at c.
    qsizetype lineStart = 0;
    while (lineStart < para.size()) {
        double used = 0;
        qsizetype lastBreak = -1;
        qsizetype i = lineStart;
        for (; i < para.size(); ++i) {
            const QChar c = para.at(i);
            used += measure.glyph(c).advance / kPaintUnitsPerUnit;
            if (wrap == TRptItem::Wrap::Words && c == u' ') {
                lastBreak = i;
                continue;   // spaces may hang past the edge
            }
            if (used > width && i > lineStart)
                break;
        }
        // Reaching the end means the rest fits, so it becomes the paragraph's last line.
        if (i >= para.size()) {
            out << para.mid(lineStart);
            return;
        }
        qsizetype end = i;
        qsizetype next = i;
        // Words mode ends the line at its last space unless there was none after the line's first
        // character; then the word is cut at the character that overflowed.
        if (wrap == TRptItem::Wrap::Words && lastBreak > lineStart) {
            end = lastBreak;
            next = lastBreak;
        }
        // The spaces at a break belong to neither line: the next one starts at its first letter.
        while (next < para.size() && para.at(next) == u' ')
            ++next;
        QString line = para.mid(lineStart, end - lineStart);
        while (line.endsWith(u' '))
            line.chop(1);
        out << line;
        lineStart = next;
    }
}

// The width of a text in layout units, unrounded, summed from the cached glyph advances.
double advanceOf(const QString &text, TRptGlyphs &measure)
{
    double used = 0;
    for (QChar c : text)
        used += measure.glyph(c).advance / kPaintUnitsPerUnit;
    return used;
}

// A text wider than its box is cut and ends with an ellipsis, so that a cut text never passes for
// a whole one.
QString fitText(const QString &text, TRptGlyphs &measure, int width)
{
    // A text up to one unit wider than its box still counts as fitting.
    if (advanceOf(text, measure) <= width + 1)
        return text;
    const QChar ellipsis(u'…');
    // Room is what is left for letters once the ellipsis is reserved; if the ellipsis alone is
    // wider than the box, room is negative and the result is the ellipsis by itself.
    const double room = width + 1 - measure.glyph(ellipsis).advance / kPaintUnitsPerUnit;
    double used = 0;
    qsizetype keep = 0;
    // The loop stops at the first character that would overrun the room, and that character is
    // dropped.
    for (; keep < text.size(); ++keep) {
        used += measure.glyph(text.at(keep)).advance / kPaintUnitsPerUnit;
        if (used > room)
            break;
    }
    QString cut = text.left(keep);
    // Spaces before the ellipsis are trimmed, so it follows the last letter.
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + ellipsis;
}

// Only values stored as a numeric type count; a number held as a string is treated as text and
// gets the ellipsis.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A number is never cut: wider than its box, it prints smaller, down to kNumberFloorPt; a number
// that does not fit even then fills its box with the overflow mark instead of passing for
// another value.
void fitNumber(TRptText &out, const TRptItem &item)
{
    const double fullWidth = advanceOf(out.text, ReportGlyphs(item.fontPt, item.bold));
    if (fullWidth <= item.width + 1)
        return;
    // The first guess scales the size by the ratio of the widths and rounds down to a quarter
    // point: 10 pt, a box of 80 and a text of 100 give 8 pt. Steps of 0.25 pt then correct the
    // guess until the text fits or the floor is reached.
    double pt = std::floor(item.fontPt * item.width / fullWidth * 4) / 4;
    while (pt > kNumberFloorPt && advanceOf(out.text, ReportGlyphs(pt, item.bold)) > item.width + 1)
        pt -= 0.25;
    // A first guess below the floor is raised to it, and the check below decides whether the
    // number prints.
    pt = std::max(pt, kNumberFloorPt);
    TRptGlyphs &small = ReportGlyphs(pt, item.bold);
    if (advanceOf(out.text, small) > item.width + 1) {
        TRptGlyphs &full = ReportGlyphs(item.fontPt, item.bold);
        const double mark = full.glyph(kNumberOverflowMark).advance / kPaintUnitsPerUnit;
        // As many marks as fit at the full size, and never fewer than one.
        out.text = QString(std::max<qsizetype>(1, static_cast<qsizetype>((item.width + 1) / mark)), kNumberOverflowMark);
        return;
    }
    // On the same baseline as the full-size texts of its row.
    out.top += static_cast<int>(std::lround((ReportGlyphs(item.fontPt, item.bold).ascent() - small.ascent())
                                            / kPaintUnitsPerUnit));
    out.fontPt = pt;
}

// Puts a text where its glyphs start within its box, and makes the box as wide as the glyphs:
// the painter then draws every text from its left edge, the cheapest way to draw text.
void placeText(TRptText &out, int textWidth)
{
    // A right-aligned text keeps its right edge and a centred one its centre; a text wider than
    // its box moves left by the excess.
    if (out.align & Qt::AlignRight)
        out.left += out.width - textWidth;
    else if (out.align & Qt::AlignHCenter)
        out.left += (out.width - textWidth) / 2;
    out.width = textWidth;
}

// Two nulls are equal, and a null equals nothing else. Values that both convert to numbers compare
// numerically, so "2.50" and 2.5 match; otherwise their texts are compared.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

// A band as printed once: its texts and rules relative to its top.
struct TBlock {
    // The band's height plus how far growing memos pushed its lowest element down.
    int height = 0;
    std::vector<TRptText> texts;
    std::vector<TRptRule> rules;
    // Indexes into texts; stamp replaces those texts with the number of the page they land on.
    std::vector<std::size_t> pageNumbers;   // texts that print the page's number
};

// Blocks in print order; a group kept together is a flow of its own.
struct TFlow {
    // Either a block or, when flow is set, a nested group; for a group the block is empty and
    // unused.
    struct Entry {
        TBlock block;
        std::unique_ptr<TFlow> flow;
    };
    // Set from the group's layout. place starts such a flow on a new page when it does not fit the
    // rest of the current page but fits a whole one.
    bool keepTogether = false;
    std::vector<Entry> entries;

    int height() const
    {
        int h = 0;
        for (const Entry &e : entries)
            h += e.flow ? e.flow->height() : e.block.height;
        return h;
    }
    // Counts leaf blocks only; this is the total the progress callback reports against.
    qint64 blockCount() const
    {
        qint64 n = 0;
        for (const Entry &e : entries)
            n += e.flow ? e.flow->blockCount() : 1;
        return n;
    }
};

class TComposer {
public:
    TComposer(const TRptReport &report, const TRptPipelines &pipelines, const TReportPlacing &placing)
        : m_report(report), m_pipelines(pipelines), m_placing(placing)
    {
    }

    TRptDocument run()
    {
        TRptDocument doc;
        doc.name = m_report.name;
        doc.paperWidth = m_report.paperWidth;
        doc.paperHeight = m_report.paperHeight;

        // The header and footer are measured before the body is walked, and the same two blocks
        // are stamped on every page; the body area lies between them.
        m_header = bandBlock(m_report.pageHeader);
        m_footer = bandBlock(m_report.pageFooter);
        m_bodyTop = m_report.margin + m_header.height;
        m_bodyBottom = m_report.paperHeight - m_report.margin - m_footer.height;

        TFlow flow;
        runBody(m_report.body, flow);
        // A body that produced no height gets a single block with the layout's no-data text.
        if (flow.height() == 0)
            flow.entries.push_back({noDataBlock(), nullptr});

        // m_doc must be set before newPage, which appends pages to it.
        m_doc = &doc;
        m_blockCount = flow.blockCount();
        newPage();
        place(flow);
        // A final call with equal counts reports that placing is finished.
        if (m_placing)
            m_placing(m_blockCount, m_blockCount);
        return doc;
    }

private:
    TRptPipeline &pipe(const QString &name) const
    {
        const auto it = m_pipelines.find(name);
        // A missing name and a name mapped to null both raise EDatabaseError naming the pipeline.
        if (it == m_pipelines.end() || !it->second)
            throw EDatabaseError(u"Η εκτύπωση δεν βρίσκει τα δεδομένα «"_s + name + u"»."_s);
        return *it->second;
    }

    // --- Measuring ------------------------------------------------------------------------

    TBlock bandBlock(const TRptBand &band)
    {
        // Reads the current record of each pipeline the band names. An invisible band gives an
        // empty block of height 0.
        TBlock block;
        if (!band.visible)
            return block;

        // Memos first: how much each grows decides where the elements below it go.
        struct Grown {
            const TRptItem *item;
            QStringList lines;
            int growth;
        };
        std::vector<Grown> memos;
        // A memo needs its line count times the line height; its growth is only what exceeds its
        // box in the layout, never negative.
        for (const TRptItem &item : band.items) {
            if (!item.visible || item.kind != TRptItem::Kind::DBMemo)
                continue;
            TRptGlyphs &m = ReportGlyphs(item.fontPt, item.bold);
            QStringList lines = BreakMemoLines(pipe(item.pipeline).Text(item.field), item.fontPt, item.bold,
                                               item.width, item.wrap);
            const int needed = static_cast<int>(lines.size()) * m.lineHeight();
            memos.push_back({&item, std::move(lines), std::max(0, needed - item.height)});
        }
        // An element moves down by the largest growth among memos that end at or above its top.
        // Example: a memo at 0, 500 tall, that grows by 300 moves a label at 600 down to 900,
        // while an element beside the memo stays where it is.
        const auto shiftOf = [&memos](const TRptItem &item) {
            int shift = 0;
            for (const Grown &g : memos) {
                if (g.item != &item && g.item->bottom() <= item.top)
                    shift = std::max(shift, g.growth);
            }
            return shift;
        };

        // extra is how far the band's bottom moves: the largest shift of any element, plus the
        // memo's own growth for a memo.
        int extra = 0;
        for (const TRptItem &item : band.items) {
            if (!item.visible)
                continue;
            const int top = item.top + shiftOf(item);
            switch (item.kind) {
            case TRptItem::Kind::Line:
                block.rules.push_back({item.left, top, item.width, item.height});
                extra = std::max(extra, top - item.top);
                continue;
            case TRptItem::Kind::DBMemo: {
                // Always found, since every visible memo was measured above.
                const auto g = std::find_if(memos.begin(), memos.end(), [&](const Grown &x) { return x.item == &item; });
                const int lineHeight = ReportGlyphs(item.fontPt, item.bold).lineHeight();
                TRptGlyphs &m = ReportGlyphs(item.fontPt, item.bold);
                for (qsizetype i = 0; i < g->lines.size(); ++i) {
                    TRptText out{item.left, top + static_cast<int>(i) * lineHeight, item.width, lineHeight,
                                 item.fontPt, item.bold, item.align, g->lines.at(i)};
                    placeText(out, m.width(out.text));
                    block.texts.push_back(std::move(out));
                }
                extra = std::max(extra, top - item.top + g->growth);
                continue;
            }
            default:
                break;
            }
            QString text;
            switch (item.kind) {
            case TRptItem::Kind::Label:
                text = item.caption;
                break;
            case TRptItem::Kind::DBText:
                text = pipe(item.pipeline).Text(item.field);
                break;
            case TRptItem::Kind::Count:
                // The number of records of that pipeline walked so far, the current one included.
                text = QString::number(m_counts[item.pipeline]);
                break;
            case TRptItem::Kind::PageNo:
                // The text stays empty here and stamp fills in the page number, so it is neither
                // fitted nor measured now.
                block.pageNumbers.push_back(block.texts.size());
                break;
            default:
                break;
            }
            // Line ends become single spaces, because these elements print on one line.
            text = PrintableText(text, false);
            TRptText out{item.left, top, item.width, item.height, item.fontPt, item.bold, item.align, text};
            if (!item.autoSize && item.kind != TRptItem::Kind::PageNo) {
                // Only a Count, or a DBText whose value is numeric, shrinks; every other text is
                // cut with an ellipsis. autoSize elements keep their full text.
                const bool number = item.kind == TRptItem::Kind::Count
                    || (item.kind == TRptItem::Kind::DBText && isNumber(pipe(item.pipeline).Value(item.field)));
                if (number)
                    fitNumber(out, item);
                else
                    out.text = fitText(text, ReportGlyphs(item.fontPt, item.bold), item.width);
            }
            // Measured at the font the fitting settled on, which is smaller for a shrunk number.
            placeText(out, ReportGlyphs(out.fontPt, out.bold).width(out.text));
            block.texts.push_back(std::move(out));
            extra = std::max(extra, top - item.top);
        }
        block.height = band.height + extra;
        return block;
    }

    TBlock noDataBlock() const
    {
        TBlock block;
        // 8 mm tall, with the no-data text at 10 pt, 2 mm below its top, in a box exactly as wide
        // as the text.
        block.height = Mm(8);
        block.texts.push_back({0, Mm(2), ReportGlyphs(10, false).width(m_report.noDataText), Mm(4.233), 10, false,
                               Qt::AlignLeft, m_report.noDataText});
        return block;
    }

    // --- Walking the data -----------------------------------------------------------------

    void band(const TRptBand &band, TFlow &flow)
    {
        // A hidden band, or one whose printWhenEqual test fails, adds nothing and runs none of its
        // sub-reports.
        if (!band.visible)
            return;
        const TRptPrintWhenEqual &test = band.printWhenEqual;
        if (test.active()
            && !sameValue(pipe(test.pipeline).Value(test.field), pipe(test.otherPipeline).Value(test.otherField)))
            return;
        TBlock block = bandBlock(band);
        // A band that measured to nothing is left out of the flow.
        if (block.height > 0 || !block.texts.empty() || !block.rules.empty())
            flow.entries.push_back({std::move(block), nullptr});
        // Sub-reports follow their band in the same flow, so inside a group they stay with it.
        for (const TRptSubReport &sub : band.subReports)
            runBody(*sub.body, flow);
    }

    void runBody(const TRptBody &body, TFlow &flow)
    {
        // A body with no records prints nothing, not even its title.
        TRptPipeline &records = pipe(body.pipeline);
        if (!records.First())
            return;
        band(body.title, flow);

        const std::size_t levels = body.groups.size();
        std::vector<QString> values(levels);
        std::vector<std::unique_ptr<TFlow>> open;   // one per group level while it is open
        // Detail and header bands go into the innermost open group, or into the body's flow when
        // no group is open.
        const auto inner = [&]() -> TFlow & { return open.empty() ? flow : *open.back(); };
        // Closes groups from the innermost out until level remain open. Each one gets its footer,
        // then becomes an entry of its parent.
        const auto closeDownTo = [&](std::size_t level) {
            while (open.size() > level) {
                band(body.groups[open.size() - 1].footer, *open.back());
                std::unique_ptr<TFlow> done = std::move(open.back());
                open.pop_back();
                inner().entries.push_back({TBlock{}, std::move(done)});
            }
        };

        bool first = true;
        do {
            // Counted before the bands, so a Count in this record's bands includes it.
            ++m_counts[body.pipeline];
            // changed ends as the outermost level whose break value differs, or as level 0 on the
            // first record, and every level inside it is reopened. Example with two levels: (A,x)
            // then (A,y) closes and reopens level 1 only; then (B,y) closes and reopens both.
            std::size_t changed = levels;
            for (std::size_t level = 0; level < levels; ++level) {
                const QString value = records.Text(body.groups[level].breakField);
                if ((first || value != values[level]) && changed == levels)
                    changed = level;
                values[level] = value;
            }
            closeDownTo(changed);
            for (std::size_t level = changed; level < levels; ++level) {
                auto group = std::make_unique<TFlow>();
                group->keepTogether = body.groups[level].keepTogether;
                band(body.groups[level].header, *group);
                open.push_back(std::move(group));
            }
            band(body.detail, inner());
            first = false;
        } while (records.Next());
        // After the last record, every group still open is closed with its footer.
        closeDownTo(0);
    }

    // --- Pages ----------------------------------------------------------------------------

    int bodyHeight() const { return m_bodyBottom - m_bodyTop; }

    // Copies the block's texts and rules whose top lies in [from, to) onto the last page, moved so
    // that from lands at y and shifted right by x.
    void stamp(const TBlock &block, int x, int y, int from = 0, int to = INT_MAX)
    {
        TRptPage &page = m_doc->pages.back();
        for (std::size_t i = 0; i < block.texts.size(); ++i) {
            const TRptText &t = block.texts[i];
            if (t.top < from || t.top >= to)
                continue;
            TRptText out = t;
            out.left += x;
            out.top += y - from;
            if (std::find(block.pageNumbers.begin(), block.pageNumbers.end(), i) != block.pageNumbers.end()) {
                // Pages count from 1, since the current page has already been appended.
                out.text = QString::number(m_doc->pages.size());
                out.width = ReportGlyphs(out.fontPt, out.bold).width(out.text);
            }
            page.texts.push_back(std::move(out));
        }
        for (const TRptRule &r : block.rules) {
            if (r.top < from || r.top >= to)
                continue;
            page.rules.push_back({r.left + x, r.top + y - from, r.length, r.weight});
        }
    }

    // Every new page starts with the header and footer stamped, and the body resumes at its top.
    void newPage()
    {
        m_doc->pages.emplace_back();
        stamp(m_header, m_report.margin, m_report.margin);
        stamp(m_footer, m_report.margin, m_bodyBottom);
        m_y = m_bodyTop;
    }

    void place(const TFlow &flow)
    {
        for (const TFlow::Entry &e : flow.entries) {
            if (!e.flow) {
                placeBlock(e.block);
                continue;
            }
            // A group already at the top of the body, or taller than the body, is placed where it
            // is and breaks as its blocks do.
            if (e.flow->keepTogether && m_y > m_bodyTop) {
                const int h = e.flow->height();
                if (m_y + h > m_bodyBottom && h <= bodyHeight())
                    newPage();
            }
            place(*e.flow);
        }
    }

    void placeBlock(const TBlock &block)
    {
        // Placing the blocks of a long offer takes a while of its own: it is heard from too.
        constexpr qint64 kPlacedBetweenReports = 256;
        // The progress callback is called once for every 256 blocks placed.
        if (m_placing && ++m_placed % kPlacedBetweenReports == 0)
            m_placing(m_placed, m_blockCount);
        // A block moves to a new page only when it does not fit, the page already holds something,
        // and the block would fit a whole page.
        if (m_y + block.height > m_bodyBottom && m_y > m_bodyTop && block.height <= bodyHeight())
            newPage();
        // A block that fits a page is stamped whole; only a block taller than the body is split
        // below.
        if (m_y + block.height <= m_bodyBottom || block.height <= bodyHeight()) {
            stamp(block, m_report.margin, m_y);
            m_y += block.height;
            return;
        }
        // Taller than a page (a long memo): as many of its lines as fit, the rest on the pages after.
        int from = 0;
        while (from < block.height) {
            const int room = m_bodyBottom - m_y;
            int cut = block.height - from <= room ? block.height : from;
            if (cut != block.height) {
                // The lowest top such that everything above it ends within the room.
                int best = from;
                // best is the lowest bottom among the texts and rules starting at or below from
                // that end within the room. Example: room 1000 and memo lines at 0, 400 and 800,
                // each 400 tall; the line at 800 would end at 1200, so the cut is at 800 and that
                // line opens the next page.
                for (const TRptText &t : block.texts) {
                    if (t.top >= from && t.top + t.height - from <= room)
                        best = std::max(best, t.top + t.height);
                }
                for (const TRptRule &r : block.rules) {
                    if (r.top >= from && r.top + r.weight - from <= room)
                        best = std::max(best, r.top + r.weight);
                }
                cut = best;
                for (const TRptText &t : block.texts) {
                    if (t.top >= from && t.top < cut && t.top + t.height > cut)
                        cut = std::min(cut, t.top);   // a line never straddles a page end
                }
                // When nothing fits in what is left, a new page is tried first. On a page that is
                // already empty, the block is cut at the page's end, so the loop always advances.
                if (cut <= from) {
                    if (m_y > m_bodyTop) {
                        newPage();
                        continue;
                    }
                    cut = from + room;   // nothing fits even on an empty page: cut where the page ends
                }
            }
            stamp(block, m_report.margin, m_y, from, cut);
            m_y += cut - from;
            from = cut;
            // Each stamped part except the last is followed by a new page.
            if (from < block.height)
                newPage();
        }
    }

    const TRptReport &m_report;
    const TRptPipelines &m_pipelines;
    const TReportPlacing &m_placing;
    // Leaf blocks of the whole flow, set before placing starts.
    qint64 m_blockCount = 0;
    qint64 m_placed = 0;
    // Records walked per pipeline name. It is never reset, so a sub-report's count keeps growing
    // across its parent's records.
    std::map<QString, int> m_counts;
    TBlock m_header, m_footer;
    int m_bodyTop = 0;
    int m_bodyBottom = 0;
    // Points at run's local document, and only while run is placing.
    TRptDocument *m_doc = nullptr;
    // The next free top in the body of the current page.
    int m_y = 0;
};

} // namespace

// Example: "ab\tc" with 8-wide stops gives "ab", six spaces, then "c". A CR LF in a one-line text
// gives a single space, because no space is added after another.
QString PrintableText(const QString &text, bool keepLineEnds)
{
    QString out;
    out.reserve(text.size());
    qsizetype column = 0;   // characters since the last line end, for the tab stops
    for (QChar c : text) {
        if (c == u'\t') {
            const qsizetype spaces = kTabWidth - column % kTabWidth;
            out.append(QString(spaces, u' '));
            column += spaces;
        } else if (c == u'\n' || c == u'\r') {
            if (keepLineEnds) {
                out.append(c);
                column = 0;
            } else if (!out.endsWith(u' ')) {
                out.append(u' ');
                ++column;
            }
        } else if (c.category() == QChar::Other_Control) {
            // A control character has no glyph: the font would print an empty box or nothing
            // that measures right.
        } else {
            out.append(c);
            ++column;
        }
    }
    return out;
}

QStringList BreakMemoLines(const QString &text, double fontPt, bool bold, int width, TRptItem::Wrap wrap)
{
    QString normal = text;
    // CR LF and a lone CR both become LF, and trailing line ends are dropped, so a memo never ends
    // in blank lines. An empty text gives no lines, and its memo needs no height.
    normal.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    while (normal.endsWith(u'\n'))
        normal.chop(1);
    QStringList lines;
    if (normal.isEmpty())
        return lines;
    TRptGlyphs &measure = ReportGlyphs(fontPt, bold);
    for (const QString &raw : normal.split(u'\n')) {
        const QString para = PrintableText(raw, false);
        // An empty paragraph still takes a line, which keeps the blank lines between paragraphs.
        if (para.isEmpty())
            lines << QString();
        else
            breakParagraph(para, measure, width, wrap, lines);
    }
    return lines;
}

TRptDocument ComposeReport(const TRptReport &report, const TRptPipelines &pipelines, const TReportPlacing &placing)
{
    return TComposer(report, pipelines, placing).run();
}

QString ReportTitle(const TRptDocument &doc)
{
    // An empty title falls back to the layout's name.
    return doc.title.isEmpty() ? doc.name : doc.title;
}

QString ReportFileName(const TRptDocument &doc)
{
    QString name;
    for (const QChar c : ReportTitle(doc)) {
        // What Windows refuses, the path separators and control characters.
        if (c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c))
            name += u' ';
        else
            name += c;
    }
    // simplified collapses each run of replaced characters and whitespace into a single space and
    // trims both ends.
    name = name.simplified();
    // Long tender titles: the name stays well inside every file system's limit.
    constexpr qsizetype kMostCharacters = 120;
    if (name.size() > kMostCharacters)
        name = name.left(kMostCharacters).trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    // If nothing is left, the layout's name is used. Example: "Offer: A/B." gives "Offer A B.pdf".
    return (name.isEmpty() ? doc.name : name) + QStringLiteral(".pdf");
}
