// Fuzzes the reload of a whole work folder. One input holds several dataset files: parts are
// separated by the line "--file--", and each part starts with the name of the dataset it becomes
// and a line feed; a name that is none of them still picks one, so that mutations reach files
// that disagree with one another. A damaged folder must be refused with our error, never crash.
#include "BriefData.h"
#include "DataModules.h"
#include "Errors.h"
#include "ReadDiag.h"
#include "QuietUiPort.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool modules = (CreateDataModules(), true);
    (void)modules;
    static const QStringList names = [] {
        QStringList all;
        for (TovClient *ds : {DmBrief->cdsProsforesM, DmBrief->cdsProsforesD, DmBrief->cdsSupplier,
                              DmBrief->cdsProsfPapers, DmBrief->cdsDiagExart, DmBrief->cdsProsfEidhExa,
                              DmBrief->cdsProsfEidhAntal, DmBrief->cdsVersion})
            all << ds->Name;
        for (TovClient *ds : dmPromLookup->PackageDataSets())
            all << ds->Name;
        return all;
    }();

    QDir folder(dir.path());
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype start = 0;
    static const QByteArray separator("\n--file--\n");
    while (start <= input.size()) {
        qsizetype end = input.indexOf(separator, start);
        if (end < 0)
            end = input.size();
        if (end > start) {
            const QByteArray part = input.mid(start, end - start);
            const qsizetype eol = part.indexOf('\n');
            QString name = QString::fromLatin1(part.left(eol < 0 ? 0 : eol));
            if (!names.contains(name))
                name = names.at(int(qHash(name, 0) % uint(names.size())));
            QFile out(folder.filePath(name));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(part.mid(eol + 1));
        }
        start = end + separator.size();
    }

    TQuietUiPort ui;
    SupplierMode = 1;
    try {
        ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, dir.path());
    } catch (const EDatabaseError &) {
    } catch (const EAbort &) {
    }
    return 0;
}
