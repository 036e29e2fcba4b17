// What a report is called where people see it: the PDF's proposed name, title and author.
#include "ReportFixture.h"

#include "ReportPainter.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

using Routine = void (TDtmreport::*)();

// Pairs a routine with the Greek kind prefix its title must start with.
struct NameCase {
    Routine routine;
    const char16_t *title;
};

// Each expected title is this prefix, then " - ", then the tender's name.
const NameCase kNames[] = {
    {&TDtmreport::PrintOikonomikiA4, u"Οικονομική προσφορά Α4"},
    {&TDtmreport::PrintOikonomiki11x9, u"Οικονομική προσφορά 11x9"},
    {&TDtmreport::PrintTexnikiA4, u"Τεχνική προσφορά Α4"},
    {&TDtmreport::PrintTexniki11x9, u"Τεχνική προσφορά 11x9"},
    {&TDtmreport::PrintOikonomikiExart, u"Οικονομική προσφορά με εξαρτήματα"},
    {&TDtmreport::PrintTexnikiExart, u"Τεχνική προσφορά με εξαρτήματα"},
};

} // namespace

TEST_F(ReportTest, EveryReportIsNamedInGreekAfterItsKindAndTheTender)
{
    readOffer(3, true);
    // The tender name comes from the offer header's lkpDiagName. It must not be empty, or the
    // expected titles would end in a bare " - ".
    const QString tender = brief->cdsProsforesM->FieldByName(u"lkpDiagName"_s)->AsString();
    ASSERT_FALSE(tender.isEmpty());
    for (const NameCase &c : kNames) {
        (*reports.*c.routine)();
        // For example, "Τεχνική προσφορά Α4 - " followed by the tender name, and the same text
        // plus ".pdf" as the proposed file name.
        const QString expected = QString::fromUtf16(c.title) + u" - "_s + tender;
        EXPECT_EQ(ReportTitle(printed), expected);
        EXPECT_EQ(ReportFileName(printed), expected + u".pdf"_s);
    }
}

TEST_F(ReportTest, PdfCarriesTheGreekTitleAndAuthor)
{
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    readOffer(3, false);
    brief->cdsSupplier->First();
    brief->cdsSupplier->Edit();
    // The ampersand in the supplier name tests escaping: the XMP author must come out as &amp;.
    brief->cdsSupplier->FieldByName(u"SUPPLIER_NAME"_s)->SetAsString(u"Ιατρικά Είδη & Σία Α.Ε."_s);
    brief->cdsSupplier->Post();
    reports->PrintTexnikiA4();
    const QString pdf = dir.filePath(u"report.pdf"_s);
    WriteReportPdf(printed, pdf);
    // EXPECT rather than ASSERT is used, so a timeout still returns whatever output was read.
    const auto run = [&](const QStringList &arguments) {
        QProcess process;
        process.start(pdfinfo, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString info = run({pdf});
    QString title;
    // "Title:" has six characters, so mid(6) keeps only the value.
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(u"Title:"_s))
            title = line.mid(6).trimmed();
    EXPECT_EQ(title, ReportTitle(printed)) << info.toStdString();
    const QString meta = run({u"-meta"_s, pdf});
    EXPECT_TRUE(meta.contains(u"<rdf:li>Ιατρικά Είδη &amp; Σία Α.Ε.</rdf:li>"_s)) << meta.toStdString();
    // The title is checked in escaped form, as it appears in the XMP metadata.
    EXPECT_TRUE(meta.contains(ReportTitle(printed).toHtmlEscaped())) << meta.toStdString();
}

TEST_F(ReportTest, PdfStoppedHalfwayLeavesTheFileThatWasThere)
{
    // Sixty lines give at least two pages (asserted on the next line), so aborting after page 1
    // stops the write halfway.
    readOffer(60, false);
    reports->PrintOikonomikiA4();
    ASSERT_GE(printed.pages.size(), 2u);
    const QString pdf = dir.filePath(u"report.pdf"_s);
    {
        // A file already in place, whose content must survive the aborted write.
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    std::vector<int> heard;
    // The callback gets (pages done, total pages); Abort on page 1 raises EAbort out of
    // WriteReportPdf.
    EXPECT_THROW(WriteReportPdf(printed, pdf,
                                [&](int done, int total) {
                                    EXPECT_EQ(total, int(printed.pages.size()));
                                    heard.push_back(done);
                                    if (done == 1)
                                        Abort();
                                }),
                 EAbort);
    // No progress call follows the abort.
    EXPECT_EQ(heard, std::vector<int>{1});
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    // The old file is unchanged and no other file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.pdf"_s});

    heard.clear();
    // An uninterrupted write calls back once for each page.
    WriteReportPdf(printed, pdf, [&](int done, int) { heard.push_back(done); });
    EXPECT_EQ(int(heard.size()), int(printed.pages.size()));
}
