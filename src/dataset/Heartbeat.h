#pragma once

#include <functional>

// Long loops of the engine over a packet (encoding and decoding its rows) beat now and then; a
// listener on the same thread hears each beat. The window's progress listens, so that it repaints
// inside one large file. Beats come from loops over packets only, never from the middle of a
// change to a dataset, and a listener must not throw.
class THeartbeat {
public:
    // Listens on this thread for as long as it lives; an outer listener resumes afterwards.
    explicit THeartbeat(std::function<void()> listener);
    ~THeartbeat();
    THeartbeat(const THeartbeat &) = delete;
    THeartbeat &operator=(const THeartbeat &) = delete;

    // Every so many rows of a loop: tells this thread's listener, if there is one.
    static void Rows(unsigned long long row)
    {
        if ((row & (kRowsPerBeat - 1)) == 0)
            Beat();
    }

    // A beat now, for a thread that waits on work done on another one.
    static void Beat()
    {
        if (s_listener)
            s_listener->m_listener();
    }

private:
    static constexpr unsigned long long kRowsPerBeat = 2048;
    static thread_local THeartbeat *s_listener;
    std::function<void()> m_listener;
    THeartbeat *m_outer;
};
