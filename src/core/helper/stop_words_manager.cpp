/*
 * Chooses a remover by language code. Codes are compared exactly, so "EN" or "fa-IR" matches no
 * branch and the text comes back as it was.
 */
#include "stop_words_manager.h"

#include "stop_words_arabic.h"
#include "stop_words_english.h"
#include "stop_words_persian.h"

QString StopWordsManager::removeStopWordsFromText(const QString &text, const QString &languageCode)
{
    if (languageCode == u"fa")
        return PersianStopWords::removeFromText(text);
    if (languageCode == u"ar")
        return ArabicStopWords::removeFromText(text);
    if (languageCode == u"en")
        return EnglishStopWords::removeFromText(text);
    return text;
}
