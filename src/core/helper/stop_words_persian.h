#pragma once

#include <QSet>
#include <QString>

// Persian function words; a word is tested exactly as given. The verb forms
// keep the zero-width non-joiner after "می"/"نمی", so "می\u200Cشود" is a stop
// word and "میشود" typed without it is not.
class PersianStopWords
{
public:
    static const QSet<QString> &words();
    static bool isStopWord(const QString &word);
    // Splits at each single space (empty words stay), drops the stop words
    // and joins the rest with single spaces.
    static QString removeFromText(const QString &text);
};
