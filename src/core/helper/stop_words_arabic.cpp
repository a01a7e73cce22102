/*
 * Keeps a fixed list of Arabic words in a hash set and filters texts against it. removeFromText
 * hands isStopWord to the shared splitter, which calls it for the non-empty words, and isStopWord
 * looks each one up in the set.
 */
#include "stop_words_arabic.h"

#include "stop_word_text.h"

const QSet<QString> &ArabicStopWords::words()
{
    // clang-format off
    static const char16_t *const list[] = {
        u"و", u"في", u"من", u"إلى", u"على", u"عن", u"أن",
        u"لا", u"ما", u"هذا", u"هذه", u"ذلك", u"هؤلاء", u"كان",
        u"يكون", u"هو", u"هي", u"هم", u"هن", u"إذ", u"إذا",
        u"إن", u"حتى", u"قد", u"لم", u"لن", u"متى", u"كيف",
        u"أين", u"لماذا", u"الذي", u"التي", u"الذين", u"اللاتي", u"اللواتي",
        u"عند", u"عندما", u"كل", u"بعض", u"أي", u"أنا", u"نحن",
        u"أنت", u"أنتم", u"أنتما", u"أنتن", u"هما", u"هنا", u"هناك",
        u"ذات", u"أولئك", u"الآن", u"ثم", u"حيث", u"أيضا", u"أمام",
        u"خلف", u"فوق", u"تحت", u"يمين", u"يسار", u"داخل", u"خارج",
        u"مع", u"بدون", u"حول", u"بين", u"قبل", u"بعد", u"عبر",
        u"خلال", u"لأن", u"لكن", u"أو", u"ف", u"سوف", u"علي",
        u"ب", u"ك", u"ل", u"وقد", u"وفي", u"ومن", u"وعن",
        u"فإن", u"فلا", u"فلم", u"فلن", u"إلا", u"إذن", u"أم",
        u"أيا", u"أينما", u"إما", u"حاشا", u"خلا", u"عدا", u"حيثما",
        u"كأن", u"كأنما", u"لكي", u"لعل", u"ليت", u"مذ", u"منذ",
        u"نحو", u"هاتين", u"هذي", u"هاتان", u"هذان", u"هذين", u"اللذان",
        u"اللتان", u"اللذين", u"اللتيا",
    };
    // clang-format on
    static const QSet<QString> set = StopWordText::toSet(list);
    // The set is a function-local static: the first call fills it, C++ guards that step against
    // concurrent callers, and the reference stays valid until the program ends.
    return set;
}

bool ArabicStopWords::isStopWord(const QString &word)
{
    // The spelling must match to the letter: "إلى" is found, "الى" without the hamza is not.
    return words().contains(word);
}

QString ArabicStopWords::removeFromText(const QString &text)
{
    return StopWordText::remove(text, &ArabicStopWords::isStopWord);
}
