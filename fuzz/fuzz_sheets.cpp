// Fuzzes the spreadsheet readers: .csv text, and the XML parts of .xlsx and .ods files. Random
// bytes are seldom a zip whose parts unpack, so the first byte picks how the rest is used:
//   0: a .csv file as it is;
//   1, 2: a whole .xlsx or .ods file as it is (the zip layer);
//   3: the parts of a .xlsx, separated by NUL bytes (workbook, its relations, shared strings,
//      styles, first sheet), packed into a zip here;
//   4: the content.xml of an .ods, packed into a zip here.
// Either the sheets come back or our error says why.
#include "Errors.h"
#include "SheetFiles.h"

#include <QByteArrayList>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

bool writeFile(const QString &fileName, QByteArrayView bytes)
{
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return out.write(bytes.data(), bytes.size()) == bytes.size();
}

bool writeZip(const QString &fileName, const std::vector<std::pair<const char *, QByteArray>> &parts)
{
    QFile::remove(fileName);
    zipFile zip = zipOpen64(QFile::encodeName(fileName).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info{};
        // Stored, not deflated: the fuzzer's bytes reach the XML readers unchanged either way, and
        // storing is cheaper.
        ok = ok && zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size == 0)
        return 0;
    const int mode = data[0] % 5;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QString fileName;
    bool written = false;
    switch (mode) {
    case 0:
        fileName = dir.filePath(QStringLiteral("sheet.csv"));
        written = writeFile(fileName, rest);
        break;
    case 1:
        fileName = dir.filePath(QStringLiteral("sheet.xlsx"));
        written = writeFile(fileName, rest);
        break;
    case 2:
        fileName = dir.filePath(QStringLiteral("sheet.ods"));
        written = writeFile(fileName, rest);
        break;
    case 3: {
        static const char *const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                            "xl/styles.xml", "xl/worksheets/sheet1.xml"};
        const QByteArrayList pieces = rest.split('\0');
        std::vector<std::pair<const char *, QByteArray>> parts;
        for (qsizetype i = 0; i < pieces.size() && i < qsizetype(std::size(names)); ++i)
            parts.emplace_back(names[i], pieces[i]);
        fileName = dir.filePath(QStringLiteral("parts.xlsx"));
        written = writeZip(fileName, parts);
        break;
    }
    default:
        fileName = dir.filePath(QStringLiteral("parts.ods"));
        written = writeZip(fileName, {{"mimetype", QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet")},
                                      {"content.xml", rest}});
        break;
    }
    if (!written)
        return 0;
    try {
        for (TSheet &sheet : ReadSheetFile(fileName))
            sheet.SpreadMerges(0);
    } catch (const EDatabaseError &) {
    }
    return 0;
}
