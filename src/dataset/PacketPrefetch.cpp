/*
 * Loads a list of packet files in order on one background thread while the caller takes them one
 * by one. The same thread also frees objects handed back through Discard, so their destruction
 * leaves the caller's thread. Destruction stops the thread between files or while it waits.
 */
#include "PacketPrefetch.h"

#include "DataFiles.h"
#include "Heartbeat.h"

#include <chrono>

TPacketPrefetch::TPacketPrefetch(const QStringList &paths)
    : m_paths(paths), m_promises(static_cast<std::size_t>(paths.size())), m_taken(m_promises.size(), false)
{
    m_futures.reserve(m_promises.size());
    for (std::promise<packet::DataPacket> &p : m_promises)
        m_futures.push_back(p.get_future());
    if (m_paths.isEmpty())
        return;
    // Each load fulfils its promise with the packet or the load's exception, in list order.
    m_thread = std::jthread([this](std::stop_token stop) {
        for (std::size_t i = 0; i < m_promises.size() && !stop.stop_requested(); ++i) {
            try {
                m_promises[i].set_value(loadPacketFile(m_paths.at(static_cast<qsizetype>(i))));
            } catch (...) {
                m_promises[i].set_exception(std::current_exception());
            }
        }
        std::vector<std::shared_ptr<void>> done;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                // Returns only when stopped; the swapped batch is destroyed outside the lock so
                // Discard never waits on it.
                if (!m_discarded.wait(lock, stop, [this] { return !m_done.empty(); }))
                    return;
                done.swap(m_done);
            }
            done.clear();
        }
    });
}

TPacketPrefetch::~TPacketPrefetch()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

// A path is served from its first untaken slot, one slot per occurrence in the list; a path not
// listed or already taken is loaded here on the caller's thread.
packet::DataPacket TPacketPrefetch::Take(const QString &path)
{
    for (std::size_t i = 0; i < m_futures.size(); ++i) {
        if (m_taken[i] || m_paths.at(static_cast<qsizetype>(i)) != path)
            continue;
        m_taken[i] = true;
        // The window goes on repainting while the file is decoded.
        using namespace std::chrono_literals;
        while (m_futures[i].wait_for(20ms) != std::future_status::ready)
            THeartbeat::Beat();
        return m_futures[i].get();
    }
    return loadPacketFile(path);
}

void TPacketPrefetch::Discard(std::shared_ptr<void> done)
{
    if (!m_thread.joinable())
        return;   // no second thread: freed here
    {
        const std::scoped_lock lock(m_mutex);
        m_done.push_back(std::move(done));
    }
    m_discarded.notify_one();
}
