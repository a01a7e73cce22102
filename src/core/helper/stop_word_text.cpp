/*
 * Filters a text word by word through a predicate: "a b c" with "b" refused becomes "a c", and a
 * text without matches returns unchanged.
 */
#include "stop_word_text.h"

#include <QStringList>

namespace StopWordText {

QString remove(const QString &text, bool (*isStopWord)(const QString &))
{
    const QStringList parts = text.split(u' ', Qt::KeepEmptyParts);
    QStringList kept;
    kept.reserve(parts.size());
    for (const QString &word : parts) {
        if (word.isEmpty() || !isStopWord(word))
            kept.append(word);
    }
    return kept.join(u' ');
}

} // namespace StopWordText
