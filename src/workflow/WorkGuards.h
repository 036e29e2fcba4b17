#pragma once

// Small guards shared by the work-file and media workflows: a step whose failure is ignored, the
// widgets of datasets held back during a bulk change, a string restored on every exit path.

#include "ovClientU.h"

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Runs a step whose failure the workflow ignores (our errors and the silent cancel alike).
template <typename Step>
bool IgnoringErrors(Step step)
{
    try {
        step();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Holds back the widgets of several datasets at once while a workflow refills them (one dataset:
// TControlsGuard).
class TControlsHeld {
public:
    explicit TControlsHeld(std::initializer_list<TovClient *> dataSets) : m_dataSets(dataSets)
    {
        for (TovClient *ds : m_dataSets)
            ds->DisableControls();
    }
    ~TControlsHeld()
    {
        for (TovClient *ds : m_dataSets)
            ds->EnableControls();
    }
    TControlsHeld(const TControlsHeld &) = delete;
    TControlsHeld &operator=(const TControlsHeld &) = delete;

private:
    std::vector<TovClient *> m_dataSets;
};

// Sets a flag for the guard's life.
class TFlagSet {
public:
    explicit TFlagSet(bool &flag) : m_flag(flag) { m_flag = true; }
    ~TFlagSet() { m_flag = false; }
    TFlagSet(const TFlagSet &) = delete;
    TFlagSet &operator=(const TFlagSet &) = delete;

private:
    bool &m_flag;
};

// Suspends a dataset event for the guard's life.
class TEventSuspended {
public:
    explicit TEventSuspended(TovClient::DataSetEvent &event) : m_event(event), m_saved(std::exchange(event, nullptr)) {}
    ~TEventSuspended() { m_event = std::move(m_saved); }
    TEventSuspended(const TEventSuspended &) = delete;
    TEventSuspended &operator=(const TEventSuspended &) = delete;

private:
    TovClient::DataSetEvent &m_event;
    TovClient::DataSetEvent m_saved;
};

// Runs an action when the guard goes, on every exit path; the action's own failure is ignored.
class TOnExit {
public:
    explicit TOnExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~TOnExit() { IgnoringErrors(m_action); }
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    std::function<void()> m_action;
};

// Holds back a dataset's AfterScroll while a workflow walks its records, and fires it once when
// the guard goes, on the record the walk left current: what follows the current record (the
// filter of the records below it, an open components window) is rebuilt once, not per record.
class TScrollsFolded {
public:
    explicit TScrollsFolded(TovClient &dataSet) : m_dataSet(dataSet), m_suspended(std::in_place, dataSet.AfterScroll) {}
    ~TScrollsFolded()
    {
        m_suspended.reset();
        if (m_dataSet.Active() && m_dataSet.AfterScroll)
            IgnoringErrors([this] { m_dataSet.AfterScroll(m_dataSet); });
    }
    TScrollsFolded(const TScrollsFolded &) = delete;
    TScrollsFolded &operator=(const TScrollsFolded &) = delete;

private:
    TovClient &m_dataSet;
    std::optional<TEventSuspended> m_suspended;
};
