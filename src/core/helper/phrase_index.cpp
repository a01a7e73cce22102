#include "phrase_index.h"

#include <QtConcurrent>
#include <array>
#include <string>

namespace {

constexpr char16_t kNonJoiner = 0x200C;

// The punctuation of the Arabic blocks (every code point of general
// category P there): it separates words as ASCII punctuation does, so that
// a word touching an Arabic comma or question mark is still found.
constexpr bool arabicPunctuation(char16_t c)
{
    switch (c) {
    case 0x0609: // per mille sign
    case 0x060A: // per ten thousand sign
    case 0x060C: // comma
    case 0x060D: // date separator
    case 0x061B: // semicolon
    case 0x061D: // end of text mark
    case 0x061E: // triple dot punctuation mark
    case 0x061F: // question mark
    case 0x066A: // percent sign
    case 0x066B: // decimal separator
    case 0x066C: // thousands separator
    case 0x066D: // five pointed star
    case 0x06D4: // full stop
    case 0xFD3E: // ornate parentheses, around Quranic quotations
    case 0xFD3F:
        return true;
    default:
        return false;
    }
}

constexpr bool inWordClass(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
               || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        && !arabicPunctuation(c);
}

// The class as one bit per code unit: the split of a book tests every unit.
constexpr std::array<quint64, 1024> kWordClass = [] {
    std::array<quint64, 1024> bits{};
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (inWordClass(char16_t(c)))
            bits[c >> 6] |= quint64(1) << (c & 63);
    }
    return bits;
}();

inline bool wordUnit(char16_t c)
{
    return (kWordClass[c >> 6] >> (c & 63)) & 1;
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
    // FNV-1a over the units; a prefix's hash leads to the longer one's.
    size_t h = 1469598103934665603ull;
    for (int k = 0; k < length; ++k)
        h = hashStep(h, folded[k]);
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
    m_wordKeys.reserve(size_t(n / 6 + 1));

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
        int next = i;
        while (next < n && units[next] == kNonJoiner)
            ++next;
        const bool joinsNext = next > i && next < n && wordUnit(units[next]);
        m_starts.push_back(start);
        m_wordKeys.push_back(2 * intern(folded.data(), int(folded.size())) + (joinsNext ? 1 : 0));
    }
    m_emptyId = idOf(folded.data(), 0, hashOf(folded.data(), 0));

    // Occurrence lists of every key, by counting first.
    const size_t keys = 2 * m_formHash.size();
    m_firstOccurrence.assign(keys + 1, 0);
    for (const int key : m_wordKeys)
        ++m_firstOccurrence[size_t(key) + 1];
    for (size_t k = 1; k <= keys; ++k)
        m_firstOccurrence[k] += m_firstOccurrence[k - 1];
    // A long text outgrows the guess above: give back the spare room.
    m_starts.shrink_to_fit();
    m_wordKeys.shrink_to_fit();
    m_occurrences.resize(m_wordKeys.size());
    std::vector<int> fill(m_firstOccurrence.begin(), m_firstOccurrence.end() - 1);
    for (int w = 0; w < int(m_wordKeys.size()); ++w)
        m_occurrences[size_t(fill[size_t(m_wordKeys[size_t(w)])]++)] = w;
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

// The query as one run of folded units with the places where its words
// and their non-joined parts meet.
struct PhraseIndex::Query
{
    enum Cut : unsigned char { None, Soft, Hard };
    struct Part
    {
        int start;
        int length;
        int id; // of the same form in the text, or -1
        bool joinsNext; // only a non-joiner before the next part
    };

    std::u16string units;
    std::vector<Cut> cuts; // cuts[o]: what stands before units[o]; then Hard
    std::vector<int> wordStarts; // per query word, then the end of all
    std::vector<Part> parts;
    std::vector<int> partAt; // per offset: the part that begins there, or -1
    std::vector<int> partEndingAt; // per offset: the part that ends there, or -1

    explicit Query(const QStringList &words)
    {
        for (const QString &word : words) {
            wordStarts.push_back(int(units.size()));
            Cut cut = units.empty() ? None : Hard;
            for (const QChar ch : word) {
                if (ch.unicode() == kNonJoiner) {
                    if (cut == None)
                        cut = Soft;
                    continue;
                }
                if (cut != None || units.empty() || parts.empty()) {
                    if (!parts.empty())
                        parts.back().joinsNext = cut == Soft;
                    parts.push_back({int(units.size()), 0, -1, false});
                }
                units.push_back(ch.unicode());
                cuts.push_back(cut);
                ++parts.back().length;
                cut = None;
            }
            if (int(units.size()) == wordStarts.back())
                wordStarts.pop_back(); // only non-joiners: no word
        }
        wordStarts.push_back(int(units.size()));
        cuts.push_back(Hard);
        partAt.assign(units.size() + 1, -1);
        partEndingAt.assign(units.size() + 1, -1);
        for (int p = 0; p < int(parts.size()); ++p) {
            partAt[size_t(parts[size_t(p)].start)] = p;
            partEndingAt[size_t(parts[size_t(p)].start + parts[size_t(p)].length)] = p;
        }
    }
};

int PhraseIndex::matchAt(int i, const Query &query) const
{
    // Word by word from i, the folded words must spell the query's units.
    // Where either side has a space the other must have a break too
    // (a space or a non-joiner); a non-joiner may fall anywhere, read as
    // nothing. Two spaces at one place would leave an empty word between.
    const int n = wordCount();
    const int length = int(query.units.size());
    int offset = 0;
    int lastSpace = -1;
    for (int k = i; k < n; ++k) {
        const int id = m_wordKeys[size_t(k)] >> 1;
        const bool joins = m_wordKeys[size_t(k)] & 1;
        int formLen;
        const int at = query.partAt[size_t(offset)];
        if (at >= 0 && query.parts[size_t(at)].id == id) {
            formLen = query.parts[size_t(at)].length; // the word is this part
        } else {
            // Unless one side joins on, the word had to be this part.
            if (at >= 0 && !joins && !query.parts[size_t(at)].joinsNext && id != m_emptyId)
                return -1;
            const char16_t *form = m_forms.data() + m_formStart[size_t(id)];
            formLen = formLength(id);
            if (offset + formLen > length || (k == i && formLen == 0))
                return -1;
            for (int x = 0; x < formLen; ++x) {
                if (form[x] != query.units[size_t(offset + x)]
                    || (x > 0 && query.cuts[size_t(offset + x)] == Query::Hard))
                    return -1;
            }
        }
        offset += formLen;
        if (offset == length)
            return k;
        if (!joins) {
            if (query.cuts[size_t(offset)] == Query::None || lastSpace == offset)
                return -1;
            lastSpace = offset;
        }
    }
    return -1;
}

template <typename Found> void PhraseIndex::forEachMatch(const QStringList &queryWords, Found found) const
{
    Query query(queryWords);
    const int m = int(query.wordStarts.size()) - 1;
    if (m <= 0 || wordCount() == 0)
        return;
    for (Query::Part &part : query.parts) {
        const char16_t *units = query.units.data() + part.start;
        part.id = idOf(units, part.length, hashOf(units, part.length));
    }

    // Every occurrence holds, for each query word, the first text word
    // (with a form) of its stretch: a prefix of the query word, whole, or
    // one the text joins to the next by a non-joiner, or one that ends
    // where the query has a non-joiner. Those words of the query word
    // with the fewest propose the occurrences.
    struct Range
    {
        const int *begin;
        const int *end;
    };
    std::vector<Range> best;
    int bestWord = -1;
    qsizetype bestCount = 0;
    std::vector<Range> ranges;
    for (int t = 0; t < m; ++t) {
        ranges.clear();
        qsizetype count = 0;
        auto add = [&](int key) {
            const int *occ = m_occurrences.data();
            const int from = m_firstOccurrence[size_t(key)];
            const int to = m_firstOccurrence[size_t(key) + 1];
            if (from < to) {
                ranges.push_back({occ + from, occ + to});
                count += to - from;
            }
        };
        const int begin = query.wordStarts[size_t(t)];
        const int end = query.wordStarts[size_t(t) + 1];
        const char16_t *word = query.units.data() + begin;
        size_t hash = hashOf(word, 0);
        for (int length = 1; length <= end - begin; ++length) {
            hash = hashStep(hash, word[length - 1]);
            const int id = idOf(word, length, hash);
            if (id < 0)
                continue;
            if (length == end - begin || query.cuts[size_t(begin + length)] == Query::Soft)
                add(2 * id);
            add(2 * id + 1);
        }
        if (count == 0)
            return; // a word the text cannot spell: no phrase either
        if (bestWord < 0 || count < bestCount) {
            bestWord = t;
            bestCount = count;
            best.swap(ranges);
        }
    }

    // Each proposing word leads back to its occurrence's first word: the
    // one whose forms up to the proposing word spell the query's units
    // before the proposing query word. These ascend with the proposing
    // words, which are taken in ascending order (their lists are disjoint).
    const int before = query.wordStarts[size_t(bestWord)];
    const int partsBefore = query.partAt[size_t(before)];
    const int partCount = int(query.parts.size());
    const int n = wordCount();
    // Compared with the words' keys: a part that joins the next stands
    // for either key of its form.
    const int *keys = m_wordKeys.data();
    std::vector<int> partKeys;
    std::vector<char> partJoins;
    for (const Query::Part &part : query.parts) {
        partKeys.push_back(part.id < 0 ? -1 : 2 * part.id);
        partJoins.push_back(part.joinsNext);
    }
    const int *wanted = partKeys.data();
    const int emptyKey = m_emptyId < 0 ? -1 : 2 * m_emptyId;
    auto is = [&](int k, int p) { return (keys[k] & ~1) == wanted[p]; };

    const int *single = best.size() == 1 ? best.front().begin : nullptr;
    const int *singleEnd = best.size() == 1 ? best.front().end : nullptr;
    for (;;) {
        int anchor;
        if (single) {
            if (single == singleEnd)
                break;
            anchor = *single++;
        } else {
            Range *next = nullptr;
            for (Range &r : best) {
                if (r.begin != r.end && (!next || *r.begin < *next->begin))
                    next = &r;
            }
            if (!next)
                break;
            anchor = *next->begin++;
        }

        // Mostly the text's words are the query's parts, one for one.
        int i = anchor - partsBefore;
        bool partForWord = i >= 0;
        for (int p = 0; partForWord && p < partsBefore; ++p)
            partForWord = is(i + p, p);
        if (!partForWord) {
            i = before == 0 ? anchor : -1;
            int spelled = 0;
            for (int k = anchor - 1; k >= 0 && spelled < before; --k) {
                const int part = query.partEndingAt[size_t(before - spelled)];
                const int length
                    = part >= 0 && is(k, part) ? query.parts[size_t(part)].length : formLength(keys[k] >> 1);
                spelled += length;
                if (spelled == before && length > 0) {
                    i = k;
                    break;
                }
            }
            if (i < 0)
                continue;
        }
        const int limit = std::min(partCount, n - i);
        int p = 0;
        while (p < limit && is(i + p, p))
            ++p;
        if (p == partCount) {
            found(i, i + partCount - 1);
            continue;
        }
        // A word that is not the part it stands at, with no non-joiner on
        // either side to join on: no occurrence (as in matchAt).
        if (i + p >= n)
            continue;
        const int key = keys[i + p];
        if (!(key & 1) && key != emptyKey && !partJoins[size_t(p)])
            continue;
        const int j = matchAt(i, query);
        if (j >= 0)
            found(i, j);
    }
}

QList<PhraseSearchResult> PhraseIndex::find(const QStringList &queryWords) const
{
    QList<PhraseSearchResult> results;
    forEachMatch(queryWords, [&](int i, int j) {
        const int m = j - i + 1;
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
        hit.endWordIndex = j;
        results.append(std::move(hit));
    });
    return results;
}

QList<std::pair<int, int>> PhraseIndex::findRanges(const QStringList &queryWords) const
{
    QList<std::pair<int, int>> ranges;
    forEachMatch(queryWords, [&](int i, int j) {
        ranges.append({m_starts[size_t(i)], wordEnd(m_starts[size_t(j)])});
    });
    // Ascending, and no room kept for more.
    ranges.squeeze();
    return ranges;
}
