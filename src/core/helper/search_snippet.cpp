#include "helper/search_snippet.h"

#include "helper/text_normalizer.h"

#include <QStringView>
#include <algorithm>

namespace {

constexpr qsizetype kBefore = 200;
constexpr qsizetype kLength = 400;

// A text lower-cased letter by letter and without vowel marks, with the
// place in the source of every unit (and one past the end).
struct Folded
{
    QString text;
    QList<qsizetype> source;
};

Folded fold(QStringView text)
{
    Folded out;
    out.text.reserve(text.size());
    out.source.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            i += 2;
        } else {
            ++i;
        }
        if (c <= 0xFFFF && TextNormalizer::isDiacritic(char16_t(c)))
            continue;
        const char32_t lower = QChar::toLower(c);
        if (QChar::requiresSurrogates(lower)) {
            out.text.append(QChar::highSurrogate(lower));
            out.text.append(QChar::lowSurrogate(lower));
            out.source.append(at);
            out.source.append(at);
        } else {
            out.text.append(QChar(char16_t(lower)));
            out.source.append(at);
        }
    }
    out.source.append(text.size());
    return out;
}

QString foldQuery(const QString &text)
{
    return fold(text).text;
}

} // namespace

qsizetype SearchSnippet::find(const QString &text, const QString &folded)
{
    if (folded.isEmpty())
        return -1;
    const Folded f = fold(text);
    const qsizetype at = f.text.indexOf(foldQuery(folded));
    return at < 0 ? -1 : f.source.at(at);
}

QString SearchSnippet::extract(const QString &text, const SearchQuery &query)
{
    qsizetype p = -1;
    const QStringList anchors = query.anchors();
    if (!anchors.isEmpty()) {
        const Folded f = fold(text);
        for (const QString &anchor : anchors) {
            const qsizetype at = f.text.indexOf(foldQuery(anchor));
            if (at >= 0) {
                p = f.source.at(at);
                break;
            }
        }
    }
    return around(text, p);
}

QString SearchSnippet::around(const QString &text, qsizetype at)
{
    if (at < 0)
        return text.first(qMin(kLength, text.size()));
    const qsizetype start = qMax<qsizetype>(at - kBefore, 0);
    const qsizetype end = qMin(start + kLength, text.size());
    QString snippet = text.sliced(start, end - start);
    if (at - kBefore > 0)
        snippet.prepend(QStringLiteral("..."));
    if (end < text.size())
        snippet.append(QStringLiteral("..."));
    return snippet;
}

QList<SearchSnippet::Range> SearchSnippet::marks(const QString &snippet, const SearchQuery &query)
{
    QList<Range> found;
    const Folded f = fold(snippet);
    for (const QString &m : query.marked()) {
        const QString needle = foldQuery(m);
        if (needle.isEmpty())
            continue;
        for (qsizetype at = f.text.indexOf(needle); at >= 0; at = f.text.indexOf(needle, at + needle.size()))
            found.append({int(f.source.at(at)), int(f.source.at(at + needle.size()))});
    }
    std::sort(found.begin(), found.end());
    QList<Range> merged;
    for (const Range &r : found) {
        if (!merged.isEmpty() && r.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged.append(r);
    }
    return merged;
}
