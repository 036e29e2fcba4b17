#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: its message is the text the error box shows.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A file or stream could not be read or written (missing file, short read, damaged packet).
class EFileError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The silent cancel: stops an operation, and the error box shows nothing.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Raises the silent cancel (the platform's Abort).
[[noreturn]] inline void Abort() { throw EAbort(); }
