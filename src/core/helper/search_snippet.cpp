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

// Folds a text a part at a time, so that looking for a place near the
// start of a long text folds only that far.
class Folding
{
public:
    explicit Folding(QStringView text) : m_text(text)
    {
        m_out.text.reserve(qMin<qsizetype>(text.size(), kPart));
        m_out.source.reserve(qMin<qsizetype>(text.size(), kPart) + 1);
    }
    const Folded &folded() const { return m_out; }
    bool done() const { return m_next >= m_text.size(); }
    // Folds up to `units` more units of the text; at the end, the closing
    // entry of `source` as well.
    void more(qsizetype units)
    {
        const qsizetype end = qMin(m_text.size(), m_next + units);
        qsizetype i = m_next;
        while (i < end) {
            const qsizetype at = i;
            char32_t c = m_text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(m_text.at(i), m_text.at(i + 1));
                i += 2;
            } else {
                ++i;
            }
            if (c <= 0xFFFF && TextNormalizer::isDiacritic(char16_t(c)))
                continue;
            const char32_t lower = QChar::toLower(c);
            if (QChar::requiresSurrogates(lower)) {
                m_out.text.append(QChar::highSurrogate(lower));
                m_out.text.append(QChar::lowSurrogate(lower));
                m_out.source.append(at);
                m_out.source.append(at);
            } else {
                m_out.text.append(QChar(char16_t(lower)));
                m_out.source.append(at);
            }
        }
        m_next = i;
        if (done())
            m_out.source.append(m_text.size());
    }
    // The first place of the folded `needle` in the text, folding only as
    // far as needed; -1 when it does not occur.
    qsizetype find(const QString &needle)
    {
        if (needle.isEmpty())
            return -1;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = m_out.text.indexOf(needle, from);
            if (at >= 0)
                return m_out.source.at(at);
            if (done())
                return -1;
            // A match may begin in what is folded and end in what comes.
            from = qMax<qsizetype>(0, m_out.text.size() - needle.size() + 1);
            more(kPart);
        }
    }

private:
    static constexpr qsizetype kPart = 8192;
    QStringView m_text;
    qsizetype m_next = 0;
    Folded m_out;
};

Folded fold(QStringView text)
{
    Folding f(text);
    f.more(text.size());
    return f.folded();
}

QString foldQuery(const QString &text)
{
    return fold(text).text;
}

} // namespace

qsizetype SearchSnippet::find(const QString &text, const QString &folded)
{
    return Folding(text).find(foldQuery(folded));
}

QString SearchSnippet::extract(const QString &text, const SearchQuery &query)
{
    return extract(text, query.anchors());
}

QString SearchSnippet::extract(const QString &text, const QStringList &anchors)
{
    // Each anchor in turn, on what is folded so far and then further: a
    // place near the start of a long text is found without folding it all.
    Folding folding(text);
    for (const QString &anchor : anchors) {
        const qsizetype at = folding.find(foldQuery(anchor));
        if (at >= 0)
            return around(text, at);
    }
    return around(text, -1);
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
