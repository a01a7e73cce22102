#include "phrase_index.h"

#include <QtConcurrent>
#include <string>

namespace {

inline bool wordUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

inline char16_t foldUnit(char16_t c)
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
    // Quranic text: its annotation signs, the superscript alef and the
    // tatweel are ignored, and alef wasla reads as alef, so that a reader
    // who types a word without them finds it.
    if ((c >= 0x0610 && c <= 0x061A) || (c >= 0x06D6 && c <= 0x06ED) || c == 0x0670 || c == 0x0640)
        return 0;
    if (c == 0x0671)
        return 0x0627;
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + (u'a' - u'A'));
    // No other unit of the class has a lower-case mapping.
    return c;
}

} // namespace

bool PhraseIndex::isWordUnit(char16_t c)
{
    return wordUnit(c);
}

char16_t PhraseIndex::foldWordUnit(char16_t c)
{
    return foldUnit(c);
}

size_t PhraseIndex::hashOf(const char16_t *folded, int length)
{
    // FNV-1a over the units.
    size_t h = 1469598103934665603ull;
    for (int k = 0; k < length; ++k) {
        h ^= folded[k];
        h *= 1099511628211ull;
    }
    return h;
}

int PhraseIndex::idOf(const char16_t *folded, int length, size_t hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const int id = m_slots[s];
        if (id < 0)
            return -1;
        const int begin = m_formStart[size_t(id)];
        if (m_formHash[size_t(id)] == hash && m_formStart[size_t(id) + 1] - begin == length
            && std::char_traits<char16_t>::compare(m_forms.data() + begin, folded, size_t(length)) == 0)
            return id;
    }
}

int PhraseIndex::intern(const char16_t *folded, int length)
{
    const size_t hash = hashOf(folded, length);
    if (const int id = idOf(folded, length, hash); id >= 0)
        return id;
    const int id = int(m_formHash.size());
    // Keep the table at most half full.
    if (size_t(id + 1) * 2 > m_slots.size()) {
        std::vector<int> table(std::max<size_t>(1024, m_slots.size() * 2), -1);
        const size_t mask = table.size() - 1;
        for (int old = 0; old < id; ++old) {
            size_t s = m_formHash[size_t(old)] & mask;
            while (table[s] >= 0)
                s = (s + 1) & mask;
            table[s] = old;
        }
        m_slots.swap(table);
    }
    m_forms.append(folded, size_t(length));
    m_formStart.push_back(int(m_forms.size()));
    m_formHash.push_back(hash);
    const size_t mask = m_slots.size() - 1;
    size_t s = hash & mask;
    while (m_slots[s] >= 0)
        s = (s + 1) & mask;
    m_slots[s] = id;
    return id;
}

PhraseIndex::PhraseIndex(const QString &text) : m_text(text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(m_text.constData());
    const int n = int(m_text.size());
    m_starts.reserve(size_t(n / 6 + 1));
    m_wordIds.reserve(size_t(n / 6 + 1));

    std::u16string folded;
    int i = 0;
    while (i < n) {
        if (!wordUnit(units[i])) {
            ++i;
            continue;
        }
        const int start = i;
        folded.clear();
        for (; i < n && wordUnit(units[i]); ++i) {
            if (const char16_t f = foldUnit(units[i]))
                folded.push_back(f);
        }
        m_starts.push_back(start);
        m_wordIds.push_back(intern(folded.data(), int(folded.size())));
    }

    // Occurrence lists of every folded form, by counting first.
    const size_t distinct = m_formHash.size();
    m_firstOccurrence.assign(distinct + 1, 0);
    for (const int id : m_wordIds)
        ++m_firstOccurrence[size_t(id) + 1];
    for (size_t k = 1; k <= distinct; ++k)
        m_firstOccurrence[k] += m_firstOccurrence[k - 1];
    // A long text outgrows the guess above: give back the spare room.
    m_starts.shrink_to_fit();
    m_wordIds.shrink_to_fit();
    m_occurrences.resize(m_wordIds.size());
    std::vector<int> fill(m_firstOccurrence.begin(), m_firstOccurrence.end() - 1);
    for (int w = 0; w < int(m_wordIds.size()); ++w)
        m_occurrences[size_t(fill[size_t(m_wordIds[size_t(w)])]++)] = w;
}

QFuture<std::shared_ptr<const PhraseIndex>> PhraseIndex::buildInBackground(const QString &text)
{
    return QtConcurrent::run([text] { return std::shared_ptr<const PhraseIndex>(new PhraseIndex(text)); });
}

int PhraseIndex::wordEnd(int start) const
{
    // A word runs to the first unit outside the word class.
    const char16_t *units = reinterpret_cast<const char16_t *>(m_text.constData());
    const int n = int(m_text.size());
    int end = start;
    while (end < n && wordUnit(units[end]))
        ++end;
    return end;
}

template <typename Found> void PhraseIndex::forEachMatch(const QStringList &queryWords, Found found) const
{
    const int m = int(queryWords.size());
    const int n = wordCount();
    if (m == 0 || n < m)
        return;

    std::vector<int> ids(size_t(m), 0);
    int rarest = 0;
    int rarestCount = INT_MAX;
    for (int k = 0; k < m; ++k) {
        const auto *word = reinterpret_cast<const char16_t *>(queryWords.at(k).constData());
        const int length = int(queryWords.at(k).size());
        const int id = idOf(word, length, hashOf(word, length));
        if (id < 0)
            return; // a word the text never has: no phrase either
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
        if (match)
            found(i, m);
    }
}

QList<PhraseSearchResult> PhraseIndex::find(const QStringList &queryWords) const
{
    QList<PhraseSearchResult> results;
    forEachMatch(queryWords, [&](int i, int m) {
        PhraseSearchResult hit;
        hit.positions.reserve(m);
        for (int k = 0; k < m; ++k) {
            const int start = m_starts[size_t(i + k)];
            const int end = wordEnd(start);
            hit.positions.append(WordPosition{m_text.mid(start, end - start), start, end});
        }
        if (m == 1) {
            hit.matchedText = hit.positions.first().word; // shared, not copied
        } else {
            QStringList words;
            words.reserve(m);
            for (const WordPosition &p : std::as_const(hit.positions))
                words.append(p.word);
            hit.matchedText = words.join(u' ');
        }
        hit.startWordIndex = i;
        hit.endWordIndex = i + m - 1;
        results.append(std::move(hit));
    });
    return results;
}

QList<std::pair<int, int>> PhraseIndex::findRanges(const QStringList &queryWords) const
{
    QList<std::pair<int, int>> ranges;
    forEachMatch(queryWords, [&](int i, int m) {
        ranges.append({m_starts[size_t(i)], wordEnd(m_starts[size_t(i + m - 1)])});
    });
    // Ascending, and no room kept for more.
    ranges.squeeze();
    return ranges;
}
