#pragma once

#include <QString>

// Writes a complete, realistic tender package into folder (created when missing): the seventeen
// reference tables, the tender header, `lines` offer lines with units and quantities, a supplier
// record, the required documents, per-agency quantities and, for a composite tender, components
// per item. The files come in both kinds an office hands out: plain binary packets and compressed
// containers. The same arguments give the same bytes.
void WriteDemoTender(const QString &folder, int lines, bool composite);
