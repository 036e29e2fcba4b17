/*
 * Checks ComposeReport, which lays a TRptReport's bands out on pages from records drawn from named
 * pipelines, and BreakMemoLines, which breaks a text into lines for a width. The Composer fixture
 * builds a 100 x 100 mm report and registers an in-memory TablePipeline as "T". Each test reshapes
 * the report, fills rows, composes it, and checks the pages' texts and rules by position. The
 * tests treat Mm as giving thousandths of a millimetre, which is why find divides tops by 1000.
 */
#include "ReportComposer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Records held in memory, one map of field values each.
class TablePipeline : public TRptPipeline {
public:
    // A field that is missing from a row reads back as an invalid QVariant.
    std::vector<std::map<QString, QVariant>> rows;
    // First reports whether there is any record; Next reports false once it has stepped past the
    // last one.
    bool First() override { m_pos = 0; return !rows.empty(); }
    bool Next() override { return ++m_pos < rows.size(); }
    QVariant Value(const QString &field) override
    {
        // Past the end it returns an invalid value instead of indexing out of range.
        if (m_pos >= rows.size())
            return {};
        const auto it = rows[m_pos].find(field);
        return it == rows[m_pos].end() ? QVariant() : it->second;
    }
    QString Text(const QString &field) override { return Value(field).toString(); }

private:
    std::size_t m_pos = 0;
};

// Lines are 0.265 mm high and all other items 4.233 mm; MemoGrows subtracts the 4.233 mm when it
// works out the growth.
TRptItem item(TRptItem::Kind kind, const QString &name, double left, double top, double width = 20)
{
    TRptItem i;
    i.kind = kind;
    i.name = name;
    i.left = Mm(left);
    i.top = Mm(top);
    i.width = Mm(width);
    i.height = kind == TRptItem::Kind::Line ? Mm(0.265) : Mm(4.233);
    return i;
}

// The item name doubles as the field name, so report.FindItem finds fields by the field they show.
TRptItem field(const QString &pipeline, const QString &name, double left, double top, double width = 20)
{
    TRptItem i = item(TRptItem::Kind::DBText, name, left, top, width);
    i.pipeline = pipeline;
    i.field = name;
    return i;
}

// A report on 100 x 100 mm paper with 10 mm margins: a 10 mm page header holding the page
// number, a 5 mm footer, and a detail of 10 mm per record of "T".
class Composer : public ::testing::Test {
protected:
    // The body starts at margin 10 plus header 10, that is 20 mm; the page number stands at 10 + 1
    // = 11 mm, and a record's name 1 mm below its detail's top.
    void SetUp() override
    {
        report.paperWidth = Mm(100);
        report.paperHeight = Mm(100);
        report.margin = Mm(10);
        report.noDataText = u"nothing"_s;
        report.pageHeader.height = Mm(10);
        TRptItem page = item(TRptItem::Kind::PageNo, u"page"_s, 50, 1);
        report.pageHeader.items.push_back(page);
        report.pageFooter.height = Mm(5);
        report.body.pipeline = u"T"_s;
        report.body.detail.height = Mm(10);
        report.body.detail.items.push_back(field(u"T"_s, u"name"_s, 0, 1));
        pipelines[u"T"_s] = &table;
    }

    // For example, groupSize 3 gives the group values 0,0,0,1,1,1,2,2,2.
    void rows(int count, int groupSize = 1)
    {
        for (int i = 0; i < count; ++i)
            table.rows.push_back({{u"name"_s, u"r%1"_s.arg(i)}, {u"group"_s, i / groupSize},
                                  {u"memo"_s, QString()}});
    }

    TRptDocument compose() { return ComposeReport(report, pipelines); }

    // Page (1-based) and top, in mm from the paper's edge, of the first text that reads text.
    static std::pair<int, double> find(const TRptDocument &doc, const QString &text)
    {
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
            for (const TRptText &t : doc.pages[p].texts)
                if (t.text == text)
                    return {static_cast<int>(p) + 1, t.top / 1000.0};
        // {0, 0} means the text was not printed, so tests check .first == 0 for absence.
        return {0, 0};
    }

    TRptReport report;
    TablePipeline table;
    TRptPipelines pipelines;
};

TEST_F(Composer, DetailsFillTheBodyAndEveryPageHasItsHeaderAndNumber)
{
    // Body: 100 - 2 * 10 - 10 - 5 = 65 mm, six details of 10 mm per page.
    rows(14);
    const TRptDocument doc = compose();
    ASSERT_EQ(doc.pages.size(), 3u);
    // r5 is the sixth detail: 20 + 5 * 10 + 1 = 71. r13 is the second detail on page 3: 20 + 10 +
    // 1 = 31.
    EXPECT_EQ(find(doc, u"r0"_s), std::make_pair(1, 21.0));
    EXPECT_EQ(find(doc, u"r5"_s), std::make_pair(1, 71.0));
    EXPECT_EQ(find(doc, u"r6"_s), std::make_pair(2, 21.0));
    EXPECT_EQ(find(doc, u"r13"_s), std::make_pair(3, 31.0));
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(find(doc, QString::number(p)), std::make_pair(p, 11.0));
}

// Placing a long report on pages is heard from as it goes, up to every block placed.
TEST_F(Composer, PlacingALongReportIsHeardAsItGoes)
{
    rows(1000);
    std::vector<std::pair<qint64, qint64>> heard;
    const TRptDocument doc = ComposeReport(report, pipelines, [&](qint64 placed, qint64 total) {
        heard.emplace_back(placed, total);
    });
    // 1000 records at six per page need 167 pages, the last one holding four.
    EXPECT_EQ(doc.pages.size(), 167u);   // six details a page
    ASSERT_GE(heard.size(), 4u);
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_LE(heard[i - 1].first, heard[i].first);
    EXPECT_EQ(heard.back(), std::make_pair(qint64(1000), qint64(1000)));
}

TEST_F(Composer, EmptyReportIsOnePageWithItsHeaderAndTheNoDataText)
{
    const TRptDocument doc = compose();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(find(doc, u"1"_s).first, 1);
    EXPECT_EQ(find(doc, u"nothing"_s).first, 1);
}

TEST_F(Composer, MemoGrowsAndMovesWhatIsBelowIt)
{
    TRptItem memo = field(u"T"_s, u"memo"_s, 0, 5, 30);
    memo.kind = TRptItem::Kind::DBMemo;
    report.body.detail.items.push_back(memo);
    report.body.detail.items.push_back(item(TRptItem::Kind::Line, u"under"_s, 0, 9.5, 80));
    report.body.detail.items.push_back(item(TRptItem::Kind::Label, u"beside"_s, 40, 5));
    report.body.detail.items.back().caption = u"beside"_s;
    rows(2);
    table.rows[0][u"memo"_s] = u"one two three four five six seven eight nine ten eleven twelve"_s;

    // The lines neither start nor end with a space, and joining them with single spaces gives back
    // the text, so a break only ever replaces one space.
    const QStringList lines = BreakMemoLines(table.rows[0][u"memo"_s].toString(), 10, false, Mm(30), TRptItem::Wrap::Words);
    ASSERT_GE(lines.size(), 3);
    for (const QString &l : lines)
        EXPECT_FALSE(l.startsWith(u' ') || l.endsWith(u' ')) << l.toStdString();
    EXPECT_EQ(lines.join(u' '), table.rows[0][u"memo"_s].toString());

    const TRptDocument doc = compose();
    ASSERT_EQ(doc.pages.size(), 1u);
    const TRptPage &page = doc.pages[0];
    // Line height is the gap between the first memo line and the text printed after it.
    const int lineHeight = [&] {
        for (std::size_t i = 1; i < page.texts.size(); ++i)
            if (page.texts[i - 1].text == lines[0])
                return page.texts[i].top - page.texts[i - 1].top;
        return 0;
    }();
    ASSERT_GT(lineHeight, Mm(3.5));
    const int growth = static_cast<int>(lines.size()) * lineHeight - Mm(4.233);
    // The rule under the memo moves down by the growth; the label beside it stays.
    ASSERT_EQ(page.rules.size(), 2u);
    // The rule sits at 20 + 9.5 mm in the first record, moved down by the growth; the second
    // record's own rule makes two.
    EXPECT_EQ(page.rules[0].top, Mm(20 + 9.5) + growth);
    EXPECT_EQ(find(doc, u"beside"_s).second, 25.0);
    // The next record starts below the grown band.
    EXPECT_EQ(find(doc, u"r1"_s).second * 1000, Mm(21 + 10) + growth);
}

TEST_F(Composer, WordsKeepWordsWholeCharsFillEachLine)
{
    const QString text = u"αβγδεζηθ ικλμνξοπρστυφχψω"_s;
    const QStringList words = BreakMemoLines(text, 10, false, Mm(40), TRptItem::Wrap::Words);
    const QStringList chars = BreakMemoLines(text, 10, false, Mm(40), TRptItem::Wrap::Chars);
    // Word wrap breaks at the space, while character wrap packs more onto the first line and loses
    // no character.
    EXPECT_EQ(words, (QStringList{u"αβγδεζηθ"_s, u"ικλμνξοπρστυφχψω"_s}));
    ASSERT_EQ(chars.size(), 2);
    EXPECT_GT(chars[0].size(), words[0].size());
    EXPECT_EQ(chars.join(QString()), text);
    // A word longer than the line is cut where it reaches the edge; explicit line ends hold.
    EXPECT_EQ(BreakMemoLines(QString(60, u'x'), 10, false, Mm(30), TRptItem::Wrap::Words).join(QString()),
              QString(60, u'x'));
    // The blank line between the two line ends is kept, and the final line end adds no empty line.
    EXPECT_EQ(BreakMemoLines(u"a\r\n\r\nb\r\n"_s, 10, false, Mm(30), TRptItem::Wrap::Words),
              (QStringList{u"a"_s, QString(), u"b"_s}));
}

TEST_F(Composer, MemoLongerThanAPageGoesOnOverTheNextPages)
{
    TRptItem memo = field(u"T"_s, u"memo"_s, 0, 5, 60);
    memo.kind = TRptItem::Kind::DBMemo;
    report.body.detail.items.push_back(memo);
    rows(2);
    QStringList paras;
    for (int i = 0; i < 40; ++i)
        paras << u"line %1"_s.arg(i);
    table.rows[0][u"memo"_s] = paras.join(u'\n');
    const TRptDocument doc = compose();
    ASSERT_GE(doc.pages.size(), 3u);
    int printed = 0;
    for (const TRptPage &page : doc.pages) {
        for (const TRptText &t : page.texts) {
            if (t.text.startsWith(u"line "_s)) {
                ++printed;
                EXPECT_GE(t.top, Mm(20));
                // The lowest printable point is 100 - 10 - 5 = 85 mm, just above the footer.
                EXPECT_LE(t.top + t.height, Mm(85));   // never into the footer
            }
        }
    }
    EXPECT_EQ(printed, 40);
    // The next record follows on the page where the memo ends.
    EXPECT_EQ(find(doc, u"line 39"_s).first, find(doc, u"r1"_s).first);
}

TEST_F(Composer, GroupsBreakOnTheFieldAndStayTogetherWhereTheyFit)
{
    TRptGroup group;
    group.breakField = u"group"_s;
    group.header.height = Mm(5);
    group.header.items.push_back(field(u"T"_s, u"group"_s, 0, 0));
    group.header.items.back().kind = TRptItem::Kind::Count;
    group.footer.height = Mm(2);
    group.footer.items.push_back(item(TRptItem::Kind::Line, u"foot"_s, 0, 0, 80));
    report.body.groups.push_back(group);
    // The body is 65 mm, so two groups of 37 mm cannot share a page and each starts a new one; the
    // first record stands at 20 + 5 + 1 = 26 mm.
    rows(9, 3);   // three groups of three records: 5 + 30 + 2 = 37 mm each

    const TRptDocument doc = compose();
    ASSERT_EQ(doc.pages.size(), 3u);
    // Each group starts a page: the second does not fit below the first.
    EXPECT_EQ(find(doc, u"r0"_s), std::make_pair(1, 26.0));
    EXPECT_EQ(find(doc, u"r3"_s), std::make_pair(2, 26.0));
    EXPECT_EQ(find(doc, u"r6"_s), std::make_pair(3, 26.0));
    // The running count in the header counts the records so far, the group's first included.
    EXPECT_EQ(find(doc, u"4"_s).first, 2);
    EXPECT_EQ(find(doc, u"7"_s).first, 3);
    for (const TRptPage &page : doc.pages)
        EXPECT_EQ(page.rules.size(), 1u);

    // Without keep-together the second group starts right below the first.
    report.body.groups[0].keepTogether = false;
    // The second group now starts on page 1 at 57 mm and spills onto the next page.
    EXPECT_EQ(find(compose(), u"r3"_s).first, 1);
}

TEST_F(Composer, HiddenBandsAndItemsPrintNothingSubReportsFollowTheirBand)
{
    auto sub = std::make_shared<TRptBody>();
    sub->pipeline = u"S"_s;
    sub->title.height = Mm(4);
    sub->title.items.push_back(item(TRptItem::Kind::Label, u"title"_s, 0, 0));
    sub->title.items.back().caption = u"heading"_s;
    sub->detail.height = Mm(5);
    sub->detail.items.push_back(field(u"S"_s, u"part"_s, 5, 0));
    sub->detail.printWhenEqual = {u"S"_s, u"key"_s, u"T"_s, u"key"_s};
    report.body.detail.subReports.push_back({sub});
    report.body.detail.items.push_back(field(u"T"_s, u"price"_s, 40, 1));

    TablePipeline parts;
    parts.rows = {{{u"part"_s, u"p1"_s}, {u"key"_s, 1}}, {{u"part"_s, u"p2"_s}, {u"key"_s, 2}},
                  {{u"part"_s, u"p3"_s}, {u"key"_s, 1}}};
    pipelines[u"S"_s] = &parts;
    table.rows = {{{u"name"_s, u"a"_s}, {u"key"_s, 1}, {u"price"_s, u"9,5"_s}}};

    TRptDocument doc = compose();
    // The sub-report prints under its band: the title at 20 + 10 = 30 mm, p1 at 34, p2 skipped
    // because its key 2 does not match the record's key 1, and p3 at 34 + 5 = 39.
    EXPECT_EQ(find(doc, u"heading"_s).second, 30.0);
    EXPECT_EQ(find(doc, u"p1"_s).second, 34.0);
    EXPECT_EQ(find(doc, u"p2"_s).first, 0);
    EXPECT_EQ(find(doc, u"p3"_s).second, 39.0);
    EXPECT_EQ(find(doc, u"9,5"_s).first, 1);

    report.FindItem(u"price"_s)->visible = false;
    EXPECT_EQ(find(compose(), u"9,5"_s).first, 0);
    // FindItem also reaches items inside sub-report bands, and returns nullptr for an unknown
    // name.
    EXPECT_EQ(report.FindItem(u"title"_s)->caption, u"heading"_s);
    EXPECT_EQ(report.FindItem(u"nowhere"_s), nullptr);
}

TEST_F(Composer, FixedWidthTextIsCutAutoSizedTextIsNot)
{
    report.body.detail.items[0].width = Mm(5);
    TRptItem right = field(u"T"_s, u"name"_s, 20, 1, 30);
    right.autoSize = true;
    right.align = Qt::AlignRight;
    right.name = u"right"_s;
    report.body.detail.items.push_back(right);
    table.rows = {{{u"name"_s, u"a long long name"_s}}};
    const TRptDocument doc = compose();
    const TRptPage &page = doc.pages[0];
    // texts[0] is the page number, texts[1] the cut 5 mm field and texts[2] the auto-sized copy.
    ASSERT_EQ(page.texts.size(), 3u);   // page number, cut text, right-aligned text
    EXPECT_LT(page.texts[1].text.size(), 16);
    // A cut text says so with an ellipsis and stays within its box.
    ASSERT_TRUE(page.texts[1].text.endsWith(u'…'));
    EXPECT_TRUE(u"a long long name"_s.startsWith(page.texts[1].text.chopped(1)));
    // The allowance of 1 leaves room for rounding when the width is measured.
    EXPECT_LE(page.texts[1].width, Mm(5) + 1);
    EXPECT_EQ(page.texts[2].text, u"a long long name"_s);
    // The right edge is margin 10 + left 20 + width 30 = 60 mm, so the auto-sized text grows
    // leftward from its box's right edge.
    EXPECT_EQ(page.texts[2].left + page.texts[2].width, Mm(10 + 50));
}

TEST_F(Composer, UnknownPipelineRaises)
{
    report.body.pipeline = u"missing"_s;
    EXPECT_THROW(compose(), std::exception);
}

} // namespace
