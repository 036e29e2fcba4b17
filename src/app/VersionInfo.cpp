/*
 * Turns the version text the build defines into a four-number file version, and puts that version
 * into a caption.
 */
#include "VersionInfo.h"

#include <QStringList>

using namespace Qt::StringLiterals;

#ifndef LYSSOR_FILE_VERSION_TEXT
#define LYSSOR_FILE_VERSION_TEXT ""
#endif

QString FileVersionText()
{
    // The build gives the project version; a file version always has four numbers.
    const QString text = QString::fromLatin1(LYSSOR_FILE_VERSION_TEXT);
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(u'.');
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        // Leading zeros go, so "07" gives "7"; an empty part, as in "1..2", fails here and the
        // whole version is empty.
        const uint value = part.toUInt(&ok);
        if (!ok)
            return {};
        numbers << QString::number(value);
    }
    while (numbers.size() < 4)
        numbers << u"0"_s;
    return numbers.mid(0, 4).join(u'.');
}

void GetVersionCaption(QString &caption)
{
    const QString version = FileVersionText();
    if (version.isEmpty())
        return;
    caption = u" Ver "_s + version;
}
