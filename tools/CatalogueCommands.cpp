// Supplier catalogue commands: the import of a tab-separated file, headless, as the window runs it.
#include "Commands.h"

#include "BriefData.h"
#include "DataModules.h"
#include "Errors.h"
#include "SupplCatalogue.h"

#include <QFileInfo>

namespace tool {

namespace {
constexpr std::chrono::milliseconds kOwnerWait(5000);
}

int importCatalogueCommand(const QStringList &args)
{
    if (args.size() != 2)
        throw UsageError(QStringLiteral("χρειάζονται ένα αρχείο κειμένου και ένα αρχείο ειδών"));
    const QString textFile = CallerPath(args.at(0));
    const QString catalogueFile = CallerPath(args.at(1));

    // The catalogue is read, added to and written by one owner at a time: a window that has it
    // open keeps it, and the tool waits a little for it before giving up.
    TSupplDataOwner owner(catalogueFile);
    if (!owner.Acquire(kOwnerWait))
        throw EFileError(SupplDataBusyText(catalogueFile));

    CreateDataModules();
    TovClient &catalogue = *DmBrief->cdsSupplData;
    // A catalogue that does not read is an error here, not an empty catalogue: the save below
    // would put the import alone in its place.
    if (QFileInfo::exists(catalogueFile))
        LoadSupplDataStrict(catalogue, catalogueFile);
    else
        LoadSupplData(catalogue, {catalogueFile, {}});
    const int count = ImportSupplDataFile(catalogue, textFile, SystemDecimalSeparator());
    SaveSupplData(catalogue, owner);
    printOut((SupplDataImportedText(count) + u'\n').toUtf8());
    return kExitOk;
}

} // namespace tool
