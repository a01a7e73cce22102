/*
 * Keeps a fixed list of lower-case English words in a hash set and filters texts against it
 * without regard to case. removeFromText passes isStopWord to the shared splitter, and isStopWord
 * folds each word before the lookup.
 */
#include "stop_words_english.h"

#include "stop_word_text.h"
#include "text_normalizer.h"

const QSet<QString> &EnglishStopWords::words()
{
    // clang-format off
    static const char16_t *const list[] = {
        u"a", u"an", u"the", u"and", u"or", u"but", u"if", u"because", u"as", u"until",
        u"while", u"of", u"at", u"by", u"for", u"with", u"about", u"against", u"between", u"into",
        u"through", u"during", u"before", u"after", u"above", u"below", u"to", u"from", u"up", u"down",
        u"in", u"out", u"on", u"off", u"over", u"under", u"again", u"further", u"then", u"once",
        u"here", u"there", u"when", u"where", u"why", u"how", u"all", u"any", u"both", u"each",
        u"few", u"more", u"most", u"other", u"some", u"such", u"no", u"nor", u"not", u"only",
        u"own", u"same", u"so", u"than", u"too", u"very", u"s", u"t", u"can", u"will",
        u"just", u"don", u"should", u"now", u"d", u"ll", u"m", u"o", u"re", u"ve",
        u"y", u"ain", u"aren", u"couldn", u"didn", u"doesn", u"hadn", u"hasn", u"haven", u"isn",
        u"ma", u"mightn", u"mustn", u"needn", u"shan", u"shouldn", u"wasn", u"weren", u"won", u"wouldn",
    };
    // clang-format on
    static const QSet<QString> set = StopWordText::toSet(list);
    // Filled once, on the first call, and shared by reference afterwards, so a lookup costs no
    // rebuilding.
    return set;
}

bool EnglishStopWords::isStopWord(const QString &word)
{
    // Entries must be lower case, since only the looked-up word is folded: "The" is found as
    // "the". The folded copy serves the test alone, so a word that stays keeps its capitals.
    return words().contains(TextNormalizer::toLowerCase(word));
}

QString EnglishStopWords::removeFromText(const QString &text)
{
    return StopWordText::remove(text, &EnglishStopWords::isStopWord);
}
