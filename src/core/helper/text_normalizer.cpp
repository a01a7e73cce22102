#include "text_normalizer.h"

#include <unicode/ustring.h>

QString TextNormalizer::normalize(const QString &text)
{
    return removeDiacritics(toLowerCase(text));
}

QString TextNormalizer::removeDiacritics(const QString &text)
{
    qsizetype first = 0;
    const qsizetype n = text.size();
    while (first < n && !isDiacritic(text.at(first).unicode()))
        ++first;
    if (first == n)
        return text; // the common case: nothing to remove, no copy
    QString out;
    out.reserve(n);
    out.append(QStringView(text).first(first));
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isDiacritic(c))
            out.append(QChar(c));
    }
    return out;
}

QString TextNormalizer::normalizeArabicToPersian(const QString &text) const
{
    // The seven replacements of the table, in its order. Each maps one code
    // unit to one (or to nothing), and no replacement produces a character
    // that a later one replaces, so one pass gives the same text as seven.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case 0x064A: // yeh
        case 0x0649: // alef maksura
            out.append(QChar(0x06CC));
            break;
        case 0x0643: // kaf
            out.append(QChar(0x06A9));
            break;
        case 0x0623: // alef with hamza above
        case 0x0625: // alef with hamza below
        case 0x0622: // alef with madda above
            out.append(QChar(0x0627));
            break;
        case 0x200C: // zero-width non-joiner
            break;
        default:
            out.append(ch);
        }
    }
    return out;
}

QString TextNormalizer::toLowerCase(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto *src = reinterpret_cast<const UChar *>(text.constData());
    const int32_t srcLength = int32_t(text.size());
    // Full mappings can only lengthen a text, by at most three units per
    // unit; the first try with the same length succeeds almost always.
    QString out(text.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no Turkish or Lithuanian rules, whatever the
    // machine's language.
    int32_t length = u_strToLower(
        reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), src, srcLength, "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        status = U_ZERO_ERROR;
        length = u_strToLower(
            reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), src, srcLength, "", &status);
    }
    if (U_FAILURE(status))
        return text.toLower(); // not reached with valid arguments
    out.resize(length);
    return out;
}
