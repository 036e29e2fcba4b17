/*
 * Exercises the six report routines of TDtmreport through the ReportTest fixture. Each test builds
 * an offer with readOffer, edits the lines, components or parts datasets, runs routines through
 * the member pointers in kRoutines, then checks the composed pages in `printed` (usually through
 * texts()) and the state of the datasets afterwards. The duringPreview and OnProgress hooks let a
 * test inspect the datasets mid-run or interrupt the run. Two tests write PDFs and read them back
 * with the poppler tools pdfinfo and pdftotext, and skip when those tools are not on the path.
 */
#include "ReportFixture.h"

#include "Errors.h"
#include "ReportPainter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using Routine = void (TDtmreport::*)();

// The name labels each case in SCOPED_TRACE and also names the PDF written for it.
struct RoutineCase {
    const char *name;
    Routine routine;
    bool technical;
    bool components;
};

// Test loops over this table in order, so every check runs once for each of the six routines.
const RoutineCase kRoutines[] = {
    {"economic-a4", &TDtmreport::PrintOikonomikiA4, false, false},
    {"economic-11x9", &TDtmreport::PrintOikonomiki11x9, false, false},
    {"technical-a4", &TDtmreport::PrintTexnikiA4, true, false},
    {"technical-11x9", &TDtmreport::PrintTexniki11x9, true, false},
    {"economic-components", &TDtmreport::PrintOikonomikiExart, false, true},
    {"technical-components", &TDtmreport::PrintTexnikiExart, true, true},
};

TEST_F(ReportTest, EveryRoutinePrintsOnlyPricedLinesInItemOrder)
{
    readOffer(8, true, {3, 6});
    // An alternative for item 2: same tender item, second supplier number.
    lines().Locate(u"codeaa"_s, 2);
    const QVariantList item{lines().FieldByName(u"EIDOS_CODIKOS_PROM"_s)->AsVariant(),
                            lines().FieldByName(u"DESCEIDOSPROMOF"_s)->AsVariant(),
                            lines().FieldByName(u"EIDOSREC_SN"_s)->AsVariant()};
    lines().Append();
    set(u"codeaa"_s, 2);
    set(u"supplcodeaa"_s, 2);
    set(u"EIDOS_CODIKOS_PROM"_s, item[0]);
    set(u"DESCEIDOSPROMOF"_s, item[1]);
    set(u"EIDOSREC_SN"_s, item[2]);
    set(u"EIDOS_CODIKOS_SUPPLIER"_s, u"ΕΝΑΛΛ-2"_s);
    set(u"EIDOS_PRICE"_s, 7.0);
    lines().Post();
    // A null price prints nowhere either.
    lines().Locate(u"codeaa"_s, 8);
    // Edit is needed before the price can be set, and Post commits the null before any routine
    // reads it.
    lines().Edit();
    set(u"EIDOS_PRICE"_s, QVariant());
    lines().Post();

    for (const RoutineCase &c : kRoutines) {
        SCOPED_TRACE(c.name);
        (*reports.*c.routine)();
        // Only texts starting with ΠΡ- or ΕΝΑΛΛ are kept, so codes holds the printed item codes in
        // print order; the alternative must come right after ΠΡ-0002.
        const QStringList t = texts();
        QStringList codes;
        for (const QString &s : t)
            if (s.startsWith(u"ΠΡ-"_s) || s.startsWith(u"ΕΝΑΛΛ"_s))
                codes << s;
        EXPECT_EQ(codes, (QStringList{u"ΠΡ-0001"_s, u"ΠΡ-0002"_s, u"ΕΝΑΛΛ-2"_s, u"ΠΡ-0004"_s, u"ΠΡ-0005"_s,
                                      u"ΠΡ-0007"_s}));
        // The alternative prints under its item's header: one header per printed item.
        EXPECT_EQ(t.count(u"A/A  Γ.Π:"_s), 5);
        // One "ΠΡΟΣΦΟΡΑ  " appears per page, which shows that the page header is printed on every
        // page.
        EXPECT_EQ(t.count(u"ΠΡΟΣΦΟΡΑ  "_s), static_cast<qsizetype>(printed.pages.size()));
    }
}

TEST_F(ReportTest, TechnicalHidesPricesKeepsHeadingsAndObservatoryRowTheEconomicShowsThemAgain)
{
    readOffer(3, false);
    const QString vat = u"24"_s;
    // The lambda calls texts() again on each use, so it always looks at whatever routine ran last.
    const auto prints = [this](const QString &s) { return texts().contains(s); };
    // The number format is the user's; the test runs in whatever locale it finds.
    const QString shown = QLocale().toString(2.25, 'f', QLocale::FloatingPointShortest);

    reports->PrintOikonomikiA4();
    EXPECT_TRUE(prints(u"ΟΙΚΟΝΟΜΙΚΗ"_s));
    EXPECT_TRUE(prints(shown));
    reports->PrintTexnikiA4();
    EXPECT_TRUE(prints(u"TEXNIKH"_s));
    // The technical layout keeps the price and VAT column headings and the observatory price, but
    // prints neither the price nor the VAT rate.
    EXPECT_FALSE(prints(shown));
    EXPECT_FALSE(prints(vat));
    EXPECT_TRUE(prints(u"     Τιμή      |"_s));
    EXPECT_TRUE(prints(u"      Φ.Π.Α.     |"_s));
    EXPECT_TRUE(prints(u"Τιμή Παρατηρητηρίου:"_s));
    EXPECT_TRUE(prints(QLocale().toString(2.5, 'f', QLocale::FloatingPointShortest)));
    // The economic routine is run again after the technical one to show that the technical run
    // leaves nothing hidden for the next report.
    reports->PrintOikonomikiA4();
    EXPECT_TRUE(prints(shown));
    EXPECT_TRUE(prints(vat));

    reports->PrintTexniki11x9();
    EXPECT_TRUE(prints(u"TEXNIKH"_s));
    EXPECT_FALSE(prints(shown));
    reports->PrintOikonomiki11x9();
    EXPECT_TRUE(prints(u"ΟΙΚΟΝΟΜΙΚΗ"_s));
    EXPECT_TRUE(prints(shown));
}

TEST_F(ReportTest, LinesGetTheirSortBackAndNoFilterInForce)
{
    readOffer(5, true, {2});
    // The user's own filter, sort and current record; the routines must replace them while
    // printing and then put back what the assertions after the run expect.
    lines().SetFilter(u"codeaa < 3"_s);
    lines().SetFiltered(true);
    lines().SetIndexFieldNames(u"DESCEIDOSSUPPL"_s);
    lines().Locate(u"codeaa"_s, 1);

    for (const RoutineCase &c : kRoutines) {
        SCOPED_TRACE(c.name);
        bool checked = false;
        duringPreview = [&] {
            // While the preview is open the lines stand sorted and filtered for printing.
            EXPECT_EQ(lines().IndexFieldNames(), u"codeaa;supplcodeaa;EIDOS_CODIKOS_PROM"_s);
            EXPECT_EQ(lines().Filter(), u"(eidos_price>0) and (eidos_price is not null)"_s);
            EXPECT_TRUE(lines().Filtered());
            // SavedIndexFieldNames holds the user's sort so it can be put back when the preview
            // closes.
            EXPECT_EQ(reports->SavedIndexFieldNames, u"DESCEIDOSSUPPL"_s);
            EXPECT_EQ(lines().RecordCount(), 4);
            checked = true;
        };
        (*reports.*c.routine)();
        EXPECT_TRUE(checked);
        EXPECT_EQ(lines().IndexFieldNames(), u"DESCEIDOSSUPPL"_s);
        EXPECT_FALSE(lines().Filtered());
        EXPECT_EQ(lines().Filter(), u"(eidos_price>0) and (eidos_price is not null)"_s);
        EXPECT_EQ(lines().RecordCount(), 5);
        EXPECT_EQ(lines().FieldByName(u"codeaa"_s)->AsInteger(), 1);
    }
}

TEST_F(ReportTest, AnErrorDuringThePreviewStillRestoresTheDatasets)
{
    readOffer(3, true);
    TovClient &components = *brief->cdsProsfEidhExa;
    components.SetFilter(u"AA = 1"_s);
    components.SetFiltered(true);
    // Simulates a failure inside the preview; the exception must pass out of the routine
    // unchanged.
    duringPreview = [] { throw EDatabaseError(u"χαλασμένος εκτυπωτής"_s); };
    EXPECT_THROW(reports->PrintOikonomikiExart(), EDatabaseError);
    // Even after the throw, the lines are back on codeaa;supplcodeaa and unfiltered, while the
    // components and parts datasets keep the filters they had.
    EXPECT_EQ(lines().IndexFieldNames(), u"codeaa;supplcodeaa"_s);
    EXPECT_FALSE(lines().Filtered());
    EXPECT_TRUE(components.Filtered());
    EXPECT_TRUE(brief->cdsProsfEidhAntal->Filtered());
}

TEST_F(ReportTest, ProgressHearsEveryPrintedLineAndACancelShowsNothingAndRestores)
{
    // Six lines with 1 and 4 unpriced. Each of the four printed lines is reported twice, once when
    // measured and once when placed, so the total is 8.
    readOffer(6, true, {1, 4});   // four priced lines print
    bool previewed = false;
    duringPreview = [&] { previewed = true; };
    std::vector<qint64> heard;
    reports->OnProgress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 8);   // the four lines measured, then placed on pages
        if (!heard.empty()) {
            // Progress must never go backwards, must start at 0 and must end at the total.
            EXPECT_GE(done, heard.back());
        }
        heard.push_back(done);
    };
    reports->PrintOikonomikiA4();
    EXPECT_TRUE(previewed);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0);
    EXPECT_EQ(heard.back(), 8);

    // A cancel while the lines are measured, and one while they are placed on pages.
    for (const qint64 cancelAt : {2, 8}) {
        previewed = false;
        reports->OnProgress = [cancelAt](qint64 done, qint64) {
            if (done == cancelAt)
                Abort();
        };
        EXPECT_THROW(reports->PrintOikonomikiExart(), EAbort) << cancelAt;
        EXPECT_FALSE(previewed);
        EXPECT_EQ(lines().IndexFieldNames(), u"codeaa;supplcodeaa"_s);
        EXPECT_FALSE(lines().Filtered());
    }
    // Cleared so that the aborting callback does not reach later tests.
    reports->OnProgress = nullptr;
}

TEST_F(ReportTest, ComponentReportsPrintEachLinesComponentsWhateverTheComponentsWindowShows)
{
    readOffer(4, true, {3});
    TovClient &components = *brief->cdsProsfEidhExa;
    TovClient &parts = *brief->cdsProsfEidhAntal;
    // Two spare parts for the first component of line 1.
    lines().Locate(u"codeaa"_s, 1);
    const QVariant lineKey = lines().FieldByName(u"RECSN"_s)->AsVariant();
    // RECSN is the key that components refer to through MASTER_SN; this filter sets the
    // components' current record before the parts are added.
    components.SetFilter(u"MASTER_SN = "_s + lineKey.toString());
    components.SetFiltered(true);
    components.First();
    for (int i = 1; i <= 2; ++i) {
        parts.Append();
        parts.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"ΑΝΤ-%1"_s.arg(i));
        parts.FieldByName(u"DESCEIDOSSUPPL"_s)->SetAsString(u"Ανταλλακτικό %1"_s.arg(i));
        parts.FieldByName(u"SUPPL_POSOTHTA"_s)->SetAsInteger(i);
        // Parts are priced 101.75 and 102.75; the economic report must print 102.75 and the
        // technical one must not.
        parts.FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(i + 100.75);
        parts.Post();
    }
    // The components window follows the current line, filtering the components to it.
    brief->OnRefreshComponents = [&] {
        components.SetFilter(u"MASTER_SN = "_s + lines().FieldByName(u"RECSN"_s)->AsString());
        components.SetFiltered(true);
    };

    // Components of the printed lines (1, 2 and 4), counted from the data.
    QSet<qint64> printedLines;
    // The expected count is taken over all records, ignoring filters. It counts components whose
    // MASTER_SN belongs to a printed line, meaning any codeaa other than 3.
    for (const TRecord *r : lines().AllRecords())
        if (lines().RecordValue(r, lines().FieldByName(u"codeaa"_s)).toInt() != 3)
            printedLines.insert(lines().RecordValue(r, lines().FieldByName(u"RECSN"_s)).toLongLong());
    int expected = 0;
    for (const TRecord *r : components.AllRecords())
        expected += printedLines.contains(components.RecordValue(r, components.FieldByName(u"MASTER_SN"_s)).toLongLong());
    // Guards against a test that passes only because nothing was counted.
    ASSERT_GT(expected, 0);

    reports->PrintOikonomikiExart();
    EXPECT_EQ(texts().count(u"ΠΕΡΙΓΡΑΦΗ ΕΞΑΡΤΗΜΑΤΟΣ:"_s), expected);
    // The spare-parts heading appears once, because only one component has parts.
    EXPECT_EQ(texts().count(u"Κωδικός Είδους"_s), 1);   // one component has spare parts
    EXPECT_TRUE(texts().contains(u"ΑΝΤ-2"_s));
    EXPECT_TRUE(texts().contains(QLocale().toString(102.75, 'f', QLocale::FloatingPointShortest)));
    // The running count in each item header: lines so far, the item's own first line included.
    const QStringList t = texts();
    EXPECT_TRUE(t.contains(u"1"_s) && t.contains(u"3"_s));
    // After printing, the components and parts are still filtered and the components cursor is
    // back on its first record.
    EXPECT_TRUE(components.Filtered());
    EXPECT_TRUE(parts.Filtered());
    EXPECT_EQ(components.RecNo(), 1);

    reports->PrintTexnikiExart();
    EXPECT_EQ(texts().count(u"ΠΕΡΙΓΡΑΦΗ ΕΞΑΡΤΗΜΑΤΟΣ:"_s), expected);
    EXPECT_TRUE(texts().contains(u"ΑΝΤ-2"_s));
    EXPECT_FALSE(texts().contains(QLocale().toString(102.75, 'f', QLocale::FloatingPointShortest)));
    EXPECT_TRUE(texts().contains(u"ΤΕΧΝΙΚΗ"_s));
}

TEST_F(ReportTest, LineWithoutComponentsPrintsNoComponentBlock)
{
    readOffer(3, false);
    // With no components, no component block is printed, but each of the three items still gets
    // its header.
    reports->PrintOikonomikiExart();
    EXPECT_FALSE(texts().contains(u"ΠΕΡΙΓΡΑΦΗ ΕΞΑΡΤΗΜΑΤΟΣ:"_s));
    EXPECT_EQ(texts().count(u"A/A  Γ.Π:"_s), 3);
}

TEST_F(ReportTest, NoPricedLineGivesOnePageSayingSo)
{
    // All three lines are unpriced, so every routine prints one page that has the page header and
    // the noDataText.
    readOffer(3, false, {1, 2, 3});
    for (const RoutineCase &c : kRoutines) {
        SCOPED_TRACE(c.name);
        (*reports.*c.routine)();
        ASSERT_EQ(printed.pages.size(), 1u);
        EXPECT_TRUE(texts().contains(u"ΣΕΛΙΔΑ :"_s));
        EXPECT_TRUE(texts().contains(reports->ppRprosfsuppl.noDataText));
    }
}

TEST_F(ReportTest, NothingReadYetIsAnError)
{
    // With no offer read, printing throws EDatabaseError, and PrintByName answers false for
    // "summary".
    EXPECT_THROW(reports->PrintOikonomikiA4(), EDatabaseError);
    EXPECT_FALSE(reports->PrintByName(u"summary"_s));
}

// Where the layouts put their texts, in millimetres from the paper's edge (margin 6.35 mm).
TEST_F(ReportTest, PageHeaderAndFirstRowStandWhereTheLayoutsSay)
{
    readOffer(2, false);
    // Returns the left and top of the first page-1 text equal to `text`. It records a failure and
    // returns (0, 0) when no such text is found.
    const auto at = [this](const QString &text) -> std::pair<int, int> {
        for (const TRptText &t : printed.pages.at(0).texts)
            if (t.text == text)
                return {t.left, t.top};
        ADD_FAILURE() << "not printed: " << text.toStdString();
        return {0, 0};
    };
    reports->PrintOikonomikiA4();
    EXPECT_EQ(at(u"ΟΙΚΟΝΟΜΙΚΗ"_s), std::make_pair(Mm(6.35 + 88.371), Mm(6.35 + 4.763)));
    EXPECT_EQ(at(u"ΠΡΟΣΦΟΡΑ  "_s), std::make_pair(Mm(6.35 + 118.534), Mm(6.35 + 4.763)));
    EXPECT_EQ(at(u"ΔΙΑΓΩΝΙΣΜΟΣ :"_s), std::make_pair(Mm(6.35 + 0.794), Mm(6.35 + 10.319)));
    EXPECT_EQ(at(u"ΠΡΟΣΦΟΡΑ ΠΡΟΜΗΘΕΥΤΗ :"_s), std::make_pair(Mm(6.35 + 0.794), Mm(6.35 + 15.61)));
    EXPECT_EQ(at(u"ΠΡ-0001"_s).first, Mm(6.35 + 16.933));
    EXPECT_EQ(at(u"Κωδικός Παρατηρητηρίου:"_s).first, Mm(6.35 + 57.679));
    // "ΣΕΛΙΔΑ :" ends at 238.655 mm.
    for (const TRptText &t : printed.pages[0].texts)
        if (t.text == u"ΣΕΛΙΔΑ :"_s) {
            // For this text the right edge, left plus width, is the value the layout fixes.
            EXPECT_EQ(t.left + t.width, Mm(6.35 + 238.655));
        }

    reports->PrintOikonomiki11x9();
    // The 11x9 routine sets its own paper size and moves the columns; only the left edges are
    // checked there.
    EXPECT_EQ(printed.paperWidth, Mm(279.401));
    EXPECT_EQ(printed.paperHeight, Mm(241.3));
    EXPECT_EQ(at(u"ΟΙΚΟΝΟΜΙΚΗ"_s).first, Mm(6.35 + 84.931));
    EXPECT_EQ(at(u"ΠΡ-0001"_s).first, Mm(6.35 + 20.373));
    EXPECT_EQ(at(u"Κωδικός Παρατηρητηρίου:"_s).first, Mm(6.35 + 61.119));
}

// The PDF holds real text at the layout's places: read back with poppler's pdftotext.
TEST_F(ReportTest, PdfTextStandsAtTheLayoutsMillimetres)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    // The project's demo package, with a long technical text and spare parts to make bands grow.
    readOffer(QStringLiteral(LYSSOR_SOURCE_DIR "/samples/demo-tender"), {2});
    lines().Locate(u"codeaa"_s, 4);
    lines().Edit();
    set(u"PROM_TEXNIKH"_s, QStringList(12, u"Ανοξείδωτος χάλυβας, αποστειρώσιμο σε αυτόκαυστο στους 134 βαθμούς."_s).join(u' '));
    lines().Post();
    TovClient &parts = *brief->cdsProsfEidhAntal;
    brief->cdsProsfEidhExa->First();
    for (int i = 1; i <= 2; ++i) {
        parts.Append();
        parts.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"ΑΝΤ-%1"_s.arg(i));
        parts.FieldByName(u"DESCEIDOSSUPPL"_s)->SetAsString(u"Ανταλλακτικό %1"_s.arg(i));
        parts.FieldByName(u"SUPPL_MONADA_METRHSHS"_s)->SetAsString(u"Τεμάχιο"_s);
        parts.FieldByName(u"SUPPL_POSOTHTA"_s)->SetAsInteger(i);
        parts.FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(i + 100.75);
        parts.FieldByName(u"PROM_TEXNIKH"_s)->SetAsString(u"Συμβατό με το κύριο είδος, εγγύηση δύο ετών."_s);
        parts.Post();
    }
    // LYSSOR_REPORT_PDFS names a folder that keeps the six PDFs for a look.
    const QString keep = qEnvironmentVariable("LYSSOR_REPORT_PDFS");
    for (const RoutineCase &c : kRoutines) {
        SCOPED_TRACE(c.name);
        (*reports.*c.routine)();
        // The file goes to the fixture's temporary folder unless LYSSOR_REPORT_PDFS names another
        // one.
        const QString pdf = (keep.isEmpty() ? dir.path() : keep) + u'/' + QString::fromLatin1(c.name) + u".pdf"_s;
        WriteReportPdf(printed, pdf);
        QProcess run;
        // The -bbox option writes each word with its box in PDF points, as HTML, to standard
        // output.
        run.start(pdftotext, {u"-bbox"_s, pdf, u"-"_s});
        ASSERT_TRUE(run.waitForFinished(30000));
        const QString html = QString::fromUtf8(run.readAllStandardOutput());
        // Each printed word of page 1 against the composed text it came from.
        static const QRegularExpression word(
            uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
        // Only the words before the first </page> are searched, so texts are matched on page 1
        // alone.
        const QString firstPage = html.left(html.indexOf(u"</page>"_s));
        int compared = 0;
        for (const TRptText &t : printed.pages.at(0).texts) {
            // Only single-word, left-aligned texts are compared, because pdftotext splits at
            // spaces. Text is HTML-escaped because the tool's output is.
            if (t.text.isEmpty() || t.text.contains(u' ') || !(t.align & Qt::AlignLeft))
                continue;
            const QString escaped = t.text.toHtmlEscaped();
            auto it = word.globalMatch(firstPage);
            bool found = false;
            while (!found && it.hasNext()) {
                const auto m = it.next();
                const QString printedWord = m.captured(5);
                // Points are converted to millimetres at 25.4/72, so yMin 100 pt becomes about
                // 35.28 mm. The composed positions divide by 1000 to give millimetres. Rows may
                // differ by 0.6 mm and edges by 0.3 mm.
                const double mm = 25.4 / 72;
                const bool sameRow = std::abs(m.captured(2).toDouble() * mm - t.top / 1000.0) < 0.6;
                // A text that starts inside the label before it reads as one word with it; then
                // its right edge is the one to compare.
                found = sameRow
                    && ((printedWord == escaped && std::abs(m.captured(1).toDouble() * mm - t.left / 1000.0) < 0.3)
                        || (printedWord.endsWith(escaped)
                            && std::abs(m.captured(3).toDouble() * mm - (t.left + t.width) / 1000.0) < 0.3));
            }
            compared += found;
            EXPECT_TRUE(found) << t.text.toStdString() << " at " << t.left << ", " << t.top;
        }
        // Every single-word text of page 1 was found at its place.
        int candidates = 0;
        // The candidates are counted with the same test as the skip above. Equal counts mean each
        // one was found, and more than 10 keeps the check from passing on a near-empty page.
        for (const TRptText &t : printed.pages.at(0).texts)
            candidates += !t.text.isEmpty() && !t.text.contains(u' ') && (t.align & Qt::AlignLeft);
        EXPECT_EQ(compared, candidates);
        EXPECT_GT(candidates, 10);
    }
}

} // namespace
