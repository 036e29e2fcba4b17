#include "ReportPainter.h"

#include "Errors.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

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
    double fontPt = -1;
    bool bold = false;
    for (const TRptText &t : page.texts) {
        if (t.text.isEmpty())
            continue;
        if (t.fontPt != fontPt || t.bold != bold) {
            fontPt = t.fontPt;
            bold = t.bold;
            painter.setFont(ReportFont(fontPt, bold));
        }
        const int flags = int(t.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        painter.drawText(QRectF(t.left * k, t.top * k, t.width * k, t.height * k), flags, t.text);
    }
    painter.restore();
}

void PaintReportPages(QPagedPaintDevice &device, const TRptDocument &doc, int first, int last)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EDatabaseError(u"Η εκτύπωση δεν μπόρεσε να ξεκινήσει."_s);
    const double dpi = device.logicalDpiX();
    last = std::min(last, static_cast<int>(doc.pages.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i) {
        if (i > std::max(first, 0))
            device.newPage();
        PaintReportPage(painter, doc.pages[static_cast<std::size_t>(i)], dpi);
    }
    painter.end();
}

void WriteReportPdf(const TRptDocument &doc, const QString &fileName)
{
    QSaveFile file(fileName);
    const QString failed = u"Δεν ήταν δυνατή η εγγραφή του αρχείου «"_s + fileName + u"»."_s;
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(failed);
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(ReportPageLayout(doc));
        writer.setResolution(1200);
        writer.setTitle(doc.name);
        writer.setCreator(u"Lyssor"_s);
        PaintReportPages(writer, doc, 0, static_cast<int>(doc.pages.size()) - 1);
    }
    if (!file.commit())
        throw EFileError(failed);
}
