#pragma once

#include "DataPacket.h"

#include <QVariant>

#include <initializer_list>
#include <vector>

namespace packettest {

// Row values given as QVariants, held as a packet's row holds them.
inline std::vector<TRecordValue> values(std::initializer_list<QVariant> list)
{
    std::vector<TRecordValue> out;
    out.reserve(list.size());
    for (const QVariant &v : list)
        out.emplace_back(v);
    return out;
}

} // namespace packettest
