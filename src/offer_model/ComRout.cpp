#include "ComRout.h"

#include "Errors.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

long double RoundDecimals(int digits, long double value, long double half)
{
    if (value == 0)
        return 0;
    qint64 c = 1;
    for (int i = 0; i < digits && i < 18; ++i)
        c *= 10;
    const long double t = value > 0 ? 1 - half : half - 1;
    const long double scaled = value * c + t;
    constexpr long double limit = 9223372036854775808.0L;   // 2^63
    if (!(scaled > -limit && scaled < limit))
        throw EDatabaseError(u"Μη έγκυρη πράξη δεκαδικών αριθμών: το αποτέλεσμα είναι πολύ μεγάλο"_s);
    return std::trunc(scaled) / c;
}

namespace {

constexpr qint32 kPow9_7 = 9 * 9 * 9 * 9 * 9 * 9 * 9;   // choices of the seven digits after the first
constexpr qint32 kKeyCount = 8 * kPow9_7;

struct LocalKeys {
    // One generator seeded from the clock once: a fresh seed per key is not needed for new keys,
    // only uniqueness is, and the record below guarantees it without any pause.
    std::mt19937_64 generator{static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    std::uniform_int_distribution<qint32> draw{0, kKeyCount - 1};
    // One bit per key that can be drawn (under 5 MB, made at the first key): a read of a large
    // tender draws a key per line and component, and a set of them cost a node each.
    std::vector<std::uint64_t> taken;
    // The index the next new key tries first, drawn one key early so that its bit can be on its
    // way to the cache meanwhile: in a large read the record data pushes the bits out of it.
    qint32 next = -1;

    std::uint64_t &word(qint32 index)
    {
        if (taken.empty())
            taken.resize(static_cast<std::size_t>(kKeyCount / 64 + 1));
        return taken[static_cast<std::size_t>(index) / 64];
    }

    // Marks the index-th key taken; false when it was already.
    bool take(qint32 index)
    {
        std::uint64_t &w = word(index);
        const std::uint64_t bit = std::uint64_t(1) << (index % 64);
        if (w & bit)
            return false;
        w |= bit;
        return true;
    }

    qint32 drawIndex()
    {
        const qint32 index = next >= 0 ? next : draw(generator);
        next = draw(generator);
        __builtin_prefetch(&word(next), 1);
        return index;
    }
};

LocalKeys &localKeys()
{
    static LocalKeys keys;
    return keys;
}

// The index-th key: first digit 1..8, then seven digits 0..8, read as decimal and negated.
qint32 keyAt(qint32 index)
{
    qint32 first = index / kPow9_7 + 1;
    qint32 rest = index % kPow9_7;
    qint32 digits = 0;
    qint32 scale = 1;
    for (int i = 0; i < 7; ++i) {
        digits += (rest % 9) * scale;
        rest /= 9;
        scale *= 10;
    }
    return -(first * 10'000'000 + digits);
}

} // namespace

qint32 NewLocalKey()
{
    LocalKeys &keys = localKeys();
    for (;;) {
        const qint32 index = keys.drawIndex();
        if (keys.take(index))
            return keyAt(index);
    }
}

void ReserveLocalKey(qint64 key)
{
    // Only keys of the local shape can collide with a new one: a first digit 1..8, then seven
    // digits 0..8.
    if (key < -88'888'888 || key > -10'000'000)
        return;
    qint64 digits = -key;
    const auto first = static_cast<qint32>(digits / 10'000'000);
    digits %= 10'000'000;
    qint32 rest = 0;
    for (qint32 scale = 1; digits > 0; digits /= 10, scale *= 9) {
        if (digits % 10 == 9)
            return;
        rest += static_cast<qint32>(digits % 10) * scale;
    }
    localKeys().take((first - 1) * kPow9_7 + rest);
}

bool PriceCounts(const QVariant &price)
{
    return !price.isNull() && !price.toString().isEmpty() && price.toDouble() != 0;
}

bool IsPricedLine(const QVariant &price, const QVariant &supplierPrice)
{
    return PriceCounts(price) && PriceCounts(supplierPrice);
}

QString CountOf(qint64 count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 || count == -1 ? one : many);
}
