/*
 * Finds layout items by name across bands and nested sub-reports, and supplies the fonts and glyph
 * measurements the composer lays text out with. ReportFont builds a font sized in painting units.
 * TRptGlyphs caches each character's glyph index and advance from a QRawFont and converts widths
 * to layout units. ReportGlyphs keeps one TRptGlyphs per size and weight.
 */
#include "ReportLayout.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Declared ahead, because findInBand and findInBody call each other through sub-reports.
TRptItem *findInBand(TRptBand &band, const QString &name);

// Searches the title, then each group's header and footer in order, then the detail; the first
// item with the name wins.
TRptItem *findInBody(TRptBody &body, const QString &name)
{
    if (TRptItem *item = findInBand(body.title, name))
        return item;
    for (TRptGroup &group : body.groups) {
        if (TRptItem *item = findInBand(group.header, name))
            return item;
        if (TRptItem *item = findInBand(group.footer, name))
            return item;
    }
    return findInBand(body.detail, name);
}

TRptItem *findInBand(TRptBand &band, const QString &name)
{
    for (TRptItem &item : band.items) {
        if (item.name == name)
            return &item;
    }
    for (TRptSubReport &sub : band.subReports) {
        if (TRptItem *item = findInBody(*sub.body, name))
            return item;
    }
    return nullptr;
}

QString reportFamily()
{
    // Chosen once per run: Arial when installed, else Liberation Sans, and otherwise Arial for
    // Qt's font matching to substitute.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &name : {u"Arial"_s, u"Liberation Sans"_s}) {
            if (families.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return u"Arial"_s;
    }();
    return family;
}

} // namespace

// Searches the page header, the page footer, then the body, each depth-first into sub-reports;
// returns nullptr when no item has the name.
TRptItem *TRptReport::FindItem(const QString &itemName)
{
    if (TRptItem *item = findInBand(pageHeader, itemName))
        return item;
    if (TRptItem *item = findInBand(pageFooter, itemName))
        return item;
    return findInBody(body, itemName);
}

QFont ReportFont(double pointSize, bool bold)
{
    QFont font(reportFamily());
    // 1 pt = 25.4 / 72 mm; painting units are 0.01 mm.
    font.setPixelSize(static_cast<int>(std::lround(pointSize * 2540.0 / 72.0)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

TRptGlyphs::TRptGlyphs(const QFont &font) : m_raw(QRawFont::fromFont(font)) {}

const TRptGlyphs::Glyph &TRptGlyphs::glyph(QChar c)
{
    auto it = m_glyphs.constFind(c);
    if (it == m_glyphs.cend()) {
        const QList<quint32> index = m_raw.glyphIndexesForString(QString(c));
        Glyph g;
        // Each character is looked up once and cached; an empty index list gives glyph 0, and an
        // empty advance list gives an advance of 0.
        g.index = index.isEmpty() ? 0 : index.first();
        const QList<QPointF> advance = m_raw.advancesForGlyphIndexes(QList<quint32>{g.index});
        g.advance = advance.isEmpty() ? 0 : advance.first().x();
        it = m_glyphs.insert(c, g);
    }
    return *it;
}

int TRptGlyphs::width(const QString &text)
{
    double w = 0;
    for (QChar c : text)
        w += glyph(c).advance;
    // Advances are summed in painting units and rounded up once to layout units, so a width is
    // never less than its glyphs.
    return static_cast<int>(std::ceil(w / kPaintUnitsPerUnit));
}

int TRptGlyphs::lineHeight() const
{
    return static_cast<int>(std::ceil((m_raw.ascent() + m_raw.descent()) / kPaintUnitsPerUnit));
}

TRptGlyphs &ReportGlyphs(double pointSize, bool bold)
{
    static std::map<std::pair<long, bool>, std::unique_ptr<TRptGlyphs>> cache;
    // Keyed by size in hundredths of a point and by weight, so 10.001 pt and 10 pt share one
    // entry. Entries are never removed, so returned references stay valid.
    auto &slot = cache[{std::lround(pointSize * 100), bold}];
    if (!slot)
        slot = std::make_unique<TRptGlyphs>(ReportFont(pointSize, bold));
    return *slot;
}
