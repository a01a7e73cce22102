#pragma once

#include "helper/phrase_index.h"
#include "helper/text_normalizer.h"
#include "models/normalized_word.h"
#include "models/phrase_search_result.h"
#include "models/text_word.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// Finds a phrase of whole words in the text a reader shows, ignoring letter
// case, Arabic vowel marks, the Arabic and Persian forms of yeh, kaf and
// alef, and whatever stands between the words. A zero-width non-joiner
// reads as a space or as nothing, in the text and in the query alike. Hits
// point into the text as given, so the reader can highlight exactly those
// characters.
//
// A reader makes one locator for its text and keeps it: the locator keeps
// the folded words of the last text it was given, so typing in the search
// box does not split and fold a whole book at every keystroke.
class TextSearchNormalizer
{
public:
    // Never fails; the empty list for an empty text or query.
    QList<PhraseSearchResult> searchNormalized(const QString &text, const QString &query);
    // The same hits as (start, end) ranges in the text, ascending by start
    // (PhraseIndex::findRanges): for a reader that only highlights them.
    QList<std::pair<int, int>> searchRanges(const QString &text, const QString &query);
    // Whether the kept folded words are those of `text`, so that a search
    // of it does not split and fold it first.
    bool hasIndexFor(const QString &text) const;

    // Hands over the folded words of a text built elsewhere (for example
    // with PhraseIndex::buildInBackground when the reader loads a book).
    void setIndex(std::shared_ptr<const PhraseIndex> index) { m_index = std::move(index); }

    // The same search by splitting and folding the whole text anew, step by
    // step; what searchNormalized() must always agree with.
    QList<PhraseSearchResult> searchNormalizedDirect(const QString &text, const QString &query) const;

    // The steps, in the order the search runs them. A query word keeps one
    // non-joiner between the parts it joins.
    QStringList _queryWords(const QString &query) const;
    QString _normalizeText(const QString &s) const;
    // Quranic annotation signs (U+0610..U+061A, U+06D6..U+06ED), the
    // superscript alef and the tatweel removed; alef wasla made alef.
    static QString foldQuranicSigns(const QString &s);
    static QList<TextWord> _splitTextWithPositions(const QString &text);
    QList<NormalizedWord> _normalizeTextWords(const QList<TextWord> &words) const;
    static QList<PhraseSearchResult> _findPhrasePositions(
        const QList<NormalizedWord> &normalizedWords, const QStringList &queryWords);

private:
    const PhraseIndex &indexFor(const QString &text);

    TextNormalizer m_normalizer;
    std::shared_ptr<const PhraseIndex> m_index;
};
