#include "reportp.h"

#include "BriefData.h"
#include "Errors.h"
#include "ReportPipelines.h"

#include <optional>

using namespace Qt::StringLiterals;

TDtmreport *Dtmreport = nullptr;

namespace {

const QString kPrintOrder = u"codeaa;supplcodeaa;EIDOS_CODIKOS_PROM"_s;
const QString kPricedLines = u"(eidos_price>0) and (eidos_price is not null)"_s;

// Changes made for a print that must be undone however the print ends. The normal path calls
// restore() and lets its errors through; after an error the destructor restores as far as it can,
// as the first error is the one that reaches the user.
class TPrintRestore {
public:
    TPrintRestore() = default;
    TPrintRestore(const TPrintRestore &) = delete;
    TPrintRestore &operator=(const TPrintRestore &) = delete;
    virtual ~TPrintRestore() = default;

    void restore()
    {
        if (m_done)
            return;
        m_done = true;
        undo();
    }

protected:
    void restoreQuietly() noexcept
    {
        try {
            restore();
        } catch (...) {   // an earlier error is already on its way to the error box
        }
    }
    virtual void undo() = 0;

private:
    bool m_done = false;
};

// The offer lines after a print: no filter in force (its text stays), the sort they had before,
// and the line that was current before.
class TLinesRestore final : public TPrintRestore {
public:
    TLinesRestore(TovClient &lines, const QString &savedOrder) : m_lines(lines), m_savedOrder(savedOrder)
    {
        if (!m_lines.IsEmpty())
            m_current = m_lines.FieldByName(u"RECSN"_s)->AsVariant();
    }
    ~TLinesRestore() override { restoreQuietly(); }

protected:
    void undo() override
    {
        m_lines.SetFiltered(false);
        m_lines.SetIndexFieldNames(m_savedOrder);
        if (!m_current.isNull())
            m_lines.Locate(u"RECSN"_s, m_current);
    }

private:
    TovClient &m_lines;
    const QString &m_savedOrder;
    QVariant m_current;
};

// The components and spare parts after a print with components: their filters on again, with
// whatever text they hold, and both on their first record.
class TComponentsRestore final : public TPrintRestore {
public:
    TComponentsRestore(TovClient &components, TovClient &spareParts) : m_components(components), m_spareParts(spareParts) {}
    ~TComponentsRestore() override { restoreQuietly(); }

protected:
    void undo() override
    {
        m_components.SetFiltered(true);
        m_spareParts.SetFiltered(true);
        m_components.First();
        m_spareParts.First();
    }

private:
    TovClient &m_components;
    TovClient &m_spareParts;
};

// Controls bound to the lines stay still while the report walks them.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TovClient &dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~TControlsDisabled() { m_dataSet.EnableControls(); }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TovClient &m_dataSet;
};

void setVisible(TRptReport &report, std::initializer_list<const char16_t *> names, bool visible)
{
    for (const char16_t *name : names) {
        TRptItem *item = report.FindItem(QString::fromUtf16(name));
        Q_ASSERT(item);
        item->visible = visible;
    }
}

void setCaption(TRptReport &report, const QString &name, const QString &caption)
{
    TRptItem *item = report.FindItem(name);
    Q_ASSERT(item);
    item->caption = caption;
}

// The current text of a field, empty when the dataset is closed, empty or has no such field.
QString currentText(TovClient &dataSet, const QString &field)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return {};
    const TField *f = dataSet.FindField(field);
    return f ? f->AsString().simplified() : QString();
}

QString offerAuthor(TDmBrief &brief)
{
    const QString supplier = currentText(*brief.cdsSupplier, u"SUPPLIER_NAME"_s);
    return supplier.isEmpty() ? u"Πρόγραμμα προσφοράς προμηθευτή"_s : supplier;
}

} // namespace

TDtmreport::TDtmreport(TDmBrief *brief)
    : ppRprosfsuppl(MakeProsfSupplA4()),
      ppRprosfsuppllaz(MakeProsfSuppl11x9()),
      ppProsfSupplExa(MakeProsfSupplExa()),
      ppProsfSupplExaaz(MakeProsfSupplExaaz()),
      m_brief(brief)
{
}

TDmBrief &TDtmreport::brief() const
{
    TDmBrief *brief = m_brief ? m_brief : DmBrief;
    if (!brief)
        throw EDatabaseError(u"Η εκτύπωση δεν έχει δεδομένα προσφοράς."_s);
    return *brief;
}

void TDtmreport::PrintOikonomikiA4()
{
    setCaption(ppRprosfsuppl, u"ppLabel9"_s, u"ΟΙΚΟΝΟΜΙΚΗ"_s);
    setVisible(ppRprosfsuppl, {u"ppDBText8", u"ppDBText2"}, true);
    printReport(ppRprosfsuppl, false, u"Οικονομική προσφορά Α4"_s);
}

void TDtmreport::PrintOikonomiki11x9()
{
    setCaption(ppRprosfsuppllaz, u"ppLabel14"_s, u"ΟΙΚΟΝΟΜΙΚΗ"_s);
    setVisible(ppRprosfsuppllaz, {u"ppDBText17", u"ppDBText20"}, true);
    printReport(ppRprosfsuppllaz, false, u"Οικονομική προσφορά 11x9"_s);
}

void TDtmreport::PrintTexnikiA4()
{
    // Latin capitals: the word prints like the Greek one.
    setCaption(ppRprosfsuppl, u"ppLabel9"_s, u"TEXNIKH"_s);
    setVisible(ppRprosfsuppl, {u"ppDBText8", u"ppDBText2"}, false);
    printReport(ppRprosfsuppl, false, u"Τεχνική προσφορά Α4"_s);
}

void TDtmreport::PrintTexniki11x9()
{
    setCaption(ppRprosfsuppllaz, u"ppLabel14"_s, u"TEXNIKH"_s);
    setVisible(ppRprosfsuppllaz, {u"ppDBText17", u"ppDBText20"}, false);
    printReport(ppRprosfsuppllaz, false, u"Τεχνική προσφορά 11x9"_s);
}

void TDtmreport::PrintOikonomikiExart()
{
    printReport(ppProsfSupplExa, true, u"Οικονομική προσφορά με εξαρτήματα"_s);
}

void TDtmreport::PrintTexnikiExart()
{
    setVisible(ppProsfSupplExaaz, {u"ppDBText45", u"ppDBText48", u"ppDBText68"}, false);
    printReport(ppProsfSupplExaaz, true, u"Τεχνική προσφορά με εξαρτήματα"_s);
}

QStringList TDtmreport::RoutineNames()
{
    return {u"economic-a4"_s, u"economic-11x9"_s, u"technical-a4"_s, u"technical-11x9"_s,
            u"economic-components"_s, u"technical-components"_s};
}

bool TDtmreport::PrintByName(const QString &name)
{
    using Routine = void (TDtmreport::*)();
    static const Routine routines[] = {&TDtmreport::PrintOikonomikiA4,    &TDtmreport::PrintOikonomiki11x9,
                                       &TDtmreport::PrintTexnikiA4,       &TDtmreport::PrintTexniki11x9,
                                       &TDtmreport::PrintOikonomikiExart, &TDtmreport::PrintTexnikiExart};
    const qsizetype index = RoutineNames().indexOf(name);
    if (index < 0)
        return false;
    (this->*routines[index])();
    return true;
}

QString OfferReportTitle(const QString &kind, const QString &tenderTitle)
{
    // One line of plain text: it names a print job and a file.
    QString title = tenderTitle.simplified();
    title.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return title.isEmpty() ? kind : kind + u" - "_s + title;
}

namespace {

// The offer lines' pipeline, telling each move on to whoever follows the progress.
class TCountedPipeline : public TDataSetPipeline {
public:
    TCountedPipeline(TovClient &dataSet, qint64 total, const std::function<void(qint64, qint64)> &progress)
        : TDataSetPipeline(dataSet), m_total(total), m_progress(progress)
    {
    }
    bool First() override
    {
        m_done = 0;
        if (m_progress)
            m_progress(0, m_total);
        return TDataSetPipeline::First();
    }
    bool Next() override
    {
        if (m_progress)
            m_progress(++m_done, m_total);
        return TDataSetPipeline::Next();
    }

private:
    qint64 m_total;
    qint64 m_done = 0;
    const std::function<void(qint64, qint64)> &m_progress;
};

} // namespace

void TDtmreport::printReport(TRptReport &report, bool withComponents, const QString &kind)
{
    TDmBrief &b = brief();
    TovClient &lines = *b.cdsProsforesD;
    if (!lines.Active())
        throw EDatabaseError(u"Δεν υπάρχει προσφορά για εκτύπωση. Διαβάστε πρώτα μια προκήρυξη ή μια αποθηκευμένη προσφορά."_s);

    SavedIndexFieldNames = lines.IndexFieldNames();
    TLinesRestore linesBack(lines, SavedIndexFieldNames);
    lines.SetIndexFieldNames(kPrintOrder);
    lines.SetFiltered(false);
    lines.SetFilter(kPricedLines);
    lines.SetFiltered(true);

    TovClient &components = *b.cdsProsfEidhExa;
    TovClient &spareParts = *b.cdsProsfEidhAntal;
    std::optional<TComponentsRestore> componentsBack;
    if (withComponents && components.Active() && spareParts.Active()) {
        componentsBack.emplace(components, spareParts);
        components.SetFiltered(false);
        spareParts.SetFiltered(false);
        components.First();
        spareParts.First();
    }

    TRptDocument doc;
    {
        TControlsDisabled still(lines);
        // Reading and measuring the lines is the first half of the progress, placing them on pages
        // the second.
        const qint64 lineCount = lines.RecordCount();
        const std::function<void(qint64, qint64)> measured = [this, lineCount](qint64 done, qint64) {
            if (OnProgress)
                OnProgress(done, 2 * lineCount);
        };
        const TReportPlacing placed = [this, lineCount](qint64 done, qint64 total) {
            if (OnProgress)
                OnProgress(lineCount + (total > 0 ? done * lineCount / total : lineCount), 2 * lineCount);
        };
        TDataSetPipeline header(*b.cdsProsforesM);
        TCountedPipeline offerLines(lines, lineCount, measured);
        TDataSetPipeline supplier(*b.cdsSupplier);
        TComponentPipeline lineComponents(components, offerLines);
        TSparePartPipeline componentParts(spareParts, lineComponents);
        const TRptPipelines pipelines{{rptpipe::ProsfM, &header},
                                      {rptpipe::ProsfD, &offerLines},
                                      {rptpipe::Suppl, &supplier},
                                      {rptpipe::Exart, &lineComponents},
                                      {rptpipe::Antal, &componentParts}};
        doc = ComposeReport(report, pipelines, placed);
        doc.title = OfferReportTitle(kind, header.Text(u"lkpDiagName"_s));
    }
    doc.author = offerAuthor(b);
    if (OnPreview)
        OnPreview(doc);

    linesBack.restore();
    if (componentsBack)
        componentsBack->restore();
}
