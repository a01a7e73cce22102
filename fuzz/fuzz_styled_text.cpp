// The styled-text builders on random text, annotations (any offsets and
// lengths, overflowing ones included), subjects and footnotes. Every run
// must point inside the text and carry exactly that part of it.
#include "fuzz_input.h"
#include "helper/app_utils.h"
#include "helper/styled_text_builder.h"
#include "models/footnote.h"
#include "models/text_entity.h"

#include <QHash>
#include <cstdlib>

namespace {
// The range is tested before the text because mid() cuts an overlong length short. With the text
// "abcde", a run from 3 to 9 carrying "de" would pass the comparison alone, since mid(3, 6) also
// gives "de". An empty piece, start equal to end, is allowed.
void checkPieces(const QString &text, const QList<StyledPiece> &pieces)
{
    for (const StyledPiece &p : pieces) {
        if (p.start < 0 || p.end < p.start || p.end > text.size())
            std::abort();
        // Pieces of another kind are held to the range only; their text is not compared.
        if (p.kind == StyledPiece::Run && p.text != text.mid(p.start, p.end - p.start))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const types[] = {"bold", "italic", "underline", "link", "highlight", "image",
        "inlineframe", "subject_marker", "footnote_marker", "color", "unknown"};
    FuzzInput in(data, size);
    const QString text = in.text(512);
    QList<TextEntity> entities;
    const int count = in.byte() % 24;
    for (int i = 0; i < count; ++i) {
        TextEntity e;
        e.Id = i;
        // The divisor follows the table's length, now 11, so a byte of 25 picks index 3, "link".
        e.Type = QString::fromLatin1(types[in.byte() % (sizeof types / sizeof *types)]);
        e.Offset = in.offset(text.size());
        e.Length = in.offset(text.size());
        if (in.byte() & 1)
            e.Url = in.text(16);
        entities << e;
    }
    QStringList subjects;
    // The byte is read once, as the starting value, and gives 0 to 3 subjects; counting up against
    // it would read a new byte on each pass.
    for (int i = in.byte() % 4; i > 0; --i)
        subjects << in.text(8);
    QList<Footnote> footnotes;
    QHash<qint64, QString> footnoteKeys;
    for (int i = in.byte() % 4; i > 0; --i) {
        Footnote f;
        f.number = in.offset(20);
        f.text = in.text(8);
        footnotes << f;
        // Two footnotes may draw the same number. The list then keeps both, while the hash keeps
        // the key of the later one: "f2" replaces "f3".
        footnoteKeys.insert(f.number, QStringLiteral("f%1").arg(i));
    }
    QHash<QString, QString> subjectKeys;
    for (const QString &s : subjects)
        subjectKeys.insert(s, QStringLiteral("s"));
    // Up to 23 entities can be highlights, so there may be more of them than these two keys.
    const QStringList highlightKeys{QStringLiteral("h0"), QStringLiteral("h1")};
    const StyleTheme theme;

    const QList<TextEntity> all = AppUtils::addSubjectsAndFootnotesToEntities(footnotes, entities, subjects, text);
    checkPieces(text, StyledTextBuilder::buildInlineSpan(text, entities, theme, highlightKeys));
    checkPieces(text, StyledTextBuilder::buildTextSpans(text, all, theme));
    checkPieces(text, StyledTextBuilder::buildTextSpansWithKeys(
                          text, entities, theme, subjects, footnotes, footnoteKeys, highlightKeys, subjectKeys));
    return 0;
}
