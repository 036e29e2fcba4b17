/*
 * Construction makes this listener the thread's current one; destruction restores the one it hid.
 */
#include "Heartbeat.h"

thread_local THeartbeat *THeartbeat::s_listener = nullptr;

THeartbeat::THeartbeat(std::function<void()> listener) : m_listener(std::move(listener)), m_outer(s_listener)
{
    s_listener = this;
}

THeartbeat::~THeartbeat() { s_listener = m_outer; }
