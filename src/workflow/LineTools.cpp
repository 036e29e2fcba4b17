#include "LineTools.h"

#include "BriefData.h"
#include "uDmPromLookup.h"

#include <QVariant>

#include <array>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The values an alternative line takes from the line it is made from, in the order they are
// given (the unit relation after the quantity, so that both conversions see their inputs).
const std::array<const char16_t *, 19> kAlternativeFields = {
    u"EIDOSREC_SN",     u"EIDOS_CODIKOS_PROM",    u"NOMISMA",              u"MONADA_METRHSHS",
    u"WEIGHT",          u"PROSFORASN",            u"ACCEPTED",             u"EIDOS_POSOTHTA",
    u"EIDOS_TECHICAL",  u"SUPPL_POSOTHTA",        u"SUPPL_MONADA_METRHSHS", u"RELATION_MONADA_PROM",
    u"DESCMM",          u"DESCEIDOSPROMOF",       u"FACTORY_1",            u"FACTORY_2",
    u"FACTORY_3",       u"COUNTRY_MADE",          u"CodeAa",
};

// A key in a filter text; a record without one gets a key that no record has, so that the
// filter shows nothing instead of failing to parse.
QString keyText(TField *field)
{
    return field->IsNull() ? u" -1 "_s : field->AsString();
}

// Sets a filter text and switches filtering on, building the view once. These filters follow every
// move in the offer grid over tables of tens of thousands of records: switching the filter off
// first, or on again after a new text already applied, would build the whole view for nothing.
void applyFilter(TovClient &dataSet, const QString &text)
{
    const bool wasFiltered = dataSet.Filtered();
    dataSet.SetFilter(text);
    if (!wasFiltered)
        dataSet.SetFiltered(true);
}

} // namespace

void InsertAlternativeLine(TDmBrief &brief)
{
    TovClient &lines = *brief.cdsProsforesD;
    std::array<QVariant, kAlternativeFields.size()> values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = lines.FieldByLiteral(kAlternativeFields[i])->AsVariant();

    lines.Insert();
    for (std::size_t i = 0; i < values.size(); ++i)
        lines.FieldByLiteral(kAlternativeFields[i])->SetAsVariant(values[i]);
    lines.Post();
}

bool ComponentsViewEnabled(TDmBrief &brief)
{
    TovClient &header = *brief.cdsProsforesM;
    return header.Active() && !header.IsEmpty() && header.FieldByLiteral(u"FORCE_EXART")->AsInteger() == 1;
}

void FilterComponents(TDmBrief &brief)
{
    TovClient &line = *brief.cdsProsforesD;
    TovClient &components = *brief.cdsProsfEidhExa;
    const QString filter = u"master_sn = "_s + keyText(line.FieldByLiteral(u"RECSN")) + u" and eidosrec_sn = "_s
        + keyText(line.FieldByLiteral(u"EIDOSREC_SN"));
    applyFilter(components, filter);
    // The spare parts follow the component that is now current, as when the user moves to it.
    brief.cdsProsfEidhExaAfterScroll(components);
}

void ShowComponentsView(TDmBrief &brief, const std::function<TComponentsView &()> &view)
{
    if (!ComponentsViewEnabled(brief))
        return;
    TComponentsView &dialog = view();
    std::exception_ptr failure;
    try {
        dialog.SetEditableParts();
        FilterComponents(brief);
    } catch (...) {
        failure = std::current_exception();
    }
    dialog.ShowView();
    if (failure)
        std::rethrow_exception(failure);
}

void FilterAgencyLines(TDmBrief &brief, TdmPromLookup &lookups)
{
    // A line without an item, or a tender without the table, leaves the breakdown as it was.
    try {
        TovClient &agencies = *lookups.cdsLkpPerHospDiagLines;
        applyFilter(agencies, u"EIDOSRECSN = "_s + brief.cdsProsforesD->FieldByLiteral(u"EIDOSREC_SN")->AsString());
    } catch (...) {
    }
}
