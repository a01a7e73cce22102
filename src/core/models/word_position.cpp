/*
 * Builds a readable text from a word and its two offsets.
 */
#include "word_position.h"

QString WordPosition::toString() const
{
    return u'"' + word + u"\" (\u0645\u0648\u0642\u0639\u06CC\u062A: " + QString::number(start) + u'-'
        + QString::number(end) + u')';
}
