#include "ReportPainter.h"

#include "Errors.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

QPageLayout ReportPageLayout(const TRptDocument &doc)
{
    const double w = doc.paperWidth / 1000.0;
    const double h = doc.paperHeight / 1000.0;
    const bool landscape = w > h;
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void PaintReportPage(QPainter &painter, const TRptPage &page, double dotsPerInch)
{
    painter.save();
    // Painting units of 0.01 mm: fine enough that font sizes are not rounded to whole units.
    const double scale = dotsPerInch / 25.4 / 100.0;
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const double k = kPaintUnitsPerUnit;
    for (const TRptRule &r : page.rules)
        painter.fillRect(QRectF(r.left * k, r.top * k, r.length * k, std::max(r.weight * k, 1.0)), Qt::black);
    // One glyph run per font and page: the PDF writer's cost goes with the number of runs and glyphs.
    struct Run {
        TRptGlyphs *glyphs = nullptr;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::map<std::pair<long, bool>, Run> runs;
    for (const TRptText &t : page.texts) {
        if (t.text.isEmpty())
            continue;
        Run &run = runs[{std::lround(t.fontPt * 100), t.bold}];
        if (!run.glyphs)
            run.glyphs = &ReportGlyphs(t.fontPt, t.bold);
        // The composer has put each text where its glyphs start; it is drawn from its baseline.
        // Spaces only move the pen: they print nothing.
        qreal x = t.left * k;
        const qreal y = t.top * k + run.glyphs->ascent();
        for (QChar c : t.text) {
            const TRptGlyphs::Glyph &g = run.glyphs->glyph(c);
            if (c != u' ') {
                run.indexes.append(g.index);
                run.positions.append(QPointF(x, y));
            }
            x += g.advance;
        }
    }
    for (auto &[font, run] : runs) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(run.glyphs->rawFont());
        glyphRun.setGlyphIndexes(run.indexes);
        glyphRun.setPositions(run.positions);
        painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    painter.restore();
}

void PaintReportPages(QPagedPaintDevice &device, const TRptDocument &doc, int first, int last)
{
    std::vector<int> pages;
    last = std::min(last, static_cast<int>(doc.pages.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        pages.push_back(i);
    PaintReportPages(device, doc, pages);
}

void PaintReportPages(QPagedPaintDevice &device, const TRptDocument &doc, const std::vector<int> &pages, double scale,
                      const TPagesDrawn &drawn)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EDatabaseError(u"Η εκτύπωση δεν μπόρεσε να ξεκινήσει."_s);
    // A smaller scale draws the same page as if the device had fewer dots per inch.
    const double dpi = device.logicalDpiX() * scale;
    bool first = true;
    int done = 0;
    for (int i : pages) {
        if (i < 0 || i >= static_cast<int>(doc.pages.size()))
            continue;
        if (!first)
            device.newPage();
        first = false;
        PaintReportPage(painter, doc.pages[static_cast<std::size_t>(i)], dpi);
        if (drawn)
            drawn(++done, static_cast<int>(pages.size()));
    }
    painter.end();
}

QByteArray ReportXmpMetadata(const TRptDocument &doc)
{
    // The document information of the writer has no author: the title and the author go into the
    // XMP packet, where readers look first.
    const QString title = ReportTitle(doc).toHtmlEscaped();
    const QString author = doc.author.toHtmlEscaped();
    QString xmp = u"<?xpacket begin='\uFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                  "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                  "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                  "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
                  " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
                  "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"_s.arg(title);
    if (!author.isEmpty())
        xmp += u"<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n"_s.arg(author);
    xmp += u"<xmp:CreatorTool>Lyssor</xmp:CreatorTool>\n"
           "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>"_s;
    return xmp.toUtf8();
}

double FitScale(const TRptDocument &doc, const QSizeF &paperMm)
{
    const double width = doc.paperWidth / 1000.0;
    const double height = doc.paperHeight / 1000.0;
    // A paper within a hundredth of a millimetre of the report's is the report's paper.
    constexpr double kSame = 0.01;
    if (paperMm.width() + kSame >= width && paperMm.height() + kSame >= height)
        return 1.0;
    return std::min(paperMm.width() / width, paperMm.height() / height);
}

void WriteReportPdf(const TRptDocument &doc, const QString &fileName, const TPagesDrawn &drawn)
{
    QSaveFile file(fileName);
    const QString failed = u"Δεν ήταν δυνατή η εγγραφή του αρχείου «"_s + fileName + u"»."_s;
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(failed);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportPageLayout(doc));
        writer.setResolution(1200);
        writer.setTitle(ReportTitle(doc));
        writer.setCreator(u"Lyssor"_s);
        writer.setDocumentXmpMetadata(ReportXmpMetadata(doc));
        std::vector<int> pages(doc.pages.size());
        std::iota(pages.begin(), pages.end(), 0);
        PaintReportPages(writer, doc, pages, 1.0, drawn);
    }
    if (!file.commit())
        throw EFileError(failed);
}
