/*
 * Keeps a view's record pointers in blocks of at most 1024 and caches each block's first position
 * in m_starts, valid only up to index m_known. Lookups either extend that cache forward through
 * start() or binary-search the part already known. Every edit calls changedAt to pull m_known back
 * to the block it touched, so later starts are recomputed lazily. Only blockOf and start fill
 * m_starts, which is why reads may index m_starts[b] directly after blockOf.
 */
#include "RecordSeq.h"

#include <algorithm>

// Fills starts from m_known up to block; block may equal m_blocks.size(), which gives the total
// size.
std::size_t TRecordSeq::start(std::size_t block) const
{
    for (; m_known < block; ++m_known)
        m_starts[m_known + 1] = m_starts[m_known] + m_blocks[m_known].size();
    return m_starts[block];
}

// A pos at or past size() lands in the last block. Example: block sizes 512, 512, 3 with only the
// first start known and pos 600: 600 ≥ 0+512, so start(1) records 512; 600 < 1024, so block 1 is
// returned.
std::size_t TRecordSeq::blockOf(std::size_t pos) const
{
    // Among the known starts, the last one <= pos; past them, walk on only as far as pos.
    if (pos < m_starts[m_known]) {
        const auto known = m_starts.begin() + static_cast<std::ptrdiff_t>(m_known) + 1;
        return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), known, pos) - m_starts.begin()) - 1;
    }
    while (m_known + 1 < m_blocks.size() && pos >= m_starts[m_known] + m_blocks[m_known].size())
        start(m_known + 1);
    return m_known;
}

void TRecordSeq::changedAt(std::size_t block)
{
    m_starts.resize(m_blocks.size() + 1);
    // Capped at the last block because an erase may have removed block `block` itself.
    m_known = std::min({m_known, block, m_blocks.empty() ? 0 : m_blocks.size() - 1});
}

TRecord *TRecordSeq::operator[](std::size_t pos) const
{
    const std::size_t b = blockOf(pos);
    return m_blocks[b][pos - m_starts[b]];
}

void TRecordSeq::set(std::size_t pos, TRecord *record)
{
    const std::size_t b = blockOf(pos);
    m_blocks[b][pos - m_starts[b]] = record;
}

void TRecordSeq::clear()
{
    m_blocks.clear();
    m_starts.assign(1, 0);
    m_known = 0;
    m_size = 0;
}

void TRecordSeq::assign(std::vector<TRecord *> records)
{
    clear();
    for (std::size_t i = 0; i < records.size(); i += kBlock) {
        const std::size_t end = std::min(records.size(), i + kBlock);
        m_blocks.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                              records.begin() + static_cast<std::ptrdiff_t>(end));
    }
    m_size = records.size();
    changedAt(0);
}

void TRecordSeq::insert(std::size_t pos, TRecord *record)
{
    if (m_blocks.empty()) {
        m_blocks.push_back({record});
        m_size = 1;
        changedAt(0);
        return;
    }
    // At a block boundary the record joins the end of the previous block.
    std::size_t b = pos >= size() ? m_blocks.size() - 1 : blockOf(pos);
    if (b > 0 && pos == start(b))
        --b;
    std::vector<TRecord *> &block = m_blocks[b];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(pos - start(b)), record);
    // A block of 1025 keeps its first 512, and the other 513 become a new block right after it.
    if (block.size() > 2 * kBlock) {
        std::vector<TRecord *> tail(block.begin() + static_cast<std::ptrdiff_t>(kBlock), block.end());
        block.resize(kBlock);
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
    }
    ++m_size;
    changedAt(b);
}

void TRecordSeq::erase(std::size_t pos)
{
    const std::size_t b = blockOf(pos);
    std::vector<TRecord *> &block = m_blocks[b];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(pos - m_starts[b]));
    --m_size;
    // Dropping the emptied block keeps the rule that no block is empty.
    if (block.empty())
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
    changedAt(b);
}

std::size_t TRecordSeq::find(const TRecord *record) const
{
    std::size_t pos = 0;
    for (const auto &block : m_blocks) {
        const auto it = std::find(block.begin(), block.end(), record);
        if (it != block.end())
            return pos + static_cast<std::size_t>(it - block.begin());
        pos += block.size();
    }
    return pos;
}
