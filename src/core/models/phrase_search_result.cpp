/*
 * Formats one phrase match, with its word range, as a single line.
 */
#include "phrase_search_result.h"

QString PhraseSearchResult::toString() const
{
    return u"\u0639\u0628\u0627\u0631\u062A: \"" + matchedText + u"\", \u0645\u0648\u0642\u0639\u06CC\u062A: "
        + QString::number(startWordIndex) + u'-' + QString::number(endWordIndex);
}
