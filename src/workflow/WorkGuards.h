#pragma once

// Small guards shared by the work-file and media workflows: a step whose failure is ignored and the
// widgets of datasets held back during a bulk change. A value changed for a while is restored by
// Qt's own QScopedValueRollback, an action on every exit path by qScopeGuard.

#include "ovClientU.h"

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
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
