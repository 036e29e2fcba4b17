#pragma once

// The offer media ("&Δημιουργία δισκετών προσφοράς..."): the economic medium with the priced lines,
// its archive copy, then the technical medium with every price at zero, and its archive copy.

#include <QString>

#include <functional>
#include <vector>

class TDmBrief;
class TdmPromLookup;
class TUiPort;

// Checks the offer, then writes the media as the user answers the questions and choosers. Lines
// without both prices are deleted from memory before the economic medium; every price is zero in
// memory after the technical one. True when both media were written; false when the user stopped
// at a question or a chooser. Errors propagate. SavesFolder is back at the tree's root on return.
bool WriteOfferMedia(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);

// A mounted volume as the technical medium's chooser sees it.
struct TMountedVolume {
    QString root;
    bool removable = false;   // a stick, card or disc the desktop mounted, and writable
};
// The mounted volumes (the system's by default; tests put their own here).
extern std::function<std::vector<TMountedVolume>()> MountedVolumes;
// Where the technical medium's chooser opens: the first removable volume, else the user's documents
// folder; never the root of the file system. Ends in a separator.
QString TechnicalMediumStartFolder();
