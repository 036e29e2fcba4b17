// How texts of the offer come out on paper: breaks, numbers too wide for their box, texts cut at
// their box, control characters. Measured in the PDF, read back with poppler's pdftotext -bbox.
#include "ReportFixture.h"

#include "ReportPainter.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>
#include <set>

namespace {

// One word as pdftotext places it, in millimetres from the paper's top-left corner.
struct PdfWord {
    int page = 0;   // 1-based
    double left = 0, top = 0, right = 0, bottom = 0;
    QString text;
};

class PrintedText : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    }

    // The words of the report just printed, once written as a PDF.
    std::vector<PdfWord> pdfWords()
    {
        const QString pdf = dir.filePath(u"report.pdf"_s);
        WriteReportPdf(printed, pdf);
        QProcess run;
        run.start(pdftotext, {u"-bbox"_s, pdf, u"-"_s});
        EXPECT_TRUE(run.waitForFinished(30000));
        const QString html = QString::fromUtf8(run.readAllStandardOutput());
        static const QRegularExpression tag(
            uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
        std::vector<PdfWord> words;
        int page = 0;
        const double mm = 25.4 / 72;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0) == u"<page "_s) {
                ++page;
                continue;
            }
            words.push_back({page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                             m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm, m.captured(5)});
        }
        return words;
    }

    // The printed words of page 1 that stand on the rows of one composed item (by its text).
    static const PdfWord *word(const std::vector<PdfWord> &words, const QString &text)
    {
        for (const PdfWord &w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    }

    void setTender(const QString &field, const QVariant &value)
    {
        TField *f = lines().FieldByName(field);
        const bool readOnly = f->ReadOnly();
        f->SetReadOnly(false);
        lines().Edit();
        f->SetAsVariant(value);
        lines().Post();
        f->SetReadOnly(readOnly);
    }
    void setLine(const QString &field, const QVariant &value)
    {
        lines().Edit();
        set(field, value);
        lines().Post();
    }

    QString pdftotext;
};

constexpr double kMargin = 6.35;
constexpr double kTolerance = 0.13;

TEST_F(PrintedText, TenderDescriptionBreaksBetweenWordsOnEveryPaper)
{
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    readOffer(1, false);
    const QString description = u"Προμήθεια αναλωσίμων υλικών αιμοκάθαρσης ανά τρίμηνο για τις ανάγκες των "
                                u"μονάδων τεχνητού νεφρού του νοσοκομείου και των κέντρων υγείας της περιφέρειας"_s;
    setTender(u"DESCEIDOSPROMOF"_s, description);
    // No word of the description anywhere else on the page.
    setLine(u"PROM_TEXNIKH"_s, u"Χωρίς παρατηρήσεις."_s);
    const struct {
        const char *name;
        void (TDtmreport::*routine)();
    } papers[] = {{"A4", &TDtmreport::PrintOikonomikiA4}, {"11x9.5", &TDtmreport::PrintOikonomiki11x9},
                  {"11x9.5 components", &TDtmreport::PrintOikonomikiExart}};
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.name);
        (*reports.*paper.routine)();
        // The words below the page header of page 1 (the tender's title above shares some of them).
        std::vector<PdfWord> words;
        for (const PdfWord &w : pdfWords())
            if (w.page == 1 && w.top > kMargin + 19.844)
                words.push_back(w);
        // Every word of the description prints whole, and the description takes more than one line.
        std::set<long> rows;
        for (const QString &w : description.split(u' ')) {
            const PdfWord *found = word(words, w);
            ASSERT_NE(found, nullptr) << "broken word: " << w.toStdString();
            rows.insert(std::lround(found->top * 10));
        }
        EXPECT_GE(rows.size(), 2u);
        // Each line of it starts at the description's left edge.
        for (long row : rows) {
            double leftmost = 1e9;
            for (const QString &w : description.split(u' '))
                if (const PdfWord *found = word(words, w); std::lround(found->top * 10) == row)
                    leftmost = std::min(leftmost, found->left);
            EXPECT_NEAR(leftmost, kMargin + 40.217, kTolerance);
        }
    }
}

TEST_F(PrintedText, TechnicalTextLinesOn11x9StartAtTheMemosEdgeNotWithASpace)
{
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    readOffer(1, false);
    // Short words and single spaces: breaking at any character lands on a space now and then.
    QStringList text;
    for (int i = 0; i < 60; ++i)
        text << u"ab cd ef gh"_s.left(2 + i % 9);
    setLine(u"PROM_TEXNIKH"_s, text.join(u' '));
    reports->PrintOikonomiki11x9();
    // The offer's one line: its technical text is the last thing on page 1.
    const double memoTop = kMargin + 19.844 + 15.346 + 14.023;
    int lines = 0;
    for (const TRptText &t : printed.pages.at(0).texts) {
        if (t.top < Mm(memoTop) - 1)
            continue;
        ++lines;
        EXPECT_EQ(t.left, Mm(kMargin + 3.44));
        EXPECT_FALSE(t.text.startsWith(u' ')) << t.text.toStdString();
    }
    EXPECT_GE(lines, 3);
    // On paper: the first word of every line of the text stands at the memo's left edge.
    std::map<long, double> rowStarts;
    for (const PdfWord &w : pdfWords())
        if (w.page == 1 && w.top > memoTop - 0.5) {
            auto [it, fresh] = rowStarts.try_emplace(std::lround(w.top * 10), w.left);
            if (!fresh)
                it->second = std::min(it->second, w.left);
        }
    EXPECT_EQ(static_cast<int>(rowStarts.size()), lines);
    for (const auto &[row, left] : rowStarts)
        EXPECT_NEAR(left, kMargin + 3.44, kTolerance) << "row at " << row / 10.0 << " mm";
}

TEST_F(PrintedText, NumbersAreNeverCutTextsCutAtTheirBoxEndWithAnEllipsis)
{
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    readOffer(3, false);
    // Line 1: a quantity and a price wider than their boxes at 9 pt; a description longer than its box.
    lines().Locate(u"codeaa"_s, 1);
    setLine(u"SUPPL_POSOT_SAMEMM"_s, 1234567890.0);
    setLine(u"EIDOS_PRICE"_s, 214285.7143);
    const QString longName = u"Σετ αναλωσίμων αιμοκάθαρσης με γραμμές αίματος και φίλτρο υψηλής διαπερατότητας"_s;
    setLine(u"DESCEIDOSSUPPL"_s, longName);
    // Line 2: a quantity that does not fit even at the smallest size.
    lines().Locate(u"codeaa"_s, 2);
    setLine(u"SUPPL_POSOT_SAMEMM"_s, 1234567890123456.0);

    struct Box {
        const char *what;
        double left, width;
    };
    const struct {
        const char *name;
        void (TDtmreport::*routine)();
        Box quantity, price, description;
    } papers[] = {
        {"A4", &TDtmreport::PrintOikonomikiA4, {"quantity", 112.448, 15.61}, {"price", 152.929, 18.256},
         {"description", 44.186, 70.908}},
        {"11x9.5", &TDtmreport::PrintOikonomiki11x9, {"quantity", 109.009, 16.933}, {"price", 147.902, 21.431},
         {"description", 41.804, 61.119}},
    };
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.name);
        (*reports.*paper.routine)();
        const std::vector<PdfWord> words = pdfWords();
        const auto inBox = [&](const QString &text, const Box &box) {
            SCOPED_TRACE(box.what);
            const PdfWord *w = word(words, text);
            ASSERT_NE(w, nullptr) << "not printed whole: " << text.toStdString();
            EXPECT_GE(w->left, kMargin + box.left - kTolerance);
            EXPECT_LE(w->right, kMargin + box.left + box.width + kTolerance);
        };
        inBox(u"1234567890"_s, paper.quantity);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        inBox(locale.toString(214285.7143, 'f', QLocale::FloatingPointShortest), paper.price);

        // The number too wide even at the floor size shows the overflow mark, no digits of it.
        bool marked = false;
        for (const PdfWord &w : words) {
            EXPECT_FALSE(w.text.contains(u"123456789012"_s)) << w.text.toStdString();
            if (w.text.startsWith(u"###"_s)) {
                marked = true;
                EXPECT_GE(w.left, kMargin + paper.quantity.left - kTolerance);
                EXPECT_LE(w.right, kMargin + paper.quantity.left + paper.quantity.width + kTolerance);
            }
        }
        EXPECT_TRUE(marked);

        // The description is cut at its box and says so.
        const PdfWord *last = nullptr;
        for (const PdfWord &w : words)
            if (w.text.endsWith(u'…') && w.left >= kMargin + paper.description.left
                && w.left < kMargin + paper.description.left + paper.description.width)
                last = &w;
        ASSERT_NE(last, nullptr);
        EXPECT_LE(last->right, kMargin + paper.description.left + paper.description.width + kTolerance);
        const QString printedName = [&] {
            for (const TRptText &t : printed.pages.at(0).texts)
                if (t.text.endsWith(u'…') && t.left == Mm(kMargin + paper.description.left))
                    return t.text;
            return QString();
        }();
        EXPECT_TRUE(longName.startsWith(printedName.chopped(1)));
    }
}

TEST_F(PrintedText, TabsBecomeSpacesOtherControlCharactersPrintNothing)
{
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    readOffer(1, false);
    setLine(u"PROM_TEXNIKH"_s, u"Διάσταση\t30 cm\fΒάρος\x01 2 kg\r\nΧρώμα:\tλευκό"_s);
    setLine(u"DESCEIDOSSUPPL"_s, u"Γάζα\tαποστειρωμένη\f"_s);
    for (auto routine : {&TDtmreport::PrintOikonomikiA4, &TDtmreport::PrintOikonomiki11x9}) {
        (*reports.*routine)();
        QStringList composed;
        for (const TRptText &t : printed.pages.at(0).texts) {
            for (QChar c : t.text)
                EXPECT_NE(c.category(), QChar::Other_Control) << t.text.toStdString();
            composed << t.text;
        }
        // TAB to the next stop of eight characters; the form feed and SOH leave nothing.
        EXPECT_TRUE(composed.contains(u"Διάσταση        30 cmΒάρος 2 kg"_s)) << composed.join(u'|').toStdString();
        EXPECT_TRUE(composed.contains(u"Χρώμα:  λευκό"_s));
        EXPECT_TRUE(composed.contains(u"Γάζα    αποστειρωμένη"_s));

        const std::vector<PdfWord> words = pdfWords();
        const PdfWord *before = word(words, u"Διάσταση"_s);
        const PdfWord *after = word(words, u"30"_s);
        ASSERT_TRUE(before && after);
        // Eight spaces of 10 pt (a space is 0.2779 em) stand between the two words.
        EXPECT_NEAR(after->left - before->right, 8 * 0.2779 * 10 * 25.4 / 72, 0.3);
        ASSERT_NE(word(words, u"cmΒάρος"_s), nullptr);
    }
}

} // namespace
