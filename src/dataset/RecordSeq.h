#pragma once

#include <cstddef>
#include <vector>

struct TRecord;

// The records of a dataset's view in order, kept in blocks so that a post into the middle of a
// large ordered dataset moves a few hundred pointers instead of all of them. The first position
// of each block is worked out only as far as a lookup needs it, so that a run of posts near the
// start (an import that inserts before the current record) does not renumber every block each
// time. Positions are 0-based; searches take a predicate that is true for a leading run of the
// sequence.
class TRecordSeq {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return size() == 0; }
    TRecord *operator[](std::size_t pos) const;

    TRecord *back() const { return m_blocks.back().back(); }
    void set(std::size_t pos, TRecord *record);
    void push_back(TRecord *record) { insert(size(), record); }

    // Walks the records in order.
    class const_iterator {
    public:
        const_iterator(const TRecordSeq *seq, std::size_t block, std::size_t index)
            : m_seq(seq), m_block(block), m_index(index) {}
        TRecord *operator*() const { return m_seq->m_blocks[m_block][m_index]; }
        const_iterator &operator++()
        {
            if (++m_index == m_seq->m_blocks[m_block].size()) {
                ++m_block;
                m_index = 0;
            }
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        const TRecordSeq *m_seq;
        std::size_t m_block;
        std::size_t m_index;
    };
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_blocks.size(), 0}; }

    void clear();
    // Replaces the content (already in order).
    void assign(std::vector<TRecord *> records);
    void insert(std::size_t pos, TRecord *record);
    void erase(std::size_t pos);

    // The first position whose record does not satisfy pred (size() when all do).
    template <typename Pred>
    std::size_t partitionPoint(Pred pred) const
    {
        std::size_t lo = 0, hi = m_blocks.size();
        while (lo < hi) {   // first block whose last record fails pred
            const std::size_t mid = (lo + hi) / 2;
            if (pred(m_blocks[mid].back()))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == m_blocks.size())
            return size();
        const std::vector<TRecord *> &b = m_blocks[lo];
        std::size_t l = 0, h = b.size();
        while (l < h) {
            const std::size_t mid = (l + h) / 2;
            if (pred(b[mid]))
                l = mid + 1;
            else
                h = mid;
        }
        return start(lo) + l;
    }

    // Position of record by a scan, or size() when absent.
    std::size_t find(const TRecord *record) const;

private:
    static constexpr std::size_t kBlock = 512;
    std::size_t blockOf(std::size_t pos) const;
    std::size_t start(std::size_t block) const;
    // Block `block` changed its size or the blocks after it moved: later starts are stale.
    void changedAt(std::size_t block);

    std::vector<std::vector<TRecord *>> m_blocks;   // never an empty block
    // First position of each block; entries after m_known are stale and filled in on demand.
    mutable std::vector<std::size_t> m_starts{0};
    mutable std::size_t m_known = 0;
    std::size_t m_size = 0;
};
