#pragma once

// Draws composed report pages on any paint device: the preview, a printer, a PDF file.

#include "ReportComposer.h"

#include <QPageLayout>
#include <QSizeF>

#include <functional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The page layout of a composed report: its paper, in the orientation it prints, no margins
// (the layouts keep their own).
QPageLayout ReportPageLayout(const TRptDocument &doc);

// Draws one page; the painter's origin is the paper's top-left corner and its unit one device
// pixel at the given resolution (dots per inch).
void PaintReportPage(QPainter &painter, const TRptPage &page, double dotsPerInch);

// Draws pages first..last (0-based, inclusive) on a paged device that is already set up with the
// report's page layout, one device page each.
void PaintReportPages(QPagedPaintDevice &device, const TRptDocument &doc, int first, int last);

// The PDF's XMP metadata: the report's title and author.
QByteArray ReportXmpMetadata(const TRptDocument &doc);

// Draws the given pages (0-based, each where it stands in the list) on a paged device, one device
// page each; with a scale below 1 every page is drawn that much smaller, from the paper's corner.
// drawn hears of each page drawn (done of total); an exception from it stops the drawing.
using TPagesDrawn = std::function<void(int done, int total)>;
void PaintReportPages(QPagedPaintDevice &device, const TRptDocument &doc, const std::vector<int> &pages,
                      double scale = 1.0, const TPagesDrawn &drawn = {});

// How much the report's pages must shrink to fit on a paper of the given size (as it lies, in
// millimetres): 1 when the paper is as large as the report's own or larger.
double FitScale(const TRptDocument &doc, const QSizeF &paperMm);

// Writes the whole report as a PDF file with real text; the file is written whole or not at all.
// Its title and author are the report's (ReportTitle, TRptDocument::author).
// A drawing stopped by drawn leaves no file, and a file that was there as it was.
void WriteReportPdf(const TRptDocument &doc, const QString &fileName, const TPagesDrawn &drawn = {});
