#include "OfferMedia.h"

#include "BriefData.h"
#include "ComRout.h"
#include "DataFiles.h"
#include "Errors.h"
#include "BinaryPacket.h"
#include "OfferFiles.h"
#include "RecoveryCopy.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// One file of a medium to encode: a dataset's work-file form, or its technical form.
struct TEncodeJob {
    const TovClient *dataSet;
    bool current;   // the technical form: without earlier versions
    QByteArray bytes;
};

// Encodes the jobs' files on this thread and on a second one, each taking the next job left;
// `done` runs on this thread after each job it finished. Both threads only read the datasets.
// The second thread is waited for whatever happens, and the first failure is raised.
void encodeTwoAtATime(std::vector<TEncodeJob> &jobs, const std::function<void()> &done)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](const std::function<void()> &after) {
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++) {
            TEncodeJob &job = jobs[i];
            try {
                job.bytes = job.current ? job.dataSet->PostedCurrentFileBytes(clFastest)
                                        : job.dataSet->PostedFileBytes(clFastest);
            } catch (...) {
                failed = true;
                throw;
            }
            if (after)
                after();
        }
    };
    if (jobs.size() < 2) {
        work(done);
        return;
    }
    std::future<void> second = std::async(std::launch::async, [&work] { work({}); });
    try {
        work(done);
    } catch (...) {
        failed = true;
        second.wait();
        throw;
    }
    second.get();
}

// Stages a medium's files and puts them in place as one folder write. A medium carries exactly
// the office's dataset files: no manifest.
class TMediumWriter {
public:
    TMediumWriter(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups) : ui(ui), brief(brief), lookups(lookups) {}

    void begin()
    {
        out = std::make_unique<TFolderWrite>(folder, TFolderWrite::Options{OfferFileNames(brief, lookups), false, {}});
    }
    // The datasets' files, staged in the order given. The work-file form of each dataset is kept
    // for the archive copy and the other medium, which write it again unless it changes
    // meanwhile. A dataset without a pending change log is its own technical form.
    //
    // The files are encoded two at a time, on this thread and on one more. Encoding only reads
    // the datasets, and nothing changes them until every file is done: meanwhile this thread
    // only encodes and lets the window repaint, which reads them too. A dataset that is closed
    // raises.
    void write(const std::vector<TovClient *> &dataSets, TProgress &progress)
    {
        std::vector<TEncodeJob> jobs;
        for (TovClient *ds : dataSets) {
            if (ds->Active())
                ds->CheckBrowseMode();
            if (technical && ds->ChangeCount() != 0) {
                // A change log keeps every value a record had, and the technical medium must not
                // carry the prices that the zeroing replaced: its files go without the earlier
                // versions. Records added since the offer was read stay marked as inserted, with
                // their entries in the log, so that the office's software receives the same
                // records as it would from the full log.
                jobs.push_back({ds, true, {}});
                jobs.push_back({ds, false, {}});
            } else if (!encoded.Has(*ds)) {
                jobs.push_back({ds, false, {}});
            }
        }
        encodeTwoAtATime(jobs, [&progress] { progress.Tick(); });

        for (TovClient *ds : dataSets) {
            const QByteArray *medium = nullptr;
            for (const TEncodeJob &job : jobs) {
                if (job.dataSet != ds)
                    continue;
                if (!job.current)
                    encoded.Keep(*ds, job.bytes);
                if (job.current || !medium)
                    medium = &job.bytes;
            }
            out->AddBytes(ds->Name, medium ? *medium : encoded.Bytes(*ds));
            progress.Tick();
        }
    }
    // The lines, their documents and the components. A guard forgives a component dataset that
    // is closed (a tender without components), never a failed write.
    void writeOffer(TProgress &progress)
    {
        std::vector<TovClient *> dataSets{brief.cdsProsforesD, brief.cdsProsfPapers};
        for (TovClient *ds : {brief.cdsDiagExart, brief.cdsProsfEidhAntal, brief.cdsProsfEidhExa})
            if (ds->Active())
                dataSets.push_back(ds);
        write(dataSets, progress);
    }
    void writeVersion()
    {
        if (brief.cdsVersion->Active())
            out->AddBytes(brief.cdsVersion->Name, writeBinaryPacket(brief.cdsVersion->Data()));
    }
    void writeLookups(TProgress &progress)
    {
        // As in a work file, a reference table the package did not carry has nothing to write.
        std::vector<TovClient *> dataSets;
        for (TovClient *ds : lookups.PackageDataSets())
            if (ds->Active())
                dataSets.push_back(ds);
        write(dataSets, progress);
    }
    void commit()
    {
        out->Commit();
        for (const QString &name : out->FileNames())
            ui.FileWritten(out->TargetPath(name));
        out.reset();
    }

    TUiPort &ui;
    TDmBrief &brief;
    TdmPromLookup &lookups;
    QString folder;
    bool technical = false;
    std::unique_ptr<TFolderWrite> out;
    TEncodedFiles encoded;
};

// `what` names the medium in the chooser's caption, `replacing` in the question before its files
// replace those of a folder that holds an offer already.
bool chooseMediumFolder(TUiPort &ui, TMediumWriter &writer, const QString &startFolder, const QString &what,
                        const QString &replacing)
{
    TChooserRequest request;
    request.startFolder = startFolder;
    request.showFileList = true;
    // Both media and their archive copies are chosen in a row: the caption says which one this is.
    request.captionSuffix = u" — "_s + what;
    const std::optional<TChooserAnswer> answer = ui.ChooseFolder(request);
    if (!answer)
        return false;
    writer.folder = WithTrailingSeparator(answer->folder);
    if (!MayWriteOver(ui, writer.folder, OfferFileNames(writer.brief, writer.lookups), replacing))
        return false;
    writer.begin();
    return true;
}

void checkOffer(TUiPort &ui, TDmBrief &brief)
{
    TovClient &master = *brief.cdsProsforesM;
    const bool dateFilled = master.Active() && !master.FieldByLiteral(u"OFFER_DATE_SUBMIT")->AsString().isEmpty();
    if (!dateFilled && ui.SubmitDateText().isEmpty())
        throw EDatabaseError(u"Δεν έχετε εισάγει την ημερομηνία υποβολής της προσφοράς."_s);
    if (!master.Active())
        throw EDatabaseError(u"Δεν υπάρχουν στοιχεία για αποθήκευση."_s);
    PostPendingEdits(brief);

    TovClient &lines = *brief.cdsProsforesD;
    TField *quantity = lines.FieldByLiteral(u"SUPPL_POSOTHTA");
    TField *price = lines.FieldByLiteral(u"EIDOS_PRICE_PROM");
    bool offered = false;
    {
        TControlsGuard held(lines);
        TScrollsFolded scrolls(lines);
        for (lines.First(); !lines.Eof() && !offered; lines.Next())
            offered = quantity->AsFloat() != 0 && price->AsFloat() != 0;
    }
    if (!offered)
        throw EDatabaseError(u"Πρέπει να συμπληρώσετε τα πεδία τιμών και ποσοτήτων"_s
                             + u" των ειδών που θέλετε να προσφέρετε."_s);

    master.Edit();
    master.FieldByLiteral(u"IMPORT")->SetAsInteger(1);
    master.Post();
    ui.SetOfferSaved(false);

    // The name's message begins with a Latin E, as the office's instructions quote it.
    CheckParticipants(brief, u"Το πεδίο \"Eπωνυμία\" είναι υποχρεωτικό."_s);
    brief.RenumberLines();
}

// Each of the walks below tells progress how many records it has been through, now and then.
constexpr int kStepRecords = 256;

void deleteUnpricedLines(TDmBrief &brief, TProgress &progress)
{
    TovClient &lines = *brief.cdsProsforesD;
    TField *price = lines.FieldByLiteral(u"EIDOS_PRICE");
    TField *supplierPrice = lines.FieldByLiteral(u"EIDOS_PRICE_PROM");
    TControlsGuard held(lines);
    TScrollsFolded scrolls(lines);
    const QScopedValueRollback bulk(brief.FBulkDelete, true);
    lines.First();
    for (qint64 seen = 1; !lines.Eof(); ++seen) {
        if (IsPricedLine(price->AsVariant(), supplierPrice->AsVariant()))
            lines.Next();
        else
            lines.Delete();
        if (seen % kStepRecords == 0)
            progress.Step(seen);
    }
}

void zeroLinePrices(TDmBrief &brief, TProgress &progress)
{
    TovClient &lines = *brief.cdsProsforesD;
    TField *supplierPrice = lines.FieldByLiteral(u"EIDOS_PRICE_PROM");
    TField *price = lines.FieldByLiteral(u"EIDOS_PRICE");
    TField *vat = lines.FieldByLiteral(u"EIDOS_HAS_FPA");
    TControlsGuard held(lines);
    TScrollsFolded scrolls(lines);
    qint64 seen = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        supplierPrice->SetAsFloat(0);
        price->SetAsFloat(0);
        vat->SetAsFloat(0);
        lines.Post();
        if (++seen % kStepRecords == 0)
            progress.Step(seen);
    }
}

// Each offer component takes the technical text of the tender component of the same item and
// number, whatever filter or cursor either dataset has; a component with no such tender
// component keeps its text.
void copyTechnicalTexts(TDmBrief &brief, TProgress &progress)
{
    TovClient &tender = *brief.cdsDiagExart;
    TovClient &components = *brief.cdsProsfEidhExa;
    // A component is its tender component by item and number; a null key counts as 0.
    const auto number = [](const TRecordValue &v) {
        qint64 n = 0;
        if (!v.integer(n) && v.isValid())
            n = v.toVariant().toLongLong();
        return n;
    };
    // A null text reads as an empty one.
    const auto sameText = [](const TRecordValue &a, const TRecordValue &b) {
        if (a.isText() && b.isText())
            return a.textView() == b.textView();
        return a.toVariant().toString() == b.toVariant().toString();
    };
    struct TenderText {
        qint64 item;
        qint64 aa;
        const TRecord *record;
    };
    const auto byKey = [](const TenderText &a, const TenderText &b) {
        return std::tie(a.item, a.aa) < std::tie(b.item, b.aa);
    };
    std::vector<TenderText> texts;
    TField *tenderText = tender.FieldByLiteral(u"EIDOS_TECHICAL");
    {
        TField *item = tender.FieldByLiteral(u"EIDOSREC_SN");
        TField *aa = tender.FieldByLiteral(u"AA");
        const std::vector<const TRecord *> records = tender.AllRecords();
        texts.reserve(records.size());
        for (const TRecord *r : records)
            texts.push_back({number(tender.StoredValue(r, item)), number(tender.StoredValue(r, aa)), r});
        // Of two tender components with the same key, the first in the list gives the text.
        std::stable_sort(texts.begin(), texts.end(), byKey);
    }
    const auto tenderRecord = [&](qint64 item, qint64 aa) -> const TRecord * {
        const TenderText key{item, aa, nullptr};
        const auto it = std::lower_bound(texts.cbegin(), texts.cend(), key, byKey);
        return it != texts.cend() && !byKey(key, *it) ? it->record : nullptr;
    };

    TField *item = components.FieldByLiteral(u"EIDOSREC_SN");
    TField *aa = components.FieldByLiteral(u"AA");
    TField *text = components.FieldByLiteral(u"EIDOS_TECHICAL");
    TField *recsn = components.FieldByLiteral(u"RECSN");
    const auto differing = [&](const TRecord *r) -> const TRecord * {
        const TRecord *source = tenderRecord(number(components.StoredValue(r, item)),
                                             number(components.StoredValue(r, aa)));
        return source && !sameText(components.StoredValue(r, text), tender.StoredValue(source, tenderText)) ? source
                                                                                                             : nullptr;
    };
    // Usually every component has the tender's text already: then there is nothing to walk.
    const std::vector<const TRecord *> all = components.RecordsAsAdded();
    if (std::none_of(all.begin(), all.end(), differing))
        return;
    const QVariant current = components.IsEmpty() ? QVariant() : recsn->AsVariant();
    const QString filter = components.Filter();
    const bool filtered = components.Filtered();
    TControlsGuard held(components);
    const auto restored = qScopeGuard([&] {
        IgnoringErrors([&] {
            components.SetFilter(filter);
            components.SetFiltered(filtered);
            if (!current.isNull())
                components.Locate(u"RECSN"_s, current);
        });
    });
    // Each move to a component would filter the spare parts to it: once, on the way back, is enough.
    const QScopedValueRollback scrolls(components.AfterScroll, TovClient::DataSetEvent());
    components.SetFiltered(false);
    qint64 seen = 0;
    for (components.First(); !components.Eof(); components.Next()) {
        if (++seen % kStepRecords == 0)
            progress.Step(seen);
        const TRecord *source = differing(components.CurrentRecord());
        if (!source)
            continue;
        components.Edit();
        text->SetAsString(tender.RecordValue(source, tenderText).toString());
        components.Post();
    }
}

void zeroSparePartPrices(TDmBrief &brief, const QString &filter, TProgress &progress)
{
    TovClient &parts = *brief.cdsProsfEidhAntal;
    TField *price = parts.FieldByLiteral(u"EIDOS_PRICE_PROM");
    TField *vat = parts.FieldByLiteral(u"FPA");
    TControlsGuard held(parts);
    const auto restored = qScopeGuard([&] {
        IgnoringErrors([&] {
            parts.SetFilter(filter);
            parts.SetFiltered(true);
        });
    });
    parts.SetFilter(QString());
    parts.SetFiltered(false);
    qint64 seen = 0;
    for (parts.First(); !parts.Eof(); parts.Next()) {
        parts.Edit();
        price->SetAsFloat(0);
        vat->SetAsInteger(0);
        parts.Post();
        if (++seen % kStepRecords == 0)
            progress.Step(seen);
    }
}

// What the status bar says while a medium is written.
QString writingMedium(const QString &what, const QString &folder)
{
    return u"Εγγραφή %1 στο «%2»…"_s.arg(what, QDir::toNativeSeparators(folder));
}

// What the status bar says once media are written: where they went and where their archive
// copies are (a copy whose chooser was cancelled is not named).
QString mediumWritten(const QString &what, const QStringList &media, const QStringList &copies)
{
    const auto quoted = [](const QStringList &folders) {
        QStringList names;
        for (const QString &folder : folders)
            if (!folder.isEmpty())
                names << u"«"_s + QDir::toNativeSeparators(folder) + u"»"_s;
        return names;
    };
    const QStringList kept = quoted(copies);
    QString text = what + u" στο "_s + quoted(media).join(u" και στο "_s);
    if (kept.isEmpty())
        text += u"· δεν κρατήθηκε αντίγραφο"_s;
    else
        text += (kept.size() == 1 ? u"· αντίγραφο στο "_s : u"· αντίγραφα στο "_s) + kept.join(u" και στο "_s);
    return text + u'.';
}

std::vector<TMountedVolume> systemVolumes()
{
    std::vector<TMountedVolume> volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        // The desktop mounts sticks, cards and discs under these folders.
        const QString root = volume.rootPath();
        const bool removable = root.startsWith(u"/media/"_s) || root.startsWith(u"/run/media/"_s);
        volumes.push_back(TMountedVolume{root, removable && !volume.isReadOnly()});
    }
    return volumes;
}

} // namespace

std::function<std::vector<TMountedVolume>()> MountedVolumes = systemVolumes;

QString TechnicalMediumStartFolder()
{
    std::vector<TMountedVolume> volumes = MountedVolumes ? MountedVolumes() : std::vector<TMountedVolume>{};
    std::sort(volumes.begin(), volumes.end(),
              [](const TMountedVolume &a, const TMountedVolume &b) { return a.root < b.root; });
    for (const TMountedVolume &volume : volumes)
        if (volume.removable && QFileInfo(volume.root).isDir())
            return WithTrailingSeparator(volume.root);
    // Never the root of the file system: a medium written there is nowhere the user would look.
    const QString documents = DocumentsFolder();
    return documents.isEmpty() ? QDir::homePath() + u'/' : WithTrailingSeparator(documents);
}

bool WriteOfferMedia(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups)
{
    const auto savesFolderRestored = qScopeGuard([] { IgnoringErrors(ResetSavesFolder); });
    checkOffer(ui, brief);
    TMediumWriter medium(ui, brief, lookups);

    // Economic medium.
    if (ui.Ask(u"Αποθήκευση της oικονομικής προσφοράς."_s, TUiPort::Yes | TUiPort::No) != TUiPort::Yes)
        return false;
    if (!chooseMediumFolder(ui, medium, QString(), u"δισκέτα οικονομικής προσφοράς"_s, u"την οικονομική προσφορά"_s))
        return false;
    const QString economicFolder = medium.folder;
    {
        // A cancel before the commit leaves the chosen folder as it was. Once the unpriced lines
        // start to leave the offer in memory, the medium is finished before the window takes a
        // cancel again: the lines must not be lost for a medium that was never written.
        const QString text = writingMedium(u"της οικονομικής προσφοράς"_s, economicFolder);
        TProgress progress(ui, text, 1);
        medium.write({brief.cdsProsforesM, brief.cdsSupplier}, progress);
        progress.Next();
        TProgress whole(ui, text, 0, false);
        deleteUnpricedLines(brief, whole);
        whole.Next();
        medium.writeOffer(whole);
        whole.Next();
        medium.writeVersion();
        medium.writeLookups(whole);
        medium.commit();
    }
    ui.Hourglass(3000);
    SavesFolder = SavesFolderOikonomiki;
    QString economicCopy;
    SaveWorkFile(ui, brief, lookups, &economicCopy, &medium.encoded);
    ui.SetStatusText(mediumWritten(u"Γράφτηκε η οικονομική δισκέτα"_s, {economicFolder}, {economicCopy}));

    // Technical medium.
    if (ui.Ask(u"Αποθήκευση της τεχνικής προσφοράς."_s, TUiPort::Yes) != TUiPort::Yes)
        return false;
    if (!chooseMediumFolder(ui, medium, TechnicalMediumStartFolder(), u"δισκέτα τεχνικής προσφοράς"_s,
                            u"την τεχνική προσφορά"_s))
        return false;
    const QString technicalFolder = medium.folder;
    medium.technical = true;
    {
        const QString text = writingMedium(u"της τεχνικής προσφοράς"_s, technicalFolder);
        TProgress progress(ui, text, 1);
        medium.write({brief.cdsProsforesM, brief.cdsSupplier}, progress);
        progress.Next();
        // From here the prices in memory go to zero: the medium is finished before the window
        // takes a cancel again, so that a priced offer is never left half zeroed. Every change
        // comes first, then the files.
        TProgress zeroing(ui, text, 0, false);
        zeroLinePrices(brief, zeroing);
        zeroing.Next();
        // The spare parts' filter follows the current component; the one in force now comes back.
        const QString sparePartsFilter = brief.cdsProsfEidhAntal->Filter();
        // Only a closed dataset is passed over: a spare-part price that failed to go to zero must
        // stop the technical medium, not reach it.
        if (brief.cdsDiagExart->Active() && brief.cdsProsfEidhExa->Active())
            copyTechnicalTexts(brief, zeroing);
        if (brief.cdsProsfEidhAntal->Active())
            zeroSparePartPrices(brief, sparePartsFilter, zeroing);
        zeroing.Next();
        medium.writeOffer(zeroing);
        zeroing.Next();
        medium.writeVersion();
        medium.writeLookups(zeroing);
        medium.commit();
    }
    ui.Hourglass(3000);
    SavesFolder = SavesFolderTexniki;
    QString technicalCopy;
    SaveWorkFile(ui, brief, lookups, &technicalCopy, &medium.encoded);
    NoteOfferSaved(brief);
    ui.SetOfferSaved(true);
    ui.SetStatusText(mediumWritten(u"Γράφτηκαν η οικονομική και η τεχνική δισκέτα"_s,
                                   {economicFolder, technicalFolder}, {economicCopy, technicalCopy}));
    return true;
}
