// Tender package commands: write a demo package, and read a package headless as the window would.
#include "Commands.h"

#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ErrorText.h"
#include "JsonOut.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers the chooser with the folder given on the command line and collects what the read would
// have shown in message boxes.
class HeadlessUi : public TUiPort {
public:
    // Stores the one folder that every ChooseFolder call answers with, whatever the request asks.
    explicit HeadlessUi(QString folder) : m_folder(std::move(folder)) {}

    // Filled by ShowMessage and, in openTenderCommand, by the text of an error caught from the
    // read; handed to openedOfferReport as the report's messages.
    QStringList messages;
    // Stays true unless the read calls SetOfferSaved; reported as offerSaved.
    bool offerSaved = true;
    bool composite = false;

    // Ignores the request: every chooser gets m_folder with a trailing separator and an empty
    // second member. If the folder cannot be made current, the EFileError leaves the read through
    // this call.
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override
    {
        // The chooser makes the chosen folder the current one; the read relies on it.
        if (!QDir::setCurrent(m_folder))
            throw EFileError(QStringLiteral("Δεν είναι δυνατό να ανοιχτεί ο φάκελος \"%1\"").arg(m_folder));
        return TChooserAnswer{WithTrailingSeparator(m_folder), {}};
    }
    void ShowMessage(const QString &text) override { messages << text; }
    // Every confirmation the read asks for is declined.
    bool Confirm(const QString &) override { return false; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool saved) override { offerSaved = saved; }
    void SetCompositeTender(bool value) override { composite = value; }

private:
    QString m_folder;
};

// Writes the dataset under its Name key: JSON null when it is not active, otherwise an array with
// one object per record, keyed by data fields only. For example, a dataset with 2 records and 3
// data fields gives an array of 2 objects with 3 keys each.
void writeDataSet(JsonWriter &json, TovClient *ds)
{
    json.key(ds->Name);
    if (!ds->Active()) {
        json.null();
        return;
    }
    // The field list is built once, before the record loop, so every record object has the same
    // keys in the same order, and fields of other kinds never appear.
    std::vector<const TField *> fields;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->FieldKind() == TFieldKind::fkData)
            fields.push_back(ds->Fields(i));
    json.beginArray();
    for (const TRecord *r : ds->AllRecords()) {
        json.breakBeforeNext();
        json.beginObject();
        for (const TField *f : fields) {
            json.key(f->FieldName());
            // jsonFieldValue returns already formatted JSON text for the value's data type, so it
            // goes in raw rather than as a string.
            json.raw(jsonFieldValue(ds->RecordValue(r, f), f->DataType()));
        }
        json.endObject();
    }
    json.endArray();
}

} // namespace

namespace tool {

// A value option at the end with no value after it falls through to the last branch and is
// rejected, as is a second folder. Defaults: 20 lines, not composite, no price.
int makeDemoTenderCommand(const QStringList &args)
{
    QString out;
    int lines = 20;
    bool composite = false;
    std::optional<double> price;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--composite") {
            composite = true;
        } else if (args[i] == u"--priced" && i + 1 < args.size()) {
            bool ok = false;
            price = args[++i].toDouble(&ok);
            // Rejects text that is not a number as well as zero or negative values, e.g. "--priced
            // 0".
            if (!ok || *price <= 0)
                throw UsageError(QStringLiteral("το --priced θέλει τιμή μεγαλύτερη από το μηδέν"));
        } else if (args[i] == u"--lines" && i + 1 < args.size()) {
            bool ok = false;
            lines = args[++i].toInt(&ok);
            if (!ok || lines < 1 || lines > 1000000)
                throw UsageError(QStringLiteral("το --lines παίρνει αριθμό από 1 έως 1000000"));
        } else if (out.isEmpty() && !args[i].startsWith(u"--")) {
            out = args[i];
        } else {
            throw UsageError(QStringLiteral("απρόσμενο όρισμα «%1»").arg(args[i]));
        }
    }
    if (out.isEmpty())
        throw UsageError(QStringLiteral("λείπει ο φάκελος εξόδου"));
    // Without --priced, the package is written straight into the output folder and nothing is
    // loaded.
    if (!price) {
        WriteDemoTender(CallerPath(out), lines, composite);
        return kExitOk;
    }
    // A saved offer instead of a package: the participant filled in and every line priced, the
    // price telling one demo offer from another.
    QTemporaryDir package;
    // The package goes into a temporary folder that is deleted when `package` goes out of scope;
    // only the saved offer reaches the output folder.
    WriteDemoTender(package.path(), lines, composite);
    CreateDataModules();
    HeadlessUi ui(package.path());
    // Called by hand so the temporary folder is current before ReadTenderFolder, which reads by
    // bare file name.
    ui.ChooseFolder({});
    ReadTenderFolder(ui, *DmBrief, *dmPromLookup, WithTrailingSeparator(package.path()));
    FillDemoParticipant(*DmBrief);
    DmBrief->cdsSupplier->Edit();
    // The name carries the price so offers made with different prices differ, e.g. --priced 12.5
    // gives a name ending in "12.5".
    DmBrief->cdsSupplier->FieldByName(QStringLiteral("SUPPLIER_NAME"))
        ->SetAsString(QStringLiteral("Ιατρικά Είδη Α.Ε. %1").arg(*price));
    DmBrief->cdsSupplier->Post();
    for (int i = 0; i < lines; ++i)
        PriceDemoLine(*DmBrief, i, *price + i % 7);
    WriteWorkFiles(ui, *DmBrief, *dmPromLookup, WithTrailingSeparator(CallerPath(out)));
    DestroyDataModules();
    return kExitOk;
}

// In the text form, the summary line appears only after a completed read. In the JSON form, the
// datasets object lists the offer's datasets first and then the package's own.
QByteArray openedOfferReport(const QStringList &messages, bool composite, bool offerSaved, bool completed, bool asJson)
{
    QByteArray out;
    if (asJson) {
        JsonWriter json(out);
        json.beginObject();
        json.key(u"messages");
        json.beginArray();
        for (const QString &m : messages)
            json.string(m);
        json.endArray();
        json.key(u"composite");
        json.boolean(composite);
        json.key(u"offerSaved");
        json.boolean(offerSaved);
        json.key(u"datasets");
        json.beginObject();
        TDmBrief &brief = *DmBrief;
        for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                              brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion,
                              dmPromLookup->cdsLkSupplCat})
            writeDataSet(json, ds);
        // cdsLkSupplCat is already in the first list; writing it again would repeat its key in the
        // datasets object.
        for (TovClient *ds : dmPromLookup->PackageDataSets())
            if (ds != dmPromLookup->cdsLkSupplCat)
                writeDataSet(json, ds);
        json.endObject();
        json.endObject();
        json.newline();
    } else {
        for (const QString &m : messages)
            out += "message: " + m.toUtf8() + '\n';
        if (completed)
            out += "read " + QByteArray::number(DmBrief->cdsProsforesD->RecordCount()) + " offer lines, "
                + QByteArray::number(DmBrief->cdsProsfEidhExa->Active() ? DmBrief->cdsProsfEidhExa->RecordCount() : 0)
                + " components" + (composite ? " (composite tender)" : "") + '\n';
    }
    return out;
}

int openTenderCommand(const QStringList &args)
{
    QString folder;
    bool asJson = false;
    for (const QString &a : args) {
        if (a == u"--json")
            asJson = true;
        else if (folder.isEmpty() && !a.startsWith(u"--"))
            folder = a;
        else
            throw UsageError(QStringLiteral("απρόσμενο όρισμα «%1»").arg(a));
    }
    if (folder.isEmpty())
        throw UsageError(QStringLiteral("λείπει ο φάκελος της προκήρυξης"));

    CreateDataModules();
    HeadlessUi ui(CallerPath(folder));
    bool completed = false;
    try {
        // Any exception ends the read with completed left false; its text joins the messages when
        // CurrentErrorText gives one.
        completed = ReadTenderPackage(ui, *DmBrief, *dmPromLookup);
    } catch (...) {
        if (const std::optional<QString> text = CurrentErrorText())
            ui.messages << *text;
    }

    printOut(openedOfferReport(ui.messages, ui.composite, ui.offerSaved, completed, asJson));
    // Everything is written (files whole, the report printed): the records of a large package are
    // left to the system with the process instead of being freed one by one.
    std::fflush(nullptr);
    // std::_Exit neither flushes C streams nor runs destructors, so the flush above is what gets
    // the report out. The exit status follows only whether the read completed.
    std::_Exit(completed ? kExitOk : kExitFailure);
}

} // namespace tool
