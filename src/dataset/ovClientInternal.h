#pragma once

// What the dataset's source files share among themselves; not part of its interface.

#include "Errors.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

struct TRecord;

namespace ovclient {

// Natural-order keys are spaced out so that an insert between two records rarely renumbers.
inline constexpr std::int64_t kOrderGap = std::int64_t(1) << 32;

[[noreturn]] inline void raise(const QString &text) { throw EDatabaseError(text); }

// The text a stored value of a text field holds, without a copy when it is one.
inline QString storedText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? *static_cast<const QString *>(value.constData()) : value.toString();
}

// The position of each version among a packet's rows, found by address.
class TRowIndex {
public:
    explicit TRowIndex(const std::vector<const TRecord *> &rows)
    {
        m_byAddress.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_byAddress.emplace_back(rows[i], i);
        std::sort(m_byAddress.begin(), m_byAddress.end());
    }
    // 0-based; npos when the version is not among the rows.
    std::size_t find(const TRecord *v) const
    {
        const auto at = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), std::make_pair(v, std::size_t(0)));
        return at != m_byAddress.end() && at->first == v ? at->second : npos;
    }
    static constexpr std::size_t npos = SIZE_MAX;

private:
    std::vector<std::pair<const TRecord *, std::size_t>> m_byAddress;
};

} // namespace ovclient
