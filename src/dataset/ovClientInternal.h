#pragma once

// What the dataset's source files share among themselves; not part of its interface.

#include "Errors.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace ovclient {

// Natural-order keys are spaced out so that an insert between two records rarely renumbers.
inline constexpr std::int64_t kOrderGap = std::int64_t(1) << 32;

[[noreturn]] inline void raise(const QString &text) { throw EDatabaseError(text); }

// The text a stored value of a text field holds, without a copy when it is one.
inline QString storedText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? *static_cast<const QString *>(value.constData()) : value.toString();
}

} // namespace ovclient
