#pragma once

#include "helper/app_error.h"

#include <QString>
#include <QStringList>

// A query of the global search, folded once for every way it is matched:
//   whole       the query lower-cased and without vowel marks, stop words
//               kept (what a reader types as a title);
//   normalized  the same without the language's stop words, matched as
//               one substring (the classic rule, every hit of which is
//               always listed);
//   words       the words of `normalized`, each matched on its own.
// A query of several words finds the rows holding `whole` first, then
// those of `normalized`, then those holding every one of `words` in any
// order; a query of one word only those of `normalized`.
struct SearchQuery
{
    // The field takes no more; a longer text is cut here as well, so that
    // no pattern reaches SQLite's limit and folding stays cheap.
    static constexpr int kMaxLength = 2000;

    QString typed;
    QString whole;
    QString normalized;
    QStringList words;
    bool severalWords = false;

    // The text cut to kMaxLength UTF-16 units, never inside a surrogate pair.
    static QString bounded(const QString &typed);
    // Folds `typed` (bounded first) for `languageCode`.
    static SearchQuery fold(const QString &typed, const QString &languageCode);

    // The LIKE patterns' texts of the groups, in order (empty when a group
    // has nothing to add): the whole query, the normalized one, the words.
    bool hasWholeGroup() const { return severalWords && whole != normalized; }
    bool hasWordsGroup() const
    {
        return severalWords && !words.isEmpty() && !(words.size() == 1 && words.first() == normalized);
    }

    // The groups of the search screen's list, in order.
    enum Group { WholeGroup, RuleGroup, WordsGroup };
    // What a snippet is centred on, best first: the whole query, the
    // normalized one, its first word (each only when not blank). For a hit
    // of a later group, without what the groups before it looked for (its
    // row does not hold it), unless nothing would be left.
    QStringList anchors(Group group = WholeGroup) const;
    // What is marked in a snippet: the whole query (trimmed) and each word.
    QStringList marked() const;
};

// A search that failed because of the query's own text (a pattern longer
// than SQLite takes): trying the same text again can only fail again.
class SearchQueryError : public AppError
{
public:
    using AppError::AppError;
    void raise() const override { throw *this; }
    SearchQueryError *clone() const override { return new SearchQueryError(*this); }
};
