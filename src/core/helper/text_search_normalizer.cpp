#include "text_search_normalizer.h"

#include <QRegularExpression>

QList<PhraseSearchResult> TextSearchNormalizer::searchNormalized(const QString &text, const QString &query)
{
    if (text.isEmpty() || query.isEmpty())
        return {};
    const QStringList queryWords = _queryWords(query);
    if (queryWords.isEmpty())
        return {};
    return indexFor(text).find(queryWords);
}

const PhraseIndex &TextSearchNormalizer::indexFor(const QString &text)
{
    // The same shared buffer is the same text: a caller that changes its
    // copy detaches from ours. Otherwise compare the contents.
    const bool same = m_index
        && ((m_index->text().constData() == text.constData() && m_index->text().size() == text.size())
            || m_index->text() == text);
    if (!same)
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
        TextNormalizer::removeDiacritics(m_normalizer.normalizeArabicToPersian(s)));
}

QList<TextWord> TextSearchNormalizer::_splitTextWithPositions(const QString &text)
{
    static const QRegularExpression word(
        QStringLiteral("[\\x{0600}-\\x{06FF}\\x{0750}-\\x{077F}\\x{08A0}-\\x{08FF}\\x{FB50}-\\x{FDFF}\\x{"
                       "FE70}-\\x{FEFF}a-zA-Z0-9]+"));
    QList<TextWord> words;
    int index = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append(TextWord{m.captured(), int(m.capturedStart()), int(m.capturedEnd()), index++});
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
