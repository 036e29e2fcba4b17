#include "TextOrder.h"

namespace {

int sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// 0 for a character without an accent; otherwise its lower-case form, so that differently
// accented letters still come in a fixed order.
char16_t accentRank(QChar c)
{
    if (c.unicode() < 128)
        return 0;
    const QChar lower = c.toLower();
    return lower.decompositionTag() == QChar::Canonical ? lower.unicode() : 0;
}

} // namespace

QString textOrderKey(const QString &text)
{
    if (isAscii(text)) {
        qsizetype i = 0;
        while (i < text.size() && !(text[i] >= u'A' && text[i] <= u'Z'))
            ++i;
        if (i == text.size())
            return text;   // already its own key: shared, nothing allocated
        QString key = text;
        for (; i < key.size(); ++i)
            if (key[i] >= u'A' && key[i] <= u'Z')
                key[i] = QChar(key[i].unicode() + 32);
        return key;
    }
    QString key = text.normalized(QString::NormalizationForm_D);
    key.removeIf([](QChar c) { return c.isMark(); });
    return key.toCaseFolded();
}

int compareTextTies(QStringView a, QStringView b, bool caseInsensitive)
{
    if (a == b)   // the usual tie (the same text twice) needs no look at accents
        return 0;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = accentRank(a[i]);
        const char16_t y = accentRank(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (caseInsensitive)
        return 0;
    for (qsizetype i = 0; i < n; ++i) {
        const bool x = a[i].isLower();
        const bool y = b[i].isLower();
        if (a[i] != b[i] && x != y)
            return x ? -1 : 1;
    }
    return sign(a.compare(b, Qt::CaseSensitive));
}

int compareText(const QString &a, const QString &b, bool caseInsensitive)
{
    if (a == b)
        return 0;
    const int c = sign(QString::compare(textOrderKey(a), textOrderKey(b), Qt::CaseSensitive));
    return c != 0 ? c : compareTextTies(a, b, caseInsensitive);
}
