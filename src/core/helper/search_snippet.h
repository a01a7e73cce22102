#pragma once

#include "models/search_query.h"

#include <QList>
#include <QString>
#include <utility>

// The extract a hit of the global search shows, and where the query stands
// in it. Texts are compared folded as the index is (lower-cased, vowel marks
// removed), so a vowelled text shows the place of a query typed without
// marks; every place is given in UTF-16 units of the unchanged text.
class SearchSnippet
{
public:
    // At most 400 units of `text`: the 200 before the first place where one
    // of the query's anchors (SearchQuery::anchors(), best first) occurs and
    // what follows, with "..." where it was cut; the text's beginning when
    // none occurs.
    static QString extract(const QString &text, const SearchQuery &query);
    // The same with the anchors given (best first).
    static QString extract(const QString &text, const QStringList &anchors);
    // The extract around place `at` of `text` (the same cut as extract()),
    // or the text's beginning when `at` is negative.
    static QString around(const QString &text, qsizetype at);

    // The ranges (start, end) of `snippet` that hold the query's marked
    // texts (SearchQuery::marked()), vowel marks of their last letter
    // included; ascending, overlapping ones merged.
    using Range = std::pair<int, int>;
    static QList<Range> marks(const QString &snippet, const SearchQuery &query);

    // The first place in `text` where `folded` (already folded) occurs, or -1.
    static qsizetype find(const QString &text, const QString &folded);
};
