#pragma once

// The tools above the offer lines: alternative lines, numbering, the components view and the
// per-agency breakdown. What they do to the data lives here; the window's dialogs only show it.

#include <functional>

class TDmBrief;
class TdmPromLookup;

// Adds an alternative line for the item of the current offer line: the tender's data, the
// supplier's quantity, unit and unit relation, factories and country are copied; prices, VAT,
// the supplier's code, description and text are not. The line carries 999 until renumbered.
// When a value or the post is refused, the new line stays in insert state with what was set.
void InsertAlternativeLine(TDmBrief &brief);

// The tender lets the supplier see the components and price their spare parts.
bool ComponentsViewEnabled(TDmBrief &brief);

// What the components view needs of its dialog.
class TComponentsView {
public:
    virtual ~TComponentsView() = default;
    // The tender's components and their text read-only; the spare parts and their text editable.
    virtual void SetEditableParts() = 0;
    // Shown, not modal.
    virtual void ShowView() = 0;
};

// Filters the components to the current offer line and the spare parts to the current component.
void FilterComponents(TDmBrief &brief);

// Shows the components of the current offer line in the dialog that view() gives (creating it
// when there is none), when the tender allows. The dialog is shown even when filtering fails;
// the error is raised after it.
void ShowComponentsView(TDmBrief &brief, const std::function<TComponentsView &()> &view);

// Filters the per-agency quantities to the item of the current offer line; errors are ignored.
void FilterAgencyLines(TDmBrief &brief, TdmPromLookup &lookups);
