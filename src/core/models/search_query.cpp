/*
 * Folds a typed query into the forms the search matches, then derives from them the texts a
 * snippet is centred on and those marked in it. fold fills the fields in order, each from an
 * earlier one.
 */
#include "models/search_query.h"

#include "helper/stop_words_manager.h"
#include "helper/text_normalizer.h"

QString SearchQuery::bounded(const QString &typed)
{
    if (typed.size() <= kMaxLength)
        return typed;
    qsizetype cut = kMaxLength;
    // If unit 1999 opens a surrogate pair, the cut moves from 2000 to 1999 and drops the half.
    if (typed.at(cut - 1).isHighSurrogate())
        --cut;
    return typed.first(cut);
}

SearchQuery SearchQuery::fold(const QString &typed, const QString &languageCode)
{
    SearchQuery q;
    q.typed = bounded(typed);
    q.whole = TextNormalizer::normalize(q.typed);
    q.normalized = StopWordsManager::removeStopWordsFromText(q.whole, languageCode);
    q.words = q.normalized.split(u' ', Qt::SkipEmptyParts);
    q.words.removeDuplicates(); // a word typed twice is one condition
    // Counted before stop words go, so a stop word plus one other word is still several.
    q.severalWords = q.whole.split(u' ', Qt::SkipEmptyParts).size() > 1;
    return q;
}

QStringList SearchQuery::anchors(Group group) const
{
    QStringList out;
    for (const QString &a : {whole, normalized, words.value(0)})
        if (!a.trimmed().isEmpty() && !out.contains(a))
            out.append(a);
    QStringList later = out;
    // With whole "a b c" and normalized "b c", RuleGroup leaves "b c" and "b", WordsGroup only
    // "b".
    if (group >= RuleGroup && whole != normalized)
        later.removeAll(whole);
    if (group >= WordsGroup && normalized != words.value(0))
        later.removeAll(normalized);
    return later.isEmpty() ? out : later;
}

QStringList SearchQuery::marked() const
{
    QStringList out;
    const QString phrase = whole.trimmed();
    if (!phrase.isEmpty())
        out.append(phrase);
    for (const QString &w : words)
        if (!out.contains(w))
            out.append(w);
    return out;
}
