/*
 * Packet lookups: property returns the first dataset property whose name matches regardless of
 * case, or null. changeLog reads CHANGE_LOG as a list of qint64 and truncates each entry to 32
 * bits.
 */
#include "DataPacket.h"

namespace packet {

const Property *DataPacket::property(const QString &name) const
{
    for (const auto &p : properties)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

std::vector<std::uint32_t> DataPacket::changeLog() const
{
    std::vector<std::uint32_t> log;
    if (const auto *p = property(QStringLiteral("CHANGE_LOG"))) {
        const auto list = p->value.value<QList<qint64>>();
        log.reserve(list.size());
        for (qint64 v : list)
            log.push_back(static_cast<std::uint32_t>(v));
    }
    return log;
}

} // namespace packet
