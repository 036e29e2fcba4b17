#pragma once

// Shared routines of the offer side.

#include <QString>
#include <QVariant>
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

// A price that counts on an offer line: filled, with text, and not zero.
bool PriceCounts(const QVariant &price);

// A priced offer line: both its price per tender unit (EIDOS_PRICE) and the supplier's unit price
// (EIDOS_PRICE_PROM) count. Only such lines go on the economic medium, and check-medium asks the
// same question of a medium's lines.
bool IsPricedLine(const QVariant &price, const QVariant &supplierPrice);

// A count and its noun in the right number: CountOf(1, "εγγραφή", "εγγραφές") is "1 εγγραφή",
// any other count takes the plural ("0 εγγραφές", "2 εγγραφές").
QString CountOf(qint64 count, const QString &one, const QString &many);
