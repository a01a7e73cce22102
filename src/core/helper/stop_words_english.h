#pragma once

#include <QSet>
#include <QString>

// English function words; a word is tested lower-cased.
class EnglishStopWords
{
public:
    static const QSet<QString> &words();
    static bool isStopWord(const QString &word);
    // Splits at each single space (empty words stay), drops the stop words
    // and joins the rest with single spaces.
    static QString removeFromText(const QString &text);
};
