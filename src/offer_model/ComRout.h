#pragma once

// Shared routines of the offer side.

#include <QtGlobal>

// Rounds value to digits decimals: trunc(value * 10^digits + (1 - half)) / 10^digits, the added
// term taking the sign of value; with half 0.5 halves go away from zero (2.125 -> 2.13). Computed
// in extended precision. Raises when the scaled value does not fit a 64-bit integer.
long double RoundDecimals(int digits, long double value, long double half = 0.5L);

// A new local key for records made on the supplier side: a negative eight-digit number whose
// digits are 0 to 8, the first not 0 (-88888888 .. -10000000). Never a key handed out before in
// this run, nor one reserved with ReserveLocalKey.
qint32 NewLocalKey();

// Marks a key as in use (a RECSN that reached the offer datasets some other way, e.g. from a file),
// so that NewLocalKey does not hand it out.
void ReserveLocalKey(qint64 key);
