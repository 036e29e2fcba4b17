// Supplier catalogue commands: the import of a tab-separated file, headless, as the window runs it.
#include "Commands.h"

#include "BriefData.h"
#include "DataModules.h"
#include "SupplCatalogue.h"

#include <QFileInfo>

namespace tool {

int importCatalogueCommand(const QStringList &args)
{
    if (args.size() != 2)
        throw UsageError(QStringLiteral("a text file and a catalogue file are needed"));
    const QString &textFile = args.at(0);
    const QString &catalogueFile = args.at(1);

    CreateDataModules();
    TovClient &catalogue = *DmBrief->cdsSupplData;
    // A catalogue that does not read is an error here, not an empty catalogue: the save below
    // would put the import alone in its place.
    if (QFileInfo::exists(catalogueFile))
        LoadSupplDataStrict(catalogue, catalogueFile);
    else
        LoadSupplData(catalogue, {catalogueFile, {}});
    const int count = ImportSupplDataFile(catalogue, textFile, SystemDecimalSeparator());
    SaveSupplData(catalogue, catalogueFile);
    printOut((QStringLiteral(u"Εισήχθησαν %1 εγγραφές.").arg(count) + u'\n').toUtf8());
    return kExitOk;
}

} // namespace tool
