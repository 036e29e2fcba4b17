#pragma once

#include "FieldTypes.h"

#include <QByteArray>
#include <QStringView>
#include <QVariant>

#include <vector>

// JSON output for the command-line companion: a small streaming writer and the JSON text of
// dataset values (numbers, shortest round-trip floats, ISO dates, base64 blobs, null).

class JsonWriter {
public:
    explicit JsonWriter(QByteArray &out) : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView name);
    void string(QStringView text);
    void number(qint64 value);
    void number(quint64 value);
    void number(double value);   // null when not finite
    void boolean(bool value);
    void null();
    void raw(QByteArrayView json);   // an already formatted JSON value
    void newline() { m_out.append('\n'); }
    // Starts the next element of the open container on a new line (after its comma).
    void breakBeforeNext() { m_break = true; }

private:
    void separate();

    QByteArray &m_out;
    std::vector<bool> m_first;   // per open container: no element written yet
    bool m_afterKey = false;
    bool m_break = false;
};

// A JSON string literal (quotes included), valid UTF-8.
QByteArray jsonString(QStringView text);
// The shortest text that reads back as the same double; "null" when not finite.
QByteArray jsonDouble(double value);
// A dataset value as JSON: integers and floats as numbers, BCD as a decimal string, dates
// "YYYY-MM-DD", times "HH:MM:SS.zzz", date-times "YYYY-MM-DDTHH:MM:SS.zzz", text as strings,
// other blobs base64, null as null.
QByteArray jsonFieldValue(const QVariant &value, TFieldType type);
