#pragma once

// Dataset files decoded on a thread of their own, one after another in the order given, while the
// caller works with the ones before: a read that copies some files record by record and loads
// others spends much of its time decoding, which the second processor can do meanwhile. What the
// caller is done with is freed there too, after the files.

#include "DataPacket.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPacketPrefetch {
public:
    explicit TPacketPrefetch(const QStringList &paths);
    // Stops after the file under way and waits for the thread.
    ~TPacketPrefetch();
    TPacketPrefetch(const TPacketPrefetch &) = delete;
    TPacketPrefetch &operator=(const TPacketPrefetch &) = delete;

    // The packet of the file, as loadPacketFile gives it or with the error it raises. A file of the
    // list is waited for (the waiting thread's heartbeat beats meanwhile) and can be taken once;
    // any other file, or one taken already, is decoded here and now.
    packet::DataPacket Take(const QString &path);
    // Frees what the caller no longer needs on the second thread: the rows of a packet were made
    // there, and freeing them costs nearly what making them did.
    void Discard(std::shared_ptr<void> done);

private:
    const QStringList m_paths;   // read by both threads: never changed, never detached
    std::vector<std::promise<packet::DataPacket>> m_promises;
    std::vector<std::future<packet::DataPacket>> m_futures;
    std::vector<bool> m_taken;
    std::mutex m_mutex;
    std::condition_variable_any m_discarded;
    std::vector<std::shared_ptr<void>> m_done;   // under m_mutex
    std::jthread m_thread;
};
