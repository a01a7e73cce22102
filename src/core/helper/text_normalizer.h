#pragma once

#include <QString>

// The folding that search compares texts in. normalize() and
// removeDiacritics() are the global search's; the phrase locator also folds
// Arabic letter variants to their Persian forms (normalizeArabicToPersian),
// which is why that one is an operation of an instance: each locator holds
// one normalizer.
class TextNormalizer
{
public:
    // Lower-cases by Unicode's full lower-case mapping (language-neutral,
    // with the final-sigma rule), then removes the vowel marks. Folds no
    // letters and keeps the zero-width non-joiner.
    static QString normalize(const QString &text);

    // Deletes every U+064B..U+0652 (fathatan to sukun) and nothing else:
    // superscript alef, tatweel and Quranic signs stay.
    static QString removeDiacritics(const QString &text);

    // Seven replacements in order: yeh and alef maksura to Farsi yeh, kaf to
    // keheh, the three hamza/madda alefs to bare alef, and the zero-width
    // non-joiner removed. Neither lower-cases nor removes marks.
    QString normalizeArabicToPersian(const QString &text) const;

    // Unicode's full lower-case mapping, language-neutral. The result may be
    // longer than the input ("İ" becomes "i" and a combining dot).
    static QString toLowerCase(const QString &text);

    static bool isDiacritic(char16_t c) { return c >= 0x064B && c <= 0x0652; }
};
