/*
 * Adds the trailing separator to folder paths, and raises the silent cancel from a progress step
 * once the user asks, unless the task cannot be cancelled.
 */
#include "UiPort.h"

#include "Errors.h"

#include <QDir>

QString WithTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty instead of becoming "/", and a native separator already present
    // counts as one.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(QDir::separator()))
        return folder;
    return folder + u'/';
}

void TProgress::Step(qint64 done)
{
    m_done = done;
    if (!m_ui.Progress(done) && m_cancellable)
        Abort();
}
