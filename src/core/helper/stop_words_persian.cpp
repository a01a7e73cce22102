/*
 * Keeps a fixed list of Persian words in a hash set and filters texts against it. removeFromText
 * gives isStopWord to the shared splitter, which drops the words found in the set and joins the
 * others again.
 */
#include "stop_words_persian.h"

#include "stop_word_text.h"

const QSet<QString> &PersianStopWords::words()
{
    // clang-format off
    static const char16_t *const list[] = {
        u"در", u"به", u"از", u"که", u"و", u"را", u"با",
        u"است", u"این", u"آن", u"یک", u"برای", u"یا", u"هر",
        u"تا", u"هم", u"کرد", u"شد", u"شده", u"خود", u"ها",
        u"کردن", u"دارد", u"ما", u"شما", u"او", u"من", u"تو",
        u"آیا", u"نیز", u"باید", u"دو", u"بدون", u"ولی", u"همه",
        u"بر", u"حال", u"هستند", u"دیگر", u"بیشتر", u"چون", u"بعد",
        u"مگر", u"کنند", u"بی", u"آنها", u"دارند", u"می\u200Cشود", u"گفت",
        u"چنین", u"خواهد", u"همین", u"میان", u"هیچ", u"چرا", u"البته",
        u"اما", u"تمام", u"چند", u"بسیار", u"یعنی", u"همچنین", u"کرده",
        u"بوده", u"داریم", u"چیزی", u"چگونه", u"خیلی", u"روی", u"همان",
        u"دیگری", u"وی", u"جز", u"هستیم", u"نمی\u200Cشود", u"نمی\u200Cکنند", u"می\u200Cکنیم",
        u"نمی\u200Cتوان", u"می\u200Cتواند", u"می\u200Cکنند", u"می\u200Cشوند", u"می\u200Cشوم", u"می\u200Cشوی", u"می\u200Cشویم",
        u"می\u200Cشوید", u"نمی\u200Cشوی", u"نمی\u200Cشویم", u"نمی\u200Cشوید", u"نمی\u200Cشوند", u"می\u200Cکرد", u"می\u200Cکردی",
        u"می\u200Cکردیم", u"می\u200Cکردید", u"می\u200Cکردند", u"نمی\u200Cکرد", u"نمی\u200Cکردی", u"نمی\u200Cکردیم", u"نمی\u200Cکردید",
        u"نمی\u200Cکردند", u"می\u200Cخواهم", u"می\u200Cخواهی", u"می\u200Cخواهد", u"می\u200Cخواهیم", u"می\u200Cخواهید", u"می\u200Cخواهند",
        u"نمی\u200Cخواهم", u"نمی\u200Cخواهی", u"نمی\u200Cخواهد", u"نمی\u200Cخواهیم", u"نمی\u200Cخواهید", u"نمی\u200Cخواهند",
    };
    // clang-format on
    static const QSet<QString> set = StopWordText::toSet(list);
    // Built on the first call and then shared for the program's life; callers get a const
    // reference and cannot change the list.
    return set;
}

bool PersianStopWords::isStopWord(const QString &word)
{
    // The word is not normalized here. Entries use the Persian letters yeh U+06CC and kaf U+06A9,
    // so text typed with Arabic U+064A or U+0643 does not match, and text whose non-joiners were
    // stripped earlier no longer matches the verb forms.
    return words().contains(word);
}

QString PersianStopWords::removeFromText(const QString &text)
{
    return StopWordText::remove(text, &PersianStopWords::isStopWord);
}
