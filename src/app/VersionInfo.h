#pragma once

#include <QString>

// The four-part file version the build embeds ("2014.5.1.2"); empty when the build gave none.
QString FileVersionText();

// Sets caption to " Ver " and the file version; leaves it unchanged when there is no version.
void GetVersionCaption(QString &caption);
