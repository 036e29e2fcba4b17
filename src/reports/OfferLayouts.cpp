/*
 * Builds four offer print layouts as TRptReport trees: one for A4 and three for the 11 x 9.5-inch
 * paper. Small factories (label, text, autoText, memo, line) make report items from positions
 * written as plain numbers and wrapped in Mm. build assembles paper, page header, page footer, the
 * tender-item group and the line detail, and adds the component and spare-part sub-reports only
 * for Exa and Exaaz. On A4 the lines sit as a sub-report under one detail per offer header; on the
 * other layouts they form the report body itself. Each public Make function only picks a Layout,
 * the report and title names, and the item names of the price and VAT texts.
 */
#include "OfferLayouts.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Kind = TRptItem::Kind;
using Wrap = TRptItem::Wrap;

// Text heights as the layouts were drawn, by font size.
int textHeight(double pt)
{
    // Three steps: 11 pt and up, 10 pt up to under 11, and anything smaller. For example, 9.5 pt
    // gets the smallest height, Mm(3.704).
    return pt >= 11 ? Mm(4.763) : pt >= 10 ? Mm(4.233) : Mm(3.704);
}

const int kRuleWeight = Mm(0.265);   // three quarters of a point

// A label sizes itself to its caption through autoSize, so no width is set; its height follows the
// font size through textHeight.
TRptItem label(const QString &name, const QString &caption, double left, double top, double pt, bool bold = false)
{
    TRptItem item;
    item.kind = Kind::Label;
    item.name = name;
    item.caption = caption;
    item.left = Mm(left);
    item.top = Mm(top);
    item.height = textHeight(pt);
    item.fontPt = pt;
    item.bold = bold;
    item.autoSize = true;
    return item;
}

// A fixed-width data-bound text. pipeline and field name the data and its column, and the text is
// left-aligned unless align says otherwise.
TRptItem text(const QString &name, const QString &pipeline, const QString &field, double left, double top,
              double width, double pt, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
{
    TRptItem item;
    item.kind = Kind::DBText;
    item.name = name;
    item.pipeline = pipeline;
    item.field = field;
    item.left = Mm(left);
    item.top = Mm(top);
    item.width = Mm(width);
    item.height = textHeight(pt);
    item.fontPt = pt;
    item.bold = bold;
    item.align = align;
    return item;
}

// A data-bound text as wide as its content.
TRptItem autoText(const QString &name, const QString &pipeline, const QString &field, double left, double top,
                  double pt, bool bold = false)
{
    // Width 0 is passed through, and autoSize leaves the width to the content.
    TRptItem item = text(name, pipeline, field, left, top, 0, pt, bold);
    item.autoSize = true;
    return item;
}

TRptItem memo(const QString &name, const QString &pipeline, const QString &field, double left, double top,
              double width, double pt, Wrap wrap, bool bold = false)
{
    // Starts as a DBText, so position, font and height come from text, then becomes a memo with
    // the chosen wrapping. Its height is still that of one text line.
    TRptItem item = text(name, pipeline, field, left, top, width, pt, bold);
    item.kind = Kind::DBMemo;
    item.wrap = wrap;
    return item;
}

// A horizontal rule whose top edge is at top.
TRptItem line(const QString &name, double left, double top, double length)
{
    TRptItem item;
    item.kind = Kind::Line;
    item.name = name;
    item.left = Mm(left);
    item.top = Mm(top);
    item.width = Mm(length);
    // The height is the rule weight, so a line placed at top covers top to top + 0.265. Callers
    // subtract 0.265 when they want the lower edge at a given position.
    item.height = kRuleWeight;
    return item;
}

// A4 is the only layout on A4 paper; Laz, Exa and Exaaz share the 11 x 9.5-inch paper.
enum class Layout { A4, Laz, Exa, Exaaz };

bool onA4(Layout layout) { return layout == Layout::A4; }

TRptReport paper(Layout layout, const QString &name)
{
    TRptReport report;
    report.name = name;
    // Width 297 and height 210 make the A4 sheet landscape.
    if (onA4(layout)) {
        report.paperWidth = Mm(297);
        report.paperHeight = Mm(210);
    } else {
        report.paperWidth = Mm(279.401);
        report.paperHeight = Mm(241.3);
    }
    report.noDataText = u"Καμία γραμμή της προσφοράς δεν έχει τιμή· δεν υπάρχει τίποτα για εκτύπωση."_s;
    return report;
}

TRptBand pageHeader(Layout layout, const QString &titleName, const QString &title)
{
    const bool a4 = onA4(layout);
    // The title's left edge is chosen per layout, while the other header positions depend only on
    // the paper.
    const double titleLeft = layout == Layout::A4 ? 88.371 : layout == Layout::Laz ? 84.931
                           : layout == Layout::Exa ? 89.694 : 96.838;
    // The page label ends at pageEnd, right-aligned in its 17.198 width; on A4 it starts at
    // 238.655 - 17.198 = 221.457. The page number starts 1.058 past pageEnd.
    const double pageEnd = a4 ? 238.655 : 205.846;
    const double pageLabelWidth = 17.198;

    TRptBand band;
    band.name = u"ppHeaderBand"_s;
    band.height = Mm(19.844);
    band.items.push_back(label(titleName, title, titleLeft, 4.763, 11, true));
    band.items.push_back(label(u"lblOffer"_s, u"ΠΡΟΣΦΟΡΑ  "_s, a4 ? 118.534 : 118.004, 4.763, 11, true));
    TRptItem page = label(u"lblPage"_s, u"ΣΕΛΙΔΑ :"_s, pageEnd - pageLabelWidth, 4.763, 10);
    page.width = Mm(pageLabelWidth);
    page.align = Qt::AlignRight;
    band.items.push_back(page);
    // The number is a PageNo item with a fixed 12.7 width. autoSize is switched off again because
    // label() turns it on, and the item sits at 6.615, lower than the 4.763 of the labels beside
    // it.
    TRptItem number = label(u"ppSystemVariable1"_s, {}, pageEnd + 1.058, 6.615, 10);
    number.kind = Kind::PageNo;
    number.width = Mm(12.7);
    number.autoSize = false;
    band.items.push_back(number);
    band.items.push_back(label(u"lblDiag"_s, u"ΔΙΑΓΩΝΙΣΜΟΣ :"_s, 0.794, 10.319, 10));
    band.items.push_back(autoText(u"txtDiagName"_s, rptpipe::ProsfM, u"lkpDiagName"_s, 44.979, 10.319, 10, true));
    // The line's lower edge is at 15.346 mm.
    band.items.push_back(line(u"lineHeader"_s, 1.323, 15.346 - 0.265, a4 ? 273.58 : 255.323));
    band.items.push_back(label(u"lblSupplier"_s, u"ΠΡΟΣΦΟΡΑ ΠΡΟΜΗΘΕΥΤΗ :"_s, 0.794, 15.61, 9));
    band.items.push_back(text(u"txtSupplierName"_s, rptpipe::Suppl, u"SUPPLIER_NAME"_s, 44.979, 15.61, 64.558, 9));
    return band;
}

TRptBand pageFooter(Layout layout)
{
    TRptBand band;
    band.name = u"ppFooterBand"_s;
    // The footer has no items; only its height differs by paper.
    band.height = onA4(layout) ? Mm(3.175) : Mm(2.91);
    return band;
}

// The tender-item group: a new group for each tender item code, kept on one page where it fits.
TRptGroup itemGroup(Layout layout)
{
    const bool a4 = onA4(layout);
    const double ruleLength = a4 ? 273.58 : 255.323;
    const QString &D = rptpipe::ProsfD;
    TRptGroup group;
    // Each change of EIDOS_CODIKOS_PROM while the ProsfD pipeline advances starts a new header.
    group.breakField = u"EIDOS_CODIKOS_PROM"_s;
    group.keepTogether = true;

    TRptBand &h = group.header;
    h.name = u"ppGroupHeaderBand1"_s;
    h.height = Mm(15.346);
    // The two rules at 0.265 and 14.817 frame the header; the lower one ends at 14.817 + 0.265 =
    // 15.082, inside the 15.346 band.
    h.items.push_back(line(u"lineGroupTop"_s, 1.323, 0.265, ruleLength));
    h.items.push_back(label(u"lblCodeaa"_s, u"A/A  Γ.Π:"_s, 1.058, 1.323, 10));
    h.items.push_back(text(u"txtCodeaa"_s, D, u"codeaa"_s, 16.933, 1.323, 31.75, 10, true));
    h.items.push_back(label(u"lblItemCode"_s, u"Κωδ. Γ.Π :"_s, 49.477, 1.323, 10));
    h.items.push_back(text(u"txtItemCode"_s, D, u"EIDOS_CODIKOS_PROM"_s, 69.85, 1.323, 49.213, 10, true));
    h.items.push_back(label(u"lblUnit"_s, u"Moν.Μέτρησης  :"_s, 133.615, 1.323, 10));
    h.items.push_back(text(u"txtUnit"_s, D, u"DESCMM"_s, 164.307, 1.323, 29.369, 10, true));
    // Only Exa adds this Count item after the unit. It is given an empty field name.
    if (layout == Layout::Exa) {
        TRptItem count = text(u"ppDBCalc1"_s, D, {}, 199.496, 1.323, 17.198, 10);
        count.kind = Kind::Count;
        h.items.push_back(count);
    }
    h.items.push_back(label(u"lblItemDesc"_s, u"Περιγραφή Είδους Γ.Π"_s, 0.794, 6.35, 10));
    // The tender's description breaks between words on every paper; only the supplier's own
    // technical text may break at any character on the 11 x 9.5-inch paper.
    h.items.push_back(memo(u"txtItemDesc"_s, D, u"DESCEIDOSPROMOF"_s, 40.217, 6.35, a4 ? 232.305 : 213.255, 9,
                           Wrap::Words, true));
    const double headTop = 10.848;
    // A4 gives the price heading its own label, lblColumns2; the other papers keep it inside
    // lblColumns1 and have no lblColumns2.
    if (a4) {
        h.items.push_back(label(u"lblColumns1"_s,
            u"[ A/A Προμ. | Κωδ.Είδους Προμ. |         Περιγραφή Είδους Προμηθευτή                       |   Ποσότητα    |      Μον.μετρ.      |"_s,
            0, headTop, 9));
        h.items.push_back(label(u"lblColumns2"_s, u"     Τιμή      |"_s, 162.19, headTop, 9));
        h.items.push_back(label(u"lblColumns3"_s, u"      Φ.Π.Α.     |"_s, 179.652, headTop, 9));
        h.items.push_back(label(u"lblColumns4"_s, u"  Κρατήσεις  |"_s, 198.967, headTop, 9));
        h.items.push_back(label(u"lblColumns5"_s, u"                  Οίκος 1                         ]"_s, 217.753, headTop, 9));
    } else {
        // Exaaz sets each heading about 1.323 left of Laz and Exa; for example, lblColumns3 is at
        // 171.98 instead of 173.302.
        const bool az = layout == Layout::Exaaz;
        h.items.push_back(label(u"lblColumns1"_s,
            u"[ A/A Προμ. | Κωδ.Είδους Προμ. |     Περιγραφή Είδους Προμηθευτή                     |   Ποσότητα    |      Μον.μετρ.     |     Τιμή     | "_s,
            az ? 0.265 : 1.588, headTop, 9));
        h.items.push_back(label(u"lblColumns3"_s, u"    Φ.Π.Α.    |"_s, az ? 171.98 : 173.302, headTop, 9));
        h.items.push_back(label(u"lblColumns4"_s, u"  Κρατήσεις  |"_s, az ? 189.442 : 190.765, headTop, 9));
        h.items.push_back(label(u"lblColumns5"_s, u"                    Οίκος 1                         ]"_s,
                                az ? 207.963 : 209.286, headTop, 9));
    }
    h.items.push_back(line(u"lineColumns"_s, 1.323, 14.817, ruleLength));

    TRptBand &f = group.footer;
    f.name = u"ppGroupFooterBand1"_s;
    // The footer holds only the closing rule of the group.
    f.height = Mm(1.323);
    f.items.push_back(line(u"lineGroupBottom"_s, 1.323, 0.265, ruleLength));
    return group;
}

// The spare parts of the current component: a heading once, then one band each.
std::shared_ptr<TRptBody> sparePartsBody(const QString &priceName)
{
    const QString &A = rptpipe::Antal;
    auto body = std::make_shared<TRptBody>();
    body->pipeline = A;

    TRptBand &t = body->title;
    t.name = u"ppTitleBandAntal"_s;
    t.height = Mm(9.79);
    t.items.push_back(label(u"lblSpareCode"_s, u"Κωδικός Είδους"_s, 0, 0.265, 10));
    t.items.push_back(label(u"lblSpareName"_s, u"Ονομασία"_s, 55.298, 0.265, 10));
    t.items.push_back(label(u"lblSpareUnit"_s, u"Μονάδα Μέτρησης"_s, 97.102, 0.265, 10));
    t.items.push_back(label(u"lblSpareQty"_s, u"Ποσότητα"_s, 153.459, 0.265, 10));
    t.items.push_back(label(u"lblSparePrice"_s, u"Τιμή Μονάδος"_s, 191.559, 0.265, 10));
    t.items.push_back(label(u"lblSpareSpecs"_s, u"Τεχνικές Προδιαγραφές Προμηθευτή"_s, 0, 4.763, 10));

    TRptBand &d = body->detail;
    d.name = u"ppDetailBandAntal"_s;
    d.height = Mm(8.731);
    d.items.push_back(autoText(u"txtSpareCode"_s, A, u"EIDOS_CODIKOS_SUPPLIER"_s, 0.265, 0.265, 9));
    d.items.push_back(autoText(u"txtSpareName"_s, A, u"DESCEIDOSSUPPL"_s, 55.563, 0.265, 9));
    d.items.push_back(autoText(u"txtSpareUnit"_s, A, u"SUPPL_MONADA_METRHSHS"_s, 98.161, 0.265, 9));
    d.items.push_back(autoText(u"txtSpareQty"_s, A, u"SUPPL_POSOTHTA"_s, 154.517, 0.265, 9));
    // The price text takes its name from the caller, so each layout keeps its own item name for
    // it.
    d.items.push_back(autoText(priceName, A, u"EIDOS_PRICE_PROM"_s, 193.411, 0.265, 9));
    // The specifications memo starts at 4.233 under the code row, and the separator at 8.202 lies
    // inside the 8.731 band.
    d.items.push_back(memo(u"txtSpareSpecs"_s, A, u"PROM_TEXNIKH"_s, 0.265, 4.233, 230.453, 9, Wrap::Words));
    d.items.push_back(line(u"lineSpare"_s, 0, 8.202, 261.144));
    return body;
}

// Every component of the offer, grouped by its offer line; a component prints only under the
// lines of its own tender item.
std::shared_ptr<TRptBody> componentsBody(const QString &sparePriceName)
{
    const QString &X = rptpipe::Exart;
    auto body = std::make_shared<TRptBody>();
    body->pipeline = X;
    TRptGroup group;
    // Components are grouped by MASTER_SN, and each group is kept on one page where it fits.
    group.breakField = u"MASTER_SN"_s;
    group.keepTogether = true;
    body->groups.push_back(std::move(group));

    TRptBand &d = body->detail;
    d.name = u"ppDetailBandExart"_s;
    d.height = Mm(5.821);
    // The detail prints only when the Exart EIDOSREC_SN equals the EIDOSREC_SN of the current
    // ProsfD line.
    d.printWhenEqual = {X, u"EIDOSREC_SN"_s, rptpipe::ProsfD, u"EIDOSREC_SN"_s};
    d.items.push_back(label(u"lblComponent"_s, u"ΠΕΡΙΓΡΑΦΗ ΕΞΑΡΤΗΜΑΤΟΣ:"_s, 0, 0.529, 10));
    d.items.push_back(autoText(u"txtComponent"_s, X, u"EIDOS_DESC"_s, 50.271, 0.529, 10));
    d.items.push_back(line(u"lineComponent"_s, 0, 5.027, 261.144));
    // Each component detail nests the spare-parts body and passes down the caller's item name for
    // the spare-part price.
    d.subReports.push_back({sparePartsBody(sparePriceName)});
    return body;
}

// The item names of the two first-row columns whose names change by layout.
struct DetailNames {
    QString price, vat;
};

TRptBand lineDetail(Layout layout, const DetailNames &names)
{
    const bool a4 = onA4(layout);
    const QString &D = rptpipe::ProsfD;
    TRptBand d;
    d.name = u"ppDetailBand"_s;

    // Left edge and width (A4, then 11 x 9.5 in) of each column of the first row.
    struct Column {
        const char16_t *name;
        const char16_t *field;
        Qt::Alignment align;
        double a4Left, a4Width, left, width;
    };
    // Columns with a null name are price and VAT; they are named from DetailNames by their field.
    const Column columns[] = {
        {u"txtSupplCodeaa", u"supplcodeaa", Qt::AlignLeft, 0, 12.965, 3.44, 12.965},
        {u"txtSupplCode", u"EIDOS_CODIKOS_SUPPLIER", Qt::AlignLeft, 16.933, 26.723, 20.373, 26.723},
        {u"txtSupplDesc", u"DESCEIDOSSUPPL", Qt::AlignLeft, 44.186, 70.908, 41.804, 61.119},
        {u"txtQuantity", u"SUPPL_POSOT_SAMEMM", Qt::AlignRight, 112.448, 15.61, 109.009, 16.933},
        {u"txtSupplUnit", u"SUPPL_MONADA_METRHSHS", Qt::AlignLeft, 135.996, 21.431, 134.938, 22.225},
        {nullptr, u"EIDOS_PRICE", Qt::AlignRight, 152.929, 18.256, 147.902, 21.431},
        {nullptr, u"EIDOS_HAS_FPA", Qt::AlignHCenter, 178.594, 17.198, 173.038, 17.198},
        {u"txtKrathseis", u"EIDOS_KRATHSEIS", Qt::AlignHCenter, 198.173, 17.198, 193.146, 14.023},
        {u"txtFactory", u"FACTORY_1", Qt::AlignLeft, 216.694, 47.361, 210.609, 44.979},
    };
    const double top1 = a4 ? 2.646 : 1.852;
    for (const Column &c : columns) {
        const QString field = QString::fromUtf16(c.field);
        // A null name takes names.price for EIDOS_PRICE and names.vat for any other field, which
        // here is only EIDOS_HAS_FPA.
        const QString name = c.name ? QString::fromUtf16(c.name)
                                    : field == u"EIDOS_PRICE"_s ? names.price : names.vat;
        // For example, txtSupplDesc is at left 44.186 with width 70.908 on A4, and at 41.804 with
        // width 61.119 on the other paper.
        d.items.push_back(text(name, D, field, a4 ? c.a4Left : c.left, top1, a4 ? c.a4Width : c.width, 9, false,
                               c.align));
    }

    // Exa has no second row of labels and codes; A4, Laz and Exaaz put it at 8.202, 7.408 and
    // 7.144.
    if (layout != Layout::Exa) {
        const double top2 = layout == Layout::A4 ? 8.202 : layout == Layout::Laz ? 7.408 : 7.144;
        const double a4x[] = {0.265, 15.875, 57.679, 97.896, 157.163, 191.823};
        const double inx[] = {3.704, 19.315, 61.119, 101.336, 160.602, 195.263};
        const double *x = a4 ? a4x : inx;
        d.items.push_back(label(u"lblEkapty"_s, u"ΕΚΑΠΤΥ:"_s, x[0], top2, 10));
        // Each text fills the gap up to the next label, less 1.058; on A4, txtEkapty is 57.679 -
        // 15.875 - 1.058 = 40.746 wide.
        d.items.push_back(text(u"txtEkapty"_s, D, u"EKAPTY_CODE"_s, x[1], top2, x[2] - x[1] - 1.058, 10, true));
        d.items.push_back(label(u"lblObservCode"_s, u"Κωδικός Παρατηρητηρίου:"_s, x[2], top2, 10));
        d.items.push_back(text(u"txtObservCode"_s, D, u"SUPPL_OBSERV_CODE"_s, x[3], top2,
                               x[4] - x[3] - 1.058, 10, true));
        d.items.push_back(label(u"lblObservPrice"_s, u"Τιμή Παρατηρητηρίου:"_s, x[4], top2, 10));
        // The last value has no following label to stop at, so it sizes itself.
        d.items.push_back(autoText(u"txtObservPrice"_s, D, u"SUPPL_OBESRV_PRICE"_s, x[5], top2, 10, true));
    }

    // The defaults (left 0, top 15.346, width 236.538) fit no layout unchanged; each case
    // overrides only the values that differ, and A4 changes just the width.
    double memoLeft = 0, memoTop = 15.346, memoWidth = 236.538;
    switch (layout) {
    case Layout::A4: memoWidth = 261.938; break;
    case Layout::Laz: memoLeft = 3.44; memoTop = 14.023; break;
    case Layout::Exa: memoLeft = 12.435; memoTop = 7.408; break;
    case Layout::Exaaz: memoLeft = 10.054; memoTop = 14.552; break;
    }
    d.items.push_back(memo(u"txtTechnical"_s, D, u"PROM_TEXNIKH"_s, memoLeft, memoTop, memoWidth, 10,
                           a4 ? Wrap::Words : Wrap::Chars));
    // The band height is the memo's top plus one 10 pt text line plus 0.529; for Exa that is
    // Mm(7.408) + Mm(4.233) + Mm(0.529).
    d.height = Mm(memoTop) + textHeight(10) + Mm(0.529);
    return d;
}

TRptReport build(Layout layout, const QString &name, const QString &titleName, const QString &title,
                 const DetailNames &names, const QString &sparePriceName = {})
{
    TRptReport report = paper(layout, name);
    report.pageHeader = pageHeader(layout, titleName, title);
    report.pageFooter = pageFooter(layout);

    // The lines' own body: the tender-item group and one detail per line.
    auto lines = std::make_shared<TRptBody>();
    lines->pipeline = rptpipe::ProsfD;
    lines->groups.push_back(itemGroup(layout));
    lines->detail = lineDetail(layout, names);
    // Only Exa and Exaaz print the components, and with them the spare parts, under each line.
    if (layout == Layout::Exa || layout == Layout::Exaaz)
        lines->detail.subReports.push_back({componentsBody(sparePriceName)});

    if (layout == Layout::A4) {
        // One detail per offer header, holding the lines as a sub-report.
        report.body.pipeline = rptpipe::ProsfM;
        report.body.detail.name = u"ppDetailBandM"_s;
        // The lines body is shared through a shared_ptr and hangs under the single ProsfM detail.
        report.body.detail.subReports.push_back({lines});
    } else {
        // On the 11 x 9.5 layouts the lines body replaces the report body, so ProsfD drives the
        // report and there is no per-header detail.
        report.body = std::move(*lines);
    }
    return report;
}

} // namespace

TRptReport MakeProsfSupplA4()
{
    // The braced pair is a DetailNames: the price item name first, then the VAT item name. No
    // spare-price name is passed, and the A4 layout never uses one.
    return build(Layout::A4, u"ppRprosfsuppl"_s, u"ppLabel9"_s, u"ΟΙΚΟΝΟΜΙΚΗ"_s, {u"ppDBText8"_s, u"ppDBText2"_s});
}

TRptReport MakeProsfSuppl11x9()
{
    return build(Layout::Laz, u"ppRprosfsuppllaz"_s, u"ppLabel14"_s, u"ΟΙΚΟΝΟΜΙΚΗ"_s,
                 {u"ppDBText17"_s, u"ppDBText20"_s});
}

TRptReport MakeProsfSupplExa()
{
    return build(Layout::Exa, u"ppProsfSupplExa"_s, u"lblTitleExa"_s, u"ΟΙΚΟΝΟΜΙΚΗ"_s,
                 {u"txtPriceExa"_s, u"txtVatExa"_s}, u"txtSparePriceExa"_s);
}

TRptReport MakeProsfSupplExaaz()
{
    // Exaaz is the only layout with this title; the other three share the same title text.
    return build(Layout::Exaaz, u"ppProsfSupplExaaz"_s, u"lblTitleExaaz"_s, u"ΤΕΧΝΙΚΗ"_s,
                 {u"ppDBText45"_s, u"ppDBText48"_s}, u"ppDBText68"_s);
}
