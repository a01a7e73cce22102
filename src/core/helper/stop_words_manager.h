#pragma once

#include <QString>

// Sends a text to the stop-word list of its content language.
class StopWordsManager
{
public:
    // "fa", "ar" and "en" remove that language's stop words; any other code
    // returns the text unchanged.
    static QString removeStopWordsFromText(const QString &text, const QString &languageCode);
};
