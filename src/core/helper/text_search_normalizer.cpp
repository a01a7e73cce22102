#include "text_search_normalizer.h"

#include <QSet>
#include <functional>

namespace {

constexpr char16_t kNonJoiner = 0x200C;

} // namespace

QList<PhraseSearchResult> TextSearchNormalizer::searchNormalized(const QString &text, const QString &query)
{
    if (text.isEmpty() || query.isEmpty())
        return {};
    const QStringList queryWords = _queryWords(query);
    if (queryWords.isEmpty())
        return {};
    return indexFor(text).find(queryWords);
}

QList<std::pair<int, int>> TextSearchNormalizer::searchRanges(const QString &text, const QString &query)
{
    if (text.isEmpty() || query.isEmpty())
        return {};
    const QStringList queryWords = _queryWords(query);
    if (queryWords.isEmpty())
        return {};
    return indexFor(text).findRanges(queryWords);
}

bool TextSearchNormalizer::hasIndexFor(const QString &text) const
{
    // The same shared buffer is the same text: a caller that changes its
    // copy detaches from ours. Otherwise compare the contents.
    return m_index
        && ((m_index->text().constData() == text.constData() && m_index->text().size() == text.size())
            || m_index->text() == text);
}

const PhraseIndex &TextSearchNormalizer::indexFor(const QString &text)
{
    if (!hasIndexFor(text))
        m_index = std::make_shared<const PhraseIndex>(text);
    return *m_index;
}

QList<PhraseSearchResult> TextSearchNormalizer::searchNormalizedDirect(
    const QString &text, const QString &query) const
{
    if (text.isEmpty() || query.isEmpty())
        return {};
    const QStringList queryWords = _queryWords(query);
    if (queryWords.isEmpty())
        return {};
    return _findPhrasePositions(_normalizeTextWords(_splitTextWithPositions(text)), queryWords);
}

QStringList TextSearchNormalizer::_queryWords(const QString &query) const
{
    // Only the space separates query words; punctuation typed in the query
    // stays part of its word. A non-joiner reads as a space or as nothing,
    // so it stays between the parts it joins (the fold would drop it): one
    // between two parts, none at a word's ends.
    QStringList parts = query.split(QChar(kNonJoiner));
    for (QString &part : parts)
        part = _normalizeText(part);
    QStringList words;
    for (const QString &word : parts.join(QChar(kNonJoiner)).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList pieces = word.split(QChar(kNonJoiner), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            words.append(pieces.join(QChar(kNonJoiner)));
    }
    return words;
}

QString TextSearchNormalizer::_normalizeText(const QString &s) const
{
    return TextNormalizer::toLowerCase(
        foldQuranicSigns(TextNormalizer::removeDiacritics(m_normalizer.normalizeArabicToPersian(s))));
}

QString TextSearchNormalizer::foldQuranicSigns(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if ((c >= 0x0610 && c <= 0x061A) || (c >= 0x06D6 && c <= 0x06ED) || c == 0x0670 || c == 0x0640)
            continue;
        out.append(c == 0x0671 ? QChar(0x0627) : ch);
    }
    return out;
}

QList<TextWord> TextSearchNormalizer::_splitTextWithPositions(const QString &text)
{
    // Runs of the word class (the Arabic blocks, ASCII letters and digits),
    // unit by unit: every unit of the class lies in the basic plane, and
    // anything else, a lone surrogate included, separates words. (A regular
    // expression refuses a text with a lone surrogate and finds nothing.)
    QList<TextWord> words;
    int index = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!PhraseIndex::isWordUnit(text.at(i).unicode())) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && PhraseIndex::isWordUnit(text.at(i).unicode()))
            ++i;
        qsizetype next = i;
        while (next < n && text.at(next).unicode() == kNonJoiner)
            ++next;
        const bool joinsNext = next > i && next < n && PhraseIndex::isWordUnit(text.at(next).unicode());
        words.append(TextWord{text.mid(start, i - start), int(start), int(i), index++, joinsNext});
    }
    return words;
}

QList<NormalizedWord> TextSearchNormalizer::_normalizeTextWords(const QList<TextWord> &words) const
{
    QList<NormalizedWord> out;
    out.reserve(words.size());
    for (const TextWord &w : words)
        out.append(NormalizedWord{w.text, _normalizeText(w.text), w.index, w.start, w.end, w.joinsNext});
    return out;
}

QList<PhraseSearchResult> TextSearchNormalizer::_findPhrasePositions(
    const QList<NormalizedWord> &normalizedWords, const QStringList &queryWords)
{
    // A non-joiner reads as a space or as nothing, on either side. So a
    // query word is made of parts (split at its non-joiners), and a word of
    // the reading is a run of such parts; likewise in the text, a run of
    // words that only non-joiners part. From each text word with a form, the
    // query's reading words are matched in turn against runs of text words
    // spelling the same, trying every way to group both sides.
    struct Part
    {
        QString text;
        bool joinsNext;
    };
    QList<Part> parts;
    for (const QString &word : queryWords) {
        const QStringList pieces = word.split(QChar(kNonJoiner), Qt::SkipEmptyParts);
        for (qsizetype k = 0; k < pieces.size(); ++k)
            parts.append(Part{pieces.at(k), k + 1 < pieces.size()});
    }
    QList<PhraseSearchResult> results;
    const int n = int(normalizedWords.size());
    const int r = int(parts.size());
    if (r == 0)
        return results;

    // Whether the parts from q on match the text words from k on, grouped
    // alike; `last` gets the last text word that spells something.
    QSet<std::pair<int, int>> failed;
    int last = -1;
    std::function<bool(int, int)> matchFrom = [&](int k, int q) -> bool {
        if (q == r)
            return true;
        if (k >= n || failed.contains({k, q}))
            return false;
        QString spelled;
        for (int q2 = q; q2 < r; ++q2) {
            spelled += parts.at(q2).text;
            QString joined;
            for (int k2 = k; k2 < n; ++k2) {
                joined += normalizedWords.at(k2).normalized;
                if (joined.size() > spelled.size() || !spelled.startsWith(joined))
                    break;
                if (joined == spelled && matchFrom(k2 + 1, q2 + 1)) {
                    if (q2 + 1 == r) {
                        last = k2;
                        while (normalizedWords.at(last).normalized.isEmpty())
                            --last;
                    }
                    return true;
                }
                if (!normalizedWords.at(k2).joinsNext)
                    break;
            }
            if (!parts.at(q2).joinsNext)
                break;
        }
        failed.insert({k, q});
        return false;
    };

    for (int i = 0; i < n; ++i) {
        if (normalizedWords.at(i).normalized.isEmpty())
            continue;
        failed.clear();
        if (!matchFrom(i, 0))
            continue;
        PhraseSearchResult hit;
        QStringList words;
        for (int k = i; k <= last; ++k) {
            const NormalizedWord &w = normalizedWords.at(k);
            hit.positions.append(WordPosition{w.word, w.start, w.end});
            words.append(w.word);
        }
        hit.matchedText = words.join(u' ');
        hit.startWordIndex = i;
        hit.endWordIndex = last;
        results.append(hit);
    }
    return results;
}
