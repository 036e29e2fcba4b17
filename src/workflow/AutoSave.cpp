#include "AutoSave.h"

#include "BriefData.h"
#include "Errors.h"
#include "UiPort.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kDefaultInterval = 60s;

int positiveSeconds(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

} // namespace

QString AutosaveIntervalKey()
{
    return u"Autosave/IntervalSeconds"_s;
}

std::chrono::milliseconds AutosaveInterval(const QSettings &settings)
{
    if (const int seconds = positiveSeconds(qEnvironmentVariable("LYSSOR_AUTOSAVE_SECONDS")))
        return std::chrono::seconds(seconds);
    if (const int seconds = positiveSeconds(settings.value(AutosaveIntervalKey()).toString()))
        return std::chrono::seconds(seconds);
    return kDefaultInterval;
}

// Every change of the offer's records reaches the datasets' listeners; the stamps tell a posted
// change from a scroll or an edit still in progress.
class TAutoSaver::Watch : public TDataSetObserver {
public:
    explicit Watch(TAutoSaver &saver) : m_saver(saver) {}
    void activeChanged() override { m_saver.noteChange(); }
    void dataSetChanged() override { m_saver.noteChange(); }

private:
    TAutoSaver &m_saver;
};

// What the worker hands back: filled on the worker, read on the interface thread once it is done.
struct TAutoSaver::Result {
    QString error;
    bool failed = false;
    bool taken = false;   // the interface thread has dealt with it
};

TAutoSaver::TAutoSaver(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, QString instance, QString folder,
                       std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_ui(ui), m_brief(brief), m_lookups(lookups), m_instance(std::move(instance)),
      m_folder(std::move(folder)), m_interval(std::max(interval, std::chrono::milliseconds(100))),
      m_watch(std::make_unique<Watch>(*this)), m_bytes(std::make_shared<TFileBytesCache>())
{
    m_worker.setMaxThreadCount(1);
    // The thread stays for the program's life; starting one per write would cost more than a write.
    m_worker.setExpiryTimeout(-1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TAutoSaver::due);
    m_watched = {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                 brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion};
    for (TovClient *ds : lookups.PackageDataSets())
        m_watched.push_back(ds);
    for (TovClient *ds : m_watched)
        ds->AddObserver(m_watch.get());
    rebase();
}

TAutoSaver::~TAutoSaver()
{
    for (TovClient *ds : m_watched)
        ds->RemoveObserver(m_watch.get());
    m_worker.waitForDone();
}

std::vector<quint64> TAutoSaver::stamps() const
{
    std::vector<quint64> result;
    result.reserve(m_watched.size());
    for (const TovClient *ds : m_watched)
        result.push_back(ds->DataStamp());
    return result;
}

bool TAutoSaver::HasChangesToCopy() const
{
    return !m_stopped && stamps() != m_copied;
}

void TAutoSaver::rebase()
{
    m_copied = stamps();
    m_seen = m_copied;
    m_firstChange.invalidate();
    m_timer.stop();
}

void TAutoSaver::noteChange()
{
    if (m_stopped)
        return;
    std::vector<quint64> now = stamps();
    if (now == m_seen)
        return;   // a scroll, a filter, an edit begun or cancelled
    m_seen = std::move(now);
    m_lastChange.start();
    if (!m_firstChange.isValid())
        m_firstChange.start();
    schedule();
}

void TAutoSaver::schedule()
{
    if (m_stopped || m_paused || m_inFlight || !m_firstChange.isValid())
        return;   // a write in flight schedules the next one when it is done
    const qint64 interval = m_interval.count();
    const qint64 quiet = interval / 4;
    qint64 due = std::min(quiet - m_lastChange.elapsed(), interval - m_firstChange.elapsed());
    if (m_lastWrite.isValid())
        due = std::max(due, quiet - m_lastWrite.elapsed());
    m_timer.start(static_cast<int>(std::clamp<qint64>(due, 0, interval)));
}

bool TAutoSaver::WriteIfChanged()
{
    if (m_stopped || m_inFlight)
        return false;
    std::vector<quint64> now = stamps();
    if (now == m_copied || !m_brief.cdsProsforesM->Active()) {
        m_firstChange.invalidate();
        return false;
    }
    QElapsedTimer spent;
    spent.start();
    auto snapshot = std::make_shared<const TRecoverySnapshot>(
        TakeRecoverySnapshot(m_brief, m_lookups, m_instance, &m_packets));
    m_lastSnapshot = std::chrono::nanoseconds(spent.nsecsElapsed());

    m_writing = std::move(now);
    m_seen = m_writing;
    m_firstChange.invalidate();
    m_lastWrite.start();
    auto result = std::make_shared<Result>();
    m_inFlight = result;
    // The snapshot goes to the worker whole, so that the packets it releases are freed there.
    m_worker.start([this, snapshot = std::move(snapshot), result, folder = m_folder, bytes = m_bytes] {
        try {
            WriteRecoverySnapshot(*snapshot, folder, bytes.get());
        } catch (const EDatabaseError &e) {
            result->failed = true;
            result->error = e.message();
        } catch (const std::exception &e) {
            result->failed = true;
            result->error = QString::fromLocal8Bit(e.what());
        }
        // Dropped with the saver when it is gone; WaitForWrite may have taken the result already.
        QMetaObject::invokeMethod(this, [this, result] { finished(*result); }, Qt::QueuedConnection);
    });
    return true;
}

bool TAutoSaver::TakePackets(std::chrono::milliseconds budget)
{
    return m_packets.Refresh(m_watched, budget);
}

void TAutoSaver::Pause(bool paused)
{
    m_paused = paused;
    if (paused)
        m_timer.stop();
    else
        schedule();
}

void TAutoSaver::due()
{
    if (m_stopped || m_paused || m_inFlight)
        return;
    // The rest in a later turn, after whatever the user did meanwhile.
    constexpr std::chrono::milliseconds kTurn(30);
    if (!TakePackets(kTurn)) {
        m_timer.start(0);
        return;
    }
    WriteIfChanged();
}

void TAutoSaver::WaitForWrite()
{
    if (!m_inFlight)
        return;
    m_worker.waitForDone();
    finished(*m_inFlight);
}

void TAutoSaver::finished(Result &result)
{
    if (result.taken)
        return;
    result.taken = true;
    if (m_inFlight.get() == &result)
        m_inFlight.reset();
    if (m_stopped)
        return;
    if (result.failed) {
        // Told where it does not interrupt; the next change or the next interval tries again.
        m_ui.SetStatusText(u"Το αντίγραφο ανάκτησης δεν γράφτηκε: %1"_s.arg(result.error), false);
        if (!m_firstChange.isValid())
            m_firstChange.start();
        m_lastChange.start();
        Q_EMIT CopyFailed(result.error);
    } else {
        m_copied = m_writing;
        Q_EMIT CopyWritten();
    }
    if (stamps() != m_copied && !m_firstChange.isValid())
        m_firstChange.start();
    schedule();
}

void TAutoSaver::OfferLoaded()
{
    WaitForWrite();
    RemoveRecoveryCopy(m_folder);
    m_stopped = false;
    rebase();
}

void TAutoSaver::OfferRestored()
{
    WaitForWrite();
    m_stopped = false;
    rebase();
}

void TAutoSaver::OfferSaved()
{
    WaitForWrite();
    RemoveRecoveryCopy(m_folder);
    rebase();
}

void TAutoSaver::Discard()
{
    WaitForWrite();
    RemoveRecoveryCopy(m_folder);
    m_stopped = true;
    m_timer.stop();
}

void TAutoSaver::SaveNow()
{
    WaitForWrite();
    m_timer.stop();
    if (!m_brief.cdsProsforesM->Active())
        return;
    // The edits in progress go in: nobody will type them again.
    for (TovClient *ds : {m_brief.cdsProsforesM, m_brief.cdsProsforesD, m_brief.cdsSupplier,
                          m_brief.cdsProsfPapers, m_brief.cdsProsfEidhAntal, m_brief.cdsProsfEidhExa})
        if ((ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
            && !IgnoringErrors([ds] { ds->CheckBrowseMode(); }))
            ds->Cancel();
    std::vector<quint64> now = stamps();
    if (now == m_copied)
        return;
    WriteRecoverySnapshot(TakeRecoverySnapshot(m_brief, m_lookups, m_instance, &m_packets), m_folder, m_bytes.get());
    m_copied = std::move(now);
    m_seen = m_copied;
    m_firstChange.invalidate();
}
