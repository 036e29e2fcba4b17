#pragma once

// Alphabetical order of text as the index orders use it. Letters compare by their base letter
// first, so accents and letter case never split a letter from itself ("Έλεγχος" sorts among the
// Ε, "ς" with "σ"); on equal letters, unaccented comes before accented, lower case before upper
// case, and the code points settle the rest. Latin text keeps its usual order.

#include <QString>

// The text reduced to its base letters (no accents, case-folded). Comparing two keys code point by
// code point gives the first level of the order; sorting computes it once per value.
QString textOrderKey(const QString &text);

// The order of two texts whose keys are equal: accents, then (unless caseInsensitive) letter case
// and code points. 0 only for texts that the order treats as the same.
int compareTextTies(QStringView a, QStringView b, bool caseInsensitive);

// The whole comparison (-1, 0, 1), computing the keys on the spot.
int compareText(const QString &a, const QString &b, bool caseInsensitive);
