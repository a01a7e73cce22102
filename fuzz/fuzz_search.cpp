// Text folding and the phrase search: the kept-index search and the direct
// one must always find the same places, and every hit lies in the text.
// The global search's pieces: a pattern of at most the overlap's length
// without an inner '%' matches a text exactly when it matches one of the
// text's pieces (SQLite's own LIKE on both sides).
#include "data/search_index.h"
#include "fuzz_input.h"
#include "helper/text_normalizer.h"
#include "helper/text_search_normalizer.h"

#include <cstdlib>
#include <sqlite3.h>

namespace {

bool like(sqlite3_stmt *st, QByteArrayView text, const QByteArray &pattern)
{
    sqlite3_bind_text(st, 1, text.data(), int(text.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW)
        std::abort();
    const bool match = sqlite3_column_int(st, 0) == 1;
    sqlite3_reset(st);
    return match;
}

void checkPieces(FuzzInput &in)
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        return d;
    }();
    static sqlite3_stmt *st = [] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT ? LIKE ?", -1, &s, nullptr);
        return s;
    }();
    // Letters of one to four bytes, ASCII in both cases, and the wildcard
    // '_', so that matches and near misses are frequent.
    static const QString alphabet
        = QStringLiteral("aAbB _\u0628\u067E\u0643\u06A9\u20AC") + QChar(0xD83D) + QChar(0xDE00);
    const int overlap = 3 + in.byte() % 10;
    const int pieceBytes = 4 * overlap + 4 + in.byte() % 40;
    QList<QString> letters; // the alphabet's characters, the pair as one
    for (qsizetype i = 0; i < alphabet.size(); ++i)
        letters.append(alphabet.at(i).isHighSurrogate() ? alphabet.mid(i++, 2) : QString(alphabet.at(i)));
    const QByteArray drawn = in.bytes(600);
    QString text;
    for (char c : drawn)
        text += letters.at(uchar(c) % letters.size());
    // The pattern: a stretch of the text, some characters made '_' or
    // another letter.
    const QList<uint> points = text.toUcs4();
    if (points.isEmpty())
        return;
    const qsizetype from = in.byte() % points.size();
    const qsizetype length = 1 + in.byte() % overlap;
    QString pattern;
    for (qsizetype i = from; i < qMin(points.size(), from + length); ++i) {
        const uint8_t change = in.byte();
        if (change < 20)
            pattern += u'_';
        else if (change < 40)
            pattern += letters.at(change % letters.size());
        else
            pattern += QString::fromUcs4(reinterpret_cast<const char32_t *>(&points.at(i)), 1);
    }
    const QByteArray utf8 = text.toUtf8();
    const QList<std::pair<int, int>> pieces = SearchIndex::pieces(utf8, pieceBytes, overlap);
    if (pieces.isEmpty())
        return;
    if (pieces.first().first != 0 || pieces.last().first + pieces.last().second != utf8.size())
        std::abort();
    const QByteArray likePattern = (u'%' + pattern + u'%').toUtf8();
    bool inAPiece = false;
    for (const auto &[start, size] : pieces)
        inAPiece = inAPiece || like(st, QByteArrayView(utf8).sliced(start, size), likePattern);
    if (inAPiece != like(st, utf8, likePattern))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString query = in.text(24);
    const QString text = in.text(1024);
    (void)TextNormalizer::normalize(text);
    (void)TextNormalizer::removeDiacritics(query);

    TextSearchNormalizer indexed;
    const QList<PhraseSearchResult> fast = indexed.searchNormalized(text, query);
    const QList<PhraseSearchResult> direct = indexed.searchNormalizedDirect(text, query);
    if (fast != direct)
        std::abort();
    // Asked again, the kept index answers the same.
    if (indexed.searchNormalized(text, query) != fast)
        std::abort();

    checkPieces(in);
    return 0;
}
