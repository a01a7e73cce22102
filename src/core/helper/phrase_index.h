#pragma once

#include "models/phrase_search_result.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The folded words of one text, kept so that each search costs the places
// where the query's words occur rather than a new split and fold of the
// whole text. Results are those of TextSearchNormalizer's word-by-word
// algorithm, exactly.
//
// A zero-width non-joiner reads as a space or as nothing, in the text and
// in the query alike: "می‌شود" is found by "می شود" and "میشود", and
// "می‌شود" finds both. The words stay split at the non-joiner (a hit may
// begin or end inside such a compound); each word notes whether only
// non-joiners stand before the next one.
//
// Immutable once built: it may be built on any thread and then read from
// another.
class PhraseIndex
{
public:
    explicit PhraseIndex(const QString &text);

    static QFuture<std::shared_ptr<const PhraseIndex>> buildInBackground(const QString &text);

    const QString &text() const { return m_text; }
    int wordCount() const { return int(m_wordKeys.size()); }

    // Every occurrence of the already folded query words (each may hold
    // non-joiners between its parts), in order of its first word;
    // occurrences may overlap.
    QList<PhraseSearchResult> find(const QStringList &queryWords) const;
    // The same occurrences as (start of the first word, end of the last
    // word) in the text, ascending by start: what a reader highlights,
    // eight bytes per occurrence and nothing made per occurrence besides.
    QList<std::pair<int, int>> findRanges(const QStringList &queryWords) const;

    // The character class of a word: the Arabic blocks without their
    // punctuation, ASCII letters and digits. Every other code unit
    // separates words.
    static bool isWordUnit(char16_t c);
    // The fold of one word unit: letters to their Persian forms, ASCII to
    // lower case; 0 for a vowel mark, which is dropped. Within the word
    // class this is exactly the locator's fold, unit by unit.
    static char16_t foldWordUnit(char16_t c);

private:
    struct Query;

    // Calls found(first word index, last word index) for each occurrence,
    // in order of its first word.
    template <typename Found> void forEachMatch(const QStringList &queryWords, Found found) const;
    // The last word of the occurrence that begins at word i, or -1.
    int matchAt(int i, const Query &query) const;
    // The id of a folded form, or -1 when the text has no such word.
    int idOf(const char16_t *folded, int length, size_t hash) const;
    int intern(const char16_t *folded, int length);
    static size_t hashOf(const char16_t *folded, int length);
    static size_t hashStep(size_t hash, char16_t unit) { return (hash ^ unit) * 1099511628211ull; }
    int formLength(int id) const { return m_formStart[size_t(id) + 1] - m_formStart[size_t(id)]; }
    int wordEnd(int start) const;

    QString m_text;
    std::vector<int> m_starts; // a word's end is found from its start

    // Per word: twice the id of its folded form, plus 1 when only
    // non-joiners stand between it and the next word.
    std::vector<int> m_wordKeys;
    // The distinct folded forms, one after another, and where each begins
    // (m_formStart[id] .. m_formStart[id + 1]); an open-addressing table of
    // ids (-1 = free) finds a form by its units.
    std::u16string m_forms;
    std::vector<int> m_formStart{0};
    std::vector<size_t> m_formHash;
    std::vector<int> m_slots;
    int m_emptyId = -1; // the form of a word of marks alone, if any
    // Word indexes per key, ascending: m_occurrences[m_firstOccurrence[key]
    // .. m_firstOccurrence[key + 1]).
    std::vector<int> m_firstOccurrence;
    std::vector<int> m_occurrences;
};
