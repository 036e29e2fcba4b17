// Fuzzes the import of a tab-separated catalogue file: text decoding, the columns, the regional
// numbers and the records they become. Either the lines go in or our error says why.
#include "BriefData.h"
#include "DataModules.h"
#include "Errors.h"
#include "SupplCatalogue.h"
#include "ovClientU.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("import.txt"));
    static const bool modules = (CreateDataModules(), true);
    (void)modules;

    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(reinterpret_cast<const char *>(data), qint64(size));
    out.close();

    TovClient &catalogue = *DmBrief->cdsSupplData;
    LoadSupplData(catalogue, {});
    // The first byte picks the separator: the import runs with the system's, comma or point.
    const QChar separator = size > 0 && (data[0] & 1) ? QLatin1Char('.') : QLatin1Char(',');
    try {
        ImportSupplDataFile(catalogue, file, separator);
        ShowSupplDataFromStart(catalogue);
    } catch (const EDatabaseError &) {
    }
    return 0;
}
