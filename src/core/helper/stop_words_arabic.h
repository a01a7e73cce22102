#pragma once

#include <QSet>
#include <QString>

// Arabic function words; a word is tested exactly as given (no letter folding:
// "علي" with U+064A is one, the same word with U+06CC is not).
class ArabicStopWords
{
public:
    static const QSet<QString> &words();
    static bool isStopWord(const QString &word);
    // Splits at each single space (empty words stay), drops the stop words
    // and joins the rest with single spaces.
    static QString removeFromText(const QString &text);
};
