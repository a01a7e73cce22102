#pragma once

#include <QSet>
#include <QString>
#include <iterator>

// What the three stop-word lists share.
namespace StopWordText {

template <std::size_t N> QSet<QString> toSet(const char16_t *const (&list)[N])
{
    QSet<QString> set;
    set.reserve(qsizetype(N));
    for (const char16_t *w : list)
        set.insert(QString::fromUtf16(w));
    return set;
}

// Splits at every U+0020 only (tabs and line breaks do not separate words);
// the empty words between consecutive spaces are never stop words and stay.
QString remove(const QString &text, bool (*isStopWord)(const QString &));

} // namespace StopWordText
