#include "ReadDiag.h"

#include "BriefData.h"
#include "ComRout.h"
#include "ErrorText.h"
#include "OfferFiles.h"
#include "PacketPrefetch.h"
#include "UiPort.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QDir>

#include <algorithm>
#include <deque>
#include <memory>

using namespace Qt::StringLiterals;

unsigned char SupplierMode = 1;

namespace {

// Copies every record of the file into target with Insert, field by field in the target's field
// order, so that the target's rules fire as they do while the user types. The values move out of
// source, which is discarded afterwards.
TovClient *copyFrom(TovClient &target, TovClient &source, const std::function<void(TovClient &)> &beforeInsert)
{
    TControlsGuard heldBack(target);
    std::vector<std::pair<TField *, TField *>> pairs;
    for (int i = 0; i < target.FieldCount(); ++i) {
        TField *to = target.Fields(i);
        if (to->FieldKind() != TFieldKind::fkData && to->FieldKind() != TFieldKind::fkInternalCalc)
            continue;
        if (TField *from = source.FindField(to->FieldName()))
            pairs.emplace_back(from, to);
    }
    for (source.First(); !source.Eof(); source.Next()) {
        if (beforeInsert)
            beforeInsert(source);
        const TRecord *record = source.CurrentRecord();
        target.Insert();
        for (const auto &[from, to] : pairs)
            to->SetAsValue(source.TakeRecordValue(record, from));
    }
    if (target.State() == TDataSetState::dsEdit || target.State() == TDataSetState::dsInsert)
        target.Post();
    return &target;
}

// Opens ds on the packet of the file: taken from the files decoded ahead, whose thread frees the
// packet's rows afterwards, or read here.
void openFile(TovClient &ds, const QString &path, TPacketPrefetch *ahead)
{
    if (!ahead) {
        ds.LoadDataFile(path);
        return;
    }
    auto data = std::make_shared<packet::DataPacket>(ahead->Take(path));
    ds.SetData(std::move(*data));
    ahead->Discard(std::move(data));
}

TovClient *copyFromFile(TovClient &target, const QString &folder, TPacketPrefetch *ahead,
                        const std::function<void(TovClient &)> &beforeInsert = {})
{
    auto source = std::make_shared<TovClient>();
    openFile(*source, folder + target.Name, ahead);
    copyFrom(target, *source, beforeInsert);
    if (ahead)
        ahead->Discard(std::move(source));
    return &target;
}

} // namespace

TovClient *ReadProsforesM(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead)
{
    brief.cdsProsforesM->CreateDataSet();
    return copyFromFile(*brief.cdsProsforesM, folder, ahead);
}

TovClient *ReadProsforesD(TDmBrief &brief, const QString &folder, const std::function<void(TovClient &)> &beforeInsert,
                          TPacketPrefetch *ahead)
{
    brief.cdsProsforesD->CreateDataSet();
    return copyFromFile(*brief.cdsProsforesD, folder, ahead, beforeInsert);
}

TovClient *ReadSupplier(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead)
{
    brief.cdsSupplier->CreateDataSet();
    return copyFromFile(*brief.cdsSupplier, folder, ahead);
}

TovClient *CopyFromPacket(TovClient &target, const packet::DataPacket &packet,
                          const std::function<void(TovClient &)> &beforeInsert)
{
    TovClient source;
    source.SetData(packet);
    return copyFrom(target, source, beforeInsert);
}

TovClient *ReadProsfPapers(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead)
{
    PrepareProsfPapers(brief);
    return copyFromFile(*brief.cdsProsfPapers, folder, ahead);
}

void PrepareProsfPapers(TDmBrief &brief)
{
    TovClient &papers = *brief.cdsProsfPapers;
    if (!brief.FPapersCreated || !papers.Active()) {
        papers.CreateDataSet();
        brief.FPapersCreated = true;
    } else {
        // Every record goes, also those that the current supplier's filter hides: otherwise the
        // documents of the previous offer would stay hidden in memory and reach the new files.
        // Their deletions go too: kept in the change log, the previous offer's documents would
        // reach every later file as deleted rows, more with each reload of the session.
        TControlsGuard heldBack(papers);
        const bool filtered = papers.Filtered();
        papers.SetFiltered(false);
        papers.First();
        while (!papers.Eof())
            papers.Delete();
        papers.MergeChangeLog();
        papers.SetFiltered(filtered);
    }
}

TovClient *ReadProsfEidhAntal(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead)
{
    brief.cdsProsfEidhAntal->CreateDataSet();
    return copyFromFile(*brief.cdsProsfEidhAntal, folder, ahead);
}

void AttachLineComponents(TDmBrief &brief, const std::function<void(int done, int total)> &lineDone)
{
    TovClient &lines = *brief.cdsProsforesD;
    TovClient &tender = *brief.cdsDiagExart;
    TovClient &components = *brief.cdsProsfEidhExa;
    TField *lineKey = lines.FieldByLiteral(u"RECSN");
    TField *lineItem = lines.FieldByLiteral(u"EIDOSREC_SN");
    TControlsGuard linesHeldBack(lines);
    TControlsGuard componentsHeldBack(components);
    // Each component posted becomes current, and the spare parts follow the current component:
    // their filter is set once, for the component current at the end.
    TScrollsFolded componentScrolls(components);

    // The tender's components grouped by item, in the tender list's own order within an item:
    // one pass over the list instead of one per offer line.
    struct TenderComponent {
        qint64 item;
        const TRecord *record;
    };
    std::vector<TenderComponent> byItem;
    TField *tenderDescription = nullptr;
    TField *tenderTechnical = nullptr;
    TField *tenderAa = nullptr;
    if (tender.Active()) {
        TField *item = tender.FieldByLiteral(u"EIDOSREC_SN");
        tenderDescription = tender.FieldByLiteral(u"EIDOS_DESC");
        tenderTechnical = tender.FieldByLiteral(u"EIDOS_TECHICAL");
        tenderAa = tender.FieldByLiteral(u"AA");
        const std::vector<const TRecord *> records = tender.AllRecords();
        byItem.reserve(records.size());
        for (const TRecord *r : records) {
            qint64 key = 0;   // a component without an item sorts with item 0
            tender.StoredValue(r, item).integer(key);
            byItem.push_back({key, r});
        }
        std::stable_sort(byItem.begin(), byItem.end(),
                         [](const TenderComponent &a, const TenderComponent &b) { return a.item < b.item; });
    }
    const auto itemLess = [](const TenderComponent &c, qint64 key) { return c.item < key; };

    const int total = lines.RecordCount();
    int done = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lineDone)
            lineDone(done++, total);
        lines.Edit();
        lineKey->SetAsInteger(NewLocalKey());
        lines.Post();
        IgnoringErrors([&] {
            if (!tender.Active())
                tender.First();   // raises: the tender list is closed
            const qint64 key = lineItem->AsInteger();
            auto it = std::lower_bound(byItem.cbegin(), byItem.cend(), key, itemLess);
            if (it == byItem.cend() || it->item != key)
                return;
            TField *description = components.FieldByLiteral(u"EIDOS_DESC");
            TField *technical = components.FieldByLiteral(u"EIDOS_TECHICAL");
            TField *aa = components.FieldByLiteral(u"AA");
            for (; it != byItem.cend() && it->item == key; ++it) {
                TRecordValue text = tender.StoredValue(it->record, tenderTechnical);
                if (text.isNull())
                    text = TRecordValue::fromText(QString());   // the technical text is never null
                qint64 number = 0;
                tender.StoredValue(it->record, tenderAa).integer(number);
                components.Insert();
                description->SetAsValue(tender.StoredValue(it->record, tenderDescription));
                technical->SetAsValue(std::move(text));
                aa->SetAsValue(TRecordValue::fromLongLong(number));
                components.Post();
            }
        });
    }
    lines.First();
}

void LoadPackageLookups(TdmPromLookup &lookups, const QString &folder, TPacketPrefetch *ahead)
{
    for (TovClient *ds : lookups.PackageDataSets())
        IgnoringErrors([&] { openFile(*ds, folder + ds->Name, ahead); });
}

static void readTenderFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder,
                             TProgress &progress);

void ReadTenderFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder)
{
    // The read changes every dataset record by record; the widgets follow once, when it is over.
    // A folder without the tender's header holds no package at all; one that lacks a later file
    // is a damaged package, and stops where that file is read.
    RequireFiles(folder, {brief.cdsProsforesM->Name}, QStringLiteral("δεν περιέχει προκήρυξη."));
    // A cancel leaves no half-read tender behind: what was read is closed, as before any read.
    TProgress progress(ui, u"Ανάγνωση της προκήρυξης από το «%1»…"_s.arg(QDir::toNativeSeparators(folder)), 1000);
    try {
        readTenderFolder(ui, brief, lookups, folder, progress);
    } catch (const EAbort &) {
        for (TovClient *dataSet : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                                   brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion})
            IgnoringErrors([dataSet] { dataSet->Close(); });
        ui.SetCompositeTender(false);
        ui.SetStatusText(u"Η ανάγνωση της προκήρυξης ακυρώθηκε."_s);
        throw;
    }
}

static void readTenderFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder,
                             TProgress &progress)
{
    std::deque<TControlsGuard> heldBack;
    for (const std::vector<TovClient *> &module : {brief.Components(), lookups.Components()})
        for (TovClient *dataSet : module)
            heldBack.emplace_back(*dataSet);
    // Every file of the read is decoded on a second thread, in the order the read needs them,
    // while this one copies the records of the files before. By bare name, the catalogue: the
    // chooser has made the chosen folder the current one.
    const QString catalogue = QDir::current().filePath(lookups.cdsLkSupplCat->Name);
    QStringList paths;
    if (SupplierMode == 1) {
        paths << catalogue;
        for (TovClient *ds : lookups.PackageDataSets())
            paths << folder + ds->Name;
    }
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsProsfPapers, brief.cdsSupplier,
                          brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion})
        paths << folder + ds->Name;
    TPacketPrefetch ahead(paths);
    if (SupplierMode == 1) {
        openFile(*lookups.cdsLkSupplCat, catalogue, &ahead);
        LoadPackageLookups(lookups, folder, &ahead);
    }
    brief.cdsProsforesM->Close();
    brief.cdsProsforesD->Close();
    brief.cdsSupplier->Close();
    brief.cdsProsfEidhAntal->Close();

    progress.Step(50);
    ReadProsforesM(brief, folder, &ahead);
    const bool composite = brief.cdsProsforesM->FieldByLiteral(u"FORCE_SYNTHETA")->AsInteger() == 1;
    ui.SetCompositeTender(composite);
    int copied = 0;
    ReadProsforesD(brief, folder, [&](TovClient &file) {
        if (++copied % 64 == 0)
            progress.Step(50 + qint64(copied) * 250 / std::max(file.RecordCount(), 1));
    }, &ahead);
    progress.Step(300);
    IgnoringErrors([&] { ReadProsfPapers(brief, folder, &ahead); });
    ReadSupplier(brief, folder, &ahead);
    try {
        openFile(*brief.cdsDiagExart, folder + brief.cdsDiagExart->Name, &ahead);
        openFile(*brief.cdsProsfEidhExa, folder + brief.cdsProsfEidhExa->Name, &ahead);
        ReadProsfEidhAntal(brief, folder, &ahead);
        progress.Step(400);
        AttachLineComponents(brief, [&progress](int done, int total) {
            if (done % 64 == 0)
                progress.Step(400 + qint64(done) * 600 / std::max(total, 1));
        });
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        if (const std::optional<QString> text = CurrentErrorText())
            ui.ShowMessage(*text);
    }
    IgnoringErrors([&] { openFile(*brief.cdsVersion, folder + brief.cdsVersion->Name, &ahead); });
    ui.SetOfferSaved(false);
}

bool ReadTenderPackage(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups)
{
    TChooserRequest request;
    request.showFileList = true;
    request.captionSuffix = u" — ανάγνωση προκήρυξης"_s;
    const std::optional<TChooserAnswer> answer = ui.ChooseFolder(request);
    if (!answer)
        return false;
    const QString folder = WithTrailingSeparator(answer->folder);
    ReadTenderFolder(ui, brief, lookups, folder);
    ui.SetStatusText(u"Διαβάστηκε η προκήρυξη από το «%1»."_s.arg(QDir::toNativeSeparators(folder)));
    return true;
}
