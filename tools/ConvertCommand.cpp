// lyssor-tool convert: reads a dataset file of any form and writes the packet, as read, in the
// chosen form (whole or nothing).
#include "Commands.h"

#include "DataFiles.h"

namespace tool {

// Options may come in any order around the two file names, and a repeated --to or --level keeps
// its last value. Every argument is checked before the input is read, so a usage error never
// touches either file.
int convertCommand(const QStringList &args)
{
    QStringList files;
    QString to;
    QString level = QStringLiteral("1");
    bool utf8 = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Both options take the next argument as their value. The conditional picks which variable
        // receives it, and ++i stops the loop from reading that value again as a file name.
        if (arg == u"--to" || arg == u"--level") {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("το %1 θέλει τιμή").arg(arg));
            (arg == u"--to" ? to : level) = args[++i];
        } else if (arg == u"--utf8") {
            utf8 = true;
        } else if (arg.startsWith(u"--")) {
            throw UsageError(QStringLiteral("άγνωστη επιλογή %1").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        throw UsageError(QStringLiteral("δώστε ένα αρχείο εισόδου και ένα αρχείο εξόδου"));
    // --to has no default, so leaving it out fails here with an empty string.
    if (to != u"binary" && to != u"xml" && to != u"container")
        throw UsageError(QStringLiteral("το --to παίρνει binary, xml ή container"));
    // Only these four exact texts are accepted, so "5" or "06" fails the search. The level only
    // matters for the container form.
    static const std::pair<const char16_t *, TCompressionLevel> levels[] = {
        {u"0", clNone}, {u"1", clFastest}, {u"6", clDefault}, {u"9", clMax}};
    const auto found = std::find_if(std::begin(levels), std::end(levels),
                                    [&](const auto &l) { return level == QStringView(l.first); });
    if (found == std::end(levels))
        throw UsageError(QStringLiteral("το --level παίρνει 0, 1, 6 ή 9"));

    const packet::DataPacket packet = loadPacketFile(files[0]);
    if (to == u"binary")
        savePlainBinaryFile(files[1], packet);
    else if (to == u"xml")
        savePlainXmlFile(files[1], packet, utf8 ? XmlEncoding::Utf8 : XmlEncoding::CodePage);
    else
        savePacketFile(files[1], packet, found->second);
    return kExitOk;
}

} // namespace tool
