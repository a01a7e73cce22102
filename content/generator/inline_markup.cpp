/*
 * Turns one line of marked-up source into plain text plus annotations that record a type, a start,
 * a length and sometimes a url. The parser scans left to right, appends visible characters to the
 * caller's text and drops the markers. Positions are QString offsets into that whole text, so
 * lines appended earlier shift later ones: with 10 characters present, "a **bc**" yields bold at
 * 12, length 2. Bracketed text is parsed by a nested parser writing to the same outputs. Malformed
 * markup throws GeneratorError, leaving whatever was already appended in place.
 */
#include "inline_markup.h"

#include "generator_error.h"

namespace {

struct Parser
{
    const QString &file;
    int lineNo;
    QString &out;
    QList<Annotation> &annotations;

    [[noreturn]] void fail(const QString &message) const { throw GeneratorError(file, lineNo, message); }

    // Index of the "]" that closes the "[" at `open`, skipping escapes and
    // nested brackets; -1 when there is none.
    static qsizetype closingBracket(QStringView s, qsizetype open)
    {
        // Depth counts unescaped brackets, so in "[a [b] c](u)" it reaches 2 at index 3 and the
        // result is 8, not 5.
        int depth = 0;
        for (qsizetype i = open; i < s.size(); ++i) {
            if (s[i] == u'\\') {
                ++i;
                continue;
            }
            if (s[i] == u'[')
                ++depth;
            else if (s[i] == u']' && --depth == 0)
                return i;
        }
        return -1;
    }

    // "[text](url)" starting at `open`: the end of the text and the url, or
    // false when the form does not follow (the "[" is then literal).
    static bool linkAt(QStringView s, qsizetype open, qsizetype *textEnd, qsizetype *urlEnd)
    {
        const qsizetype close = closingBracket(s, open);
        if (close < 0 || close + 1 >= s.size() || s[close + 1] != u'(')
            return false;
        // The first ")" ends the url, so an address cannot itself contain one; a backslash does
        // not escape it here.
        const qsizetype paren = s.indexOf(u')', close + 2);
        if (paren < 0)
            return false;
        *textEnd = close;
        *urlEnd = paren;
        return true;
    }

    // Each call has its own list of open markers, so a marker opened inside link text must close
    // there and cannot pair with one outside.
    void parse(QStringView s)
    {
        struct Open
        {
            QString marker;
            QString type;
            qsizetype start;
        };
        QList<Open> open;
        // The same marker opens and closes a span: if it is already open this call closes it,
        // otherwise it is pushed with the current output size as its start.
        auto toggle = [&](const QString &marker, const QString &type) {
            for (qsizetype k = open.size() - 1; k >= 0; --k) {
                if (open[k].marker != marker)
                    continue;
                // Spans must nest. In "**a *b** c*" the second "**" finds bold below the still
                // open "*", and the line is rejected.
                if (k != open.size() - 1)
                    fail(QStringLiteral("%1 closed while %2 is still open").arg(marker, open.last().marker));
                const qsizetype start = open[k].start;
                if (out.size() == start)
                    fail(QStringLiteral("empty %1 %1").arg(marker));
                // Annotations are appended on closing, so an inner span precedes the one around
                // it.
                annotations.append({type, start, out.size() - start, std::nullopt});
                open.removeLast();
                return;
            }
            open.append({marker, type, out.size()});
        };

        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            // At the last character this view holds one character, so none of the two-character
            // markers match.
            const QStringView two = s.mid(i, 2);
            // Tested first, so an escaped marker is copied as text and never reaches the branches
            // below.
            if (c == u'\\') {
                if (i + 1 >= s.size())
                    fail(QStringLiteral("\\ at the end of a line escapes nothing"));
                out += s[i + 1];
                i += 2;
            } else if (c == u'`') {
                const qsizetype end = s.indexOf(u'`', i + 1);
                if (end < 0)
                    fail(QStringLiteral("` not closed on its line"));
                if (end == i + 1)
                    fail(QStringLiteral("empty ``"));
                const qsizetype start = out.size();
                // Copied raw: markers and backslashes between backticks stay literal.
                out += s.mid(i + 1, end - i - 1);
                annotations.append({QStringLiteral("code"), start, out.size() - start, std::nullopt});
                i = end + 1;
            } else if (two == u"**") {
                // Two-character markers must be tested before the single "*", or "**" would read
                // as italic opened and closed with nothing inside.
                toggle(QStringLiteral("**"), QStringLiteral("bold"));
                i += 2;
            } else if (two == u"__") {
                toggle(QStringLiteral("__"), QStringLiteral("underline"));
                i += 2;
            } else if (two == u"==") {
                toggle(QStringLiteral("=="), QStringLiteral("highlight"));
                i += 2;
            } else if (c == u'*') {
                toggle(QStringLiteral("*"), QStringLiteral("italic"));
                i += 1;
            } else if (two == u"[[") {
                const qsizetype end = s.indexOf(u"]]", i + 2);
                if (end < 0)
                    fail(QStringLiteral("[[ not closed by ]] on its line"));
                const QStringView inner = s.mid(i + 2, end - i - 2);
                // Splitting at the last "|" lets the text contain bars, but not the url.
                const qsizetype bar = inner.lastIndexOf(u'|');
                if (bar < 0)
                    fail(QStringLiteral("[[text|url]] without |"));
                const qsizetype start = out.size();
                Parser{file, lineNo, out, annotations}.parse(inner.left(bar));
                const QString url = inner.mid(bar + 1).trimmed().toString();
                // Unlike a link, an empty url is accepted here and stored as no value, and the
                // text may be empty too.
                annotations.append({QStringLiteral("inlineframe"), start, out.size() - start,
                                    url.isEmpty() ? std::nullopt : std::optional(url)});
                i = end + 2;
            } else if ((c == u'!' && i + 1 < s.size() && s[i + 1] == u'[') || c == u'[') {
                const qsizetype open = c == u'!' ? i + 1 : i;
                qsizetype textEnd = 0, urlEnd = 0;
                if (!linkAt(s, open, &textEnd, &urlEnd)) {
                    // Only this one character is consumed, so what follows is still parsed for
                    // markup; after a literal "!" the "[" is tried again on its own.
                    out += c; // a bracket of the text itself
                    ++i;
                    continue;
                }
                const qsizetype start = out.size();
                Parser{file, lineNo, out, annotations}.parse(s.mid(open + 1, textEnd - open - 1));
                const QString url = s.mid(textEnd + 2, urlEnd - textEnd - 2).trimmed().toString();
                if (url.isEmpty())
                    fail(QStringLiteral("link without an address"));
                if (out.size() == start)
                    fail(QStringLiteral("link or image without text"));
                annotations.append({c == u'!' ? QStringLiteral("image") : QStringLiteral("link"), start,
                                    out.size() - start, url});
                i = urlEnd + 1;
            } else {
                out += c;
                ++i;
            }
        }
        if (!open.isEmpty())
            fail(QStringLiteral("%1 not closed on its line").arg(open.last().marker));
    }
};

} // namespace

void InlineMarkup::appendLine(const QString &line, const QString &file, int lineNo, QString &text,
                              QList<Annotation> &annotations)
{
    const bool quote = line.startsWith(QLatin1String("> "));
    const qsizetype start = text.size();
    Parser{file, lineNo, text, annotations}.parse(QStringView(line).mid(quote ? 2 : 0));
    // Added after the line's inner annotations; a quote that produced no text gets none.
    if (quote && text.size() > start)
        annotations.append({QStringLiteral("blockquote"), start, text.size() - start, std::nullopt});
}
