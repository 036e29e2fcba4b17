#pragma once

// Small guards shared by the work-file and media workflows: a step whose failure is ignored and the
// widgets of datasets held back during a bulk change. A value changed for a while is restored by
// Qt's own QScopedValueRollback, an action on every exit path by qScopeGuard.

#include "ovClientU.h"

#include <QScopedValueRollback>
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

// Holds back a dataset's AfterScroll while a workflow walks its records, and fires it once when
// the guard goes, on the record the walk left current: what follows the current record (the
// filter of the records below it, an open components window) is rebuilt once, not per record.
class TScrollsFolded {
public:
    explicit TScrollsFolded(TovClient &dataSet)
        : m_dataSet(dataSet), m_suspended(std::in_place, dataSet.AfterScroll, TovClient::DataSetEvent())
    {
    }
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
    std::optional<QScopedValueRollback<TovClient::DataSetEvent>> m_suspended;
};
