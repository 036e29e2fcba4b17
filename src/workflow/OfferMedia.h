#pragma once

// The offer media ("&Δημιουργία δισκετών προσφοράς..."): the economic medium with the priced lines,
// its archive copy, then the technical medium with every price at zero, and its archive copy.

class TDmBrief;
class TdmPromLookup;
class TUiPort;

// Checks the offer, then writes the media as the user answers the questions and choosers. Lines
// without both prices are deleted from memory before the economic medium; every price is zero in
// memory after the technical one. True when both media were written; false when the user stopped
// at a question or a chooser. Errors propagate. SavesFolder is back at the tree's root on return.
bool WriteOfferMedia(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);
