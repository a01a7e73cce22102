#include "text_search_normalizer.h"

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
    // stays part of its word.
    return _normalizeText(query).split(u' ', Qt::SkipEmptyParts);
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
        words.append(TextWord{text.mid(start, i - start), int(start), int(i), index++});
    }
    return words;
}

QList<NormalizedWord> TextSearchNormalizer::_normalizeTextWords(const QList<TextWord> &words) const
{
    QList<NormalizedWord> out;
    out.reserve(words.size());
    for (const TextWord &w : words)
        out.append(NormalizedWord{w.text, _normalizeText(w.text), w.index, w.start, w.end});
    return out;
}

QList<PhraseSearchResult> TextSearchNormalizer::_findPhrasePositions(
    const QList<NormalizedWord> &normalizedWords, const QStringList &queryWords)
{
    QList<PhraseSearchResult> results;
    const qsizetype n = normalizedWords.size();
    const qsizetype m = queryWords.size();
    if (n < m)
        return results;
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype k = 0;
        while (k < m && normalizedWords.at(i + k).normalized == queryWords.at(k))
            ++k;
        if (k < m)
            continue;
        PhraseSearchResult hit;
        QStringList words;
        for (k = 0; k < m; ++k) {
            const NormalizedWord &w = normalizedWords.at(i + k);
            hit.positions.append(WordPosition{w.word, w.start, w.end});
            words.append(w.word);
        }
        hit.matchedText = words.join(u' ');
        hit.startWordIndex = int(i);
        hit.endWordIndex = int(i + m - 1);
        results.append(hit);
    }
    return results;
}
