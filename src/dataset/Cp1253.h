#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 1253 (Windows Greek), the single-byte code page of every text value in our packets.
// The bytes the code page leaves undefined decode to U+F700 + byte and encode back, so any byte
// string survives a decode/encode round trip.

QString decodeCp1253(QByteArrayView bytes);

// Appends the code page bytes of `text` to `out`. Returns false, having appended nothing, when a
// character has no byte in the code page; nothing is ever replaced silently.
bool appendCp1253(QStringView text, QByteArray &out);

// The code page bytes of `text`; on a character the code page lacks, *ok is false and the result
// empty. Without `ok` such a character throws EDatabaseError.
QByteArray encodeCp1253(QStringView text, bool *ok = nullptr);

// True when every character of `text` has a byte in the code page.
bool isCp1253Encodable(QStringView text);

// The error the packet writers raise for a text value that the code page cannot hold.
[[noreturn]] void throwNotCp1253(const QString &fieldName);
