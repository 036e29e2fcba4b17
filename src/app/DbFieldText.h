#pragma once

// How data-aware controls show a field's value as text and read typed text back. Only the
// conversion between text and value lives here; the dataset decides what a field accepts.

#include <QDate>
#include <QString>
#include <QVariant>

class TField;

// The text a control shows for a value of the field (null: empty).
QString FieldDisplayText(const TField *field, const QVariant &value);

// True for date and date-time fields.
bool IsDateField(const TField *field);
// True for integer and floating-point fields.
bool IsNumericField(const TField *field);

// Typed text back to a value for the field: empty text is null; numbers in the user's format
// (or with a point); dates in the order of SystemDateFormat. Text that does not convert is passed on as
// text, so the field raises its own error.
QVariant FieldValueFromText(const TField *field, const QString &text);

// A date typed by the user. The digits follow the display format's order of day, month and year
// (with or without separators); a two-digit year is read as a year from 1950 to 2049.
enum class TDateParse { Empty, Valid, Invalid };
TDateParse ParseDateText(const QString &text, const QString &displayFormat, QDate *date);

// The system's short date format in the platform's notation, each field at full width: under Greek
// settings "dd/mm/yyyy". Every date the windows show or read without a format of their own uses it.
QString SystemDateFormat();

// A display format in the platform's notation ("dd/mm/yyyy") as Qt's ("dd/MM/yyyy").
QString QtDateFormat(const QString &displayFormat);

// A naive date-time at midnight of a date, as the dataset keeps it.
QVariant DateValue(const QDate &date);
