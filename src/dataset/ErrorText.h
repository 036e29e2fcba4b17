#pragma once

// The one place where the exception being handled becomes the text the user reads.

#include "Errors.h"

#include <QString>

#include <exception>
#include <optional>

// Call inside a catch block: our error's message, or the text of any other standard exception;
// nothing for the silent cancel, which is shown to no one. Anything else thrown goes on up.
inline std::optional<QString> CurrentErrorText()
{
    try {
        throw;
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const EDatabaseError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}
