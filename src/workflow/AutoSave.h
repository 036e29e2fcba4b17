#pragma once

// The autosave of the recovery copy. While the offer has posted changes that are not in the copy,
// the copy is written again when the typing pauses for a quarter of the interval, and at the latest
// one interval after the first change it lacks; never sooner than a quarter of the interval after
// the previous write (60 s and 15 s by default). The packets are taken on the interface thread;
// one worker thread writes them, so the window never waits for the disk. A value still in a cell
// editor is not posted and stays out of the copy: the user's editing is never touched.

#include "RecoveryCopy.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class QSettings;
class TDmBrief;
class TdmPromLookup;
class TovClient;
class TUiPort;

// The autosave interval: LYSSOR_AUTOSAVE_SECONDS when it holds a positive whole number, otherwise
// the setting "Autosave/IntervalSeconds" when positive, otherwise 60 seconds.
std::chrono::milliseconds AutosaveInterval(const QSettings &settings);
// The setting's key.
QString AutosaveIntervalKey();

class TAutoSaver : public QObject {
    Q_OBJECT
public:
    // Writes the copy of the offer in brief and lookups into folder (the instance's copy).
    TAutoSaver(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, QString instance, QString folder,
               std::chrono::milliseconds interval, QObject *parent = nullptr);
    ~TAutoSaver() override;

    // The offer in memory was just read from disk (a tender package, a work file): nothing of it
    // is lost without a copy, and the copy of the offer it replaced goes.
    void OfferLoaded();
    // The offer in memory was just restored from the copy in the folder: it stays as it is.
    void OfferRestored();
    // A completed work-file save or media write: the copy goes (after a write in flight).
    void OfferSaved();
    // The window closes and the user has decided about the offer: the copy goes, no more writes.
    void Discard();
    // The program must end at once (the session ends, the system terminates it): pending edits
    // are posted and the copy is written here and now when the offer has changes it lacks.
    void SaveNow();
    // While a long task runs (its progress bar lets events through), no copy is taken of an offer
    // the task has only half changed; the copy due meanwhile is taken when the task is over.
    void Pause(bool paused);

    // Takes the packets and hands them to the worker when the offer has posted changes that the
    // copy lacks and no write is in flight. True when a write started.
    bool WriteIfChanged();
    // Takes the packets of the datasets that changed, one after the other until about budget is
    // spent; true when all are taken, so that WriteIfChanged has next to nothing left to take. The
    // timer goes through it one turn of the event loop at a time: the first copy after a read,
    // which takes every dataset, never holds the window up for the sum of them.
    bool TakePackets(std::chrono::milliseconds budget);
    // Waits for a write in flight and takes its result.
    void WaitForWrite();
    // Whether the offer has posted changes that the copy lacks.
    bool HasChangesToCopy() const;
    // Whether a write is in flight.
    bool Writing() const { return static_cast<bool>(m_inFlight); }
    // The time the interface thread spent on the last copy's packets.
    std::chrono::nanoseconds LastSnapshotTime() const { return m_lastSnapshot; }
    std::chrono::milliseconds Interval() const { return m_interval; }
    const QString &Folder() const { return m_folder; }

Q_SIGNALS:
    // On the interface thread, once a copy is on disk or its write failed.
    void CopyWritten();
    void CopyFailed(const QString &message);

private:
    class Watch;
    struct Result;

    std::vector<quint64> stamps() const;
    void noteChange();
    void schedule();
    void due();
    void finished(Result &result);
    void rebase();

    TUiPort &m_ui;
    TDmBrief &m_brief;
    TdmPromLookup &m_lookups;
    QString m_instance;
    QString m_folder;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<Watch> m_watch;
    std::vector<TovClient *> m_watched;

    std::vector<quint64> m_copied;   // the stamps of what the copy (or the disk) holds
    std::vector<quint64> m_seen;     // the stamps last looked at
    std::vector<quint64> m_writing;  // the stamps of the write in flight
    QElapsedTimer m_firstChange;     // since the first change the copy lacks (invalid: none)
    QElapsedTimer m_lastChange;
    QElapsedTimer m_lastWrite;
    QTimer m_timer;
    bool m_stopped = false;
    bool m_paused = false;

    TPacketCache m_packets;                         // interface thread
    std::shared_ptr<TFileBytesCache> m_bytes;       // the worker's
    std::shared_ptr<Result> m_inFlight;
    QThreadPool m_worker;                           // one thread
    std::chrono::nanoseconds m_lastSnapshot{0};
};
