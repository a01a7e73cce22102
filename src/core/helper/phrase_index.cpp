#include "phrase_index.h"

#include <QtConcurrent>

bool PhraseIndex::isWordUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

char16_t PhraseIndex::foldWordUnit(char16_t c)
{
    switch (c) {
    case 0x064A:
    case 0x0649:
        return 0x06CC;
    case 0x0643:
        return 0x06A9;
    case 0x0623:
    case 0x0625:
    case 0x0622:
        return 0x0627;
    default:
        break;
    }
    if (c >= 0x064B && c <= 0x0652)
        return 0;
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + (u'a' - u'A'));
    // No other unit of the class has a lower-case mapping.
    return c;
}

PhraseIndex::PhraseIndex(const QString &text) : m_text(text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(m_text.constData());
    const int n = int(m_text.size());
    m_starts.reserve(n / 6 + 1);
    m_ends.reserve(n / 6 + 1);
    m_wordIds.reserve(n / 6 + 1);

    QString folded;
    folded.reserve(64);
    int i = 0;
    while (i < n) {
        if (!isWordUnit(units[i])) {
            ++i;
            continue;
        }
        const int start = i;
        folded.resize(0);
        for (; i < n && isWordUnit(units[i]); ++i) {
            if (const char16_t f = foldWordUnit(units[i]))
                folded.append(QChar(f));
        }
        auto it = m_ids.constFind(folded);
        if (it == m_ids.constEnd())
            it = m_ids.insert(folded, int(m_ids.size()));
        m_starts.push_back(start);
        m_ends.push_back(i);
        m_wordIds.push_back(it.value());
    }

    // Occurrence lists of every folded form, by counting first.
    const size_t distinct = size_t(m_ids.size());
    m_firstOccurrence.assign(distinct + 1, 0);
    for (const int id : m_wordIds)
        ++m_firstOccurrence[size_t(id) + 1];
    for (size_t k = 1; k <= distinct; ++k)
        m_firstOccurrence[k] += m_firstOccurrence[k - 1];
    m_occurrences.resize(m_wordIds.size());
    std::vector<int> fill(m_firstOccurrence.begin(), m_firstOccurrence.end() - 1);
    for (int w = 0; w < int(m_wordIds.size()); ++w)
        m_occurrences[size_t(fill[size_t(m_wordIds[size_t(w)])]++)] = w;
}

QFuture<std::shared_ptr<const PhraseIndex>> PhraseIndex::buildInBackground(const QString &text)
{
    return QtConcurrent::run([text] { return std::shared_ptr<const PhraseIndex>(new PhraseIndex(text)); });
}

QList<PhraseSearchResult> PhraseIndex::find(const QStringList &queryWords) const
{
    QList<PhraseSearchResult> results;
    const int m = int(queryWords.size());
    const int n = wordCount();
    if (m == 0 || n < m)
        return results;

    std::vector<int> ids(size_t(m), 0);
    int rarest = 0;
    int rarestCount = INT_MAX;
    for (int k = 0; k < m; ++k) {
        const auto it = m_ids.constFind(queryWords.at(k));
        if (it == m_ids.constEnd())
            return results; // a word the text never has: no phrase either
        const int id = it.value();
        ids[size_t(k)] = id;
        const int count = m_firstOccurrence[size_t(id) + 1] - m_firstOccurrence[size_t(id)];
        if (count < rarestCount) {
            rarestCount = count;
            rarest = k;
        }
    }

    // Each occurrence of the rarest word, standing at query place `rarest`,
    // proposes the start i; ascending occurrences give ascending starts.
    const int *occ = m_occurrences.data() + m_firstOccurrence[size_t(ids[size_t(rarest)])];
    for (int o = 0; o < rarestCount; ++o) {
        const int i = occ[o] - rarest;
        if (i < 0 || i > n - m)
            continue;
        bool match = true;
        for (int k = 0; k < m && match; ++k)
            match = m_wordIds[size_t(i + k)] == ids[size_t(k)];
        if (!match)
            continue;
        PhraseSearchResult hit;
        hit.positions.reserve(m);
        QStringList words;
        words.reserve(m);
        for (int k = 0; k < m; ++k) {
            const int start = m_starts[size_t(i + k)];
            const int end = m_ends[size_t(i + k)];
            WordPosition p{m_text.mid(start, end - start), start, end};
            words.append(p.word);
            hit.positions.append(std::move(p));
        }
        hit.matchedText = words.join(u' ');
        hit.startWordIndex = i;
        hit.endWordIndex = i + m - 1;
        results.append(std::move(hit));
    }
    return results;
}
