#pragma once

// Creates the data modules of the offer side in start-up order (the reference tables, then the
// offer module) and sets dmPromLookup and DmBrief. Creating again replaces both with fresh ones.
void CreateDataModules();
// Frees both modules (the offer module first) and clears the instance pointers.
void DestroyDataModules();
