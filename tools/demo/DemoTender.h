#pragma once

#include <QString>

class TDmBrief;

// Writes a complete, realistic tender package into folder (created when missing): the seventeen
// reference tables, the tender header, `lines` offer lines with units and quantities, a supplier
// record, the required documents, per-agency quantities and, for a composite tender, components
// per item. The files come in both kinds an office hands out: plain binary packets and compressed
// containers. The same arguments give the same bytes.
void WriteDemoTender(const QString &folder, int lines, bool composite);

// What a supplier fills in before an offer can be saved, on an offer read from a demo package: the
// submission date and the participant's name, tax number and tax office.
void FillDemoParticipant(TDmBrief &brief);
// Gives line `index` (in view order) a quantity and a supplier price in the tender's unit, which
// gives the line its tender price too.
void PriceDemoLine(TDmBrief &brief, int index, double price, qint64 quantity = 10);
