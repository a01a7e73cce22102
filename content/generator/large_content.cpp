/*
 * Fills the database with seeded random posts, books and prayer-book topics. A single random
 * engine runs through the whole job: it builds three vocabularies, then each language's
 * categories, posts and library, then the prayer book. Adding, dropping or moving one draw
 * therefore changes whatever is generated after it. Parent rows go in before the rows that carry
 * their ids. The byte, post, book and row totals only feed the progress lines.
 */
#include "large_content.h"

#include "content_database.h"
#include "helper/text_normalizer.h"
#include "zipf_words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QVariant>
#include <random>

namespace LargeContent {

namespace {

// Books of the library's most prolific author in each language.
constexpr qint64 kProlificAuthorBooks = 210;

// Both bounds are inclusive, so dates run from 2021-01-01 to 2025-02-09 (day 1500). Each call
// takes its day from the shared engine.
QString date(std::mt19937_64 &rng)
{
    std::uniform_int_distribution<int> day(0, 1500);
    return QDate(2021, 1, 1).addDays(day(rng)).toString(Qt::ISODate) + QStringLiteral("T09:30:00");
}

// Truncates, but never goes below 1: 700 at 0.5 gives 350, and 700 at 0.001 gives 0.7, so 1. The
// distributions over 0 to count - 1 need that minimum, since an upper bound of -1 would be
// invalid.
qint64 scaled(qint64 n, double scale)
{
    return std::max<qint64>(1, qint64(double(n) * scale));
}

} // namespace

void write(ContentDatabase &db, const Options &o, const std::function<void(const QString &)> &progress)
{
    std::mt19937_64 rng(o.seed);
    const QStringList languages{QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")};
    qint64 textBytes = 0;
    qint64 posts = 0, books = 0, rows = 0;

    // Every language's words first: the prayer book uses the Arabic and
    // the Persian ones again.
    std::vector<ZipfWords> vocabularies;
    // The order must match `languages`: the loop pairs the two lists by index, and the prayer book
    // takes Persian at 0 and Arabic at 1. Building a vocabulary draws from the engine too.
    vocabularies.emplace_back(rng, ZipfWords::Script::Persian, languages.at(0));
    vocabularies.emplace_back(rng, ZipfWords::Script::Arabic, languages.at(1));
    vocabularies.emplace_back(rng, ZipfWords::Script::Latin, languages.at(2));

    for (int l = 0; l < languages.size(); ++l) {
        const QString &lang = languages.at(l);
        const qint64 languageId = db.insert(QStringLiteral("Language"), {QVariant(), lang});
        const ZipfWords &words = vocabularies.at(size_t(l));
        const bool arabic = lang == u"ar";

        // Post categories: 8 roots, 6 children each, 5 grandchildren each.
        QList<qint64> categories;
        // Gives 8 + 48 + 240 = 296 categories per language. Each level is inserted before the next
        // because a child row needs its parent's id.
        for (int r = 1; r <= 8; ++r) {
            const qint64 root = db.insert(QStringLiteral("PostCategory"),
                {QVariant(), words.sentence(rng), QStringLiteral("<p>…</p>"), date(rng), QVariant(), r, 0, 1,
                    QVariant(), QVariant(), languageId, 0});
            categories << root;
            for (int c = 1; c <= 6; ++c) {
                const qint64 child = db.insert(QStringLiteral("PostCategory"),
                    {QVariant(), words.sentence(rng), QString(), date(rng), QVariant(), c, 0, 1, root,
                        QVariant(), languageId, 0});
                categories << child;
                for (int g = 1; g <= 5; ++g)
                    categories << db.insert(QStringLiteral("PostCategory"),
                        {QVariant(), words.sentence(rng), QString(), date(rng), QVariant(), g, g == 5 ? 1 : 0,
                            1, child, QVariant(), languageId, 0});
            }
        }

        // Posts: one in fifty of the language's posts in one busy category
        // (about 700), the rest spread; most short, one in fifty over 50 KB.
        // One Arabic post in eight is written with its vowel marks. 300 rare
        // words each stand in one or two posts and nowhere else.
        const qint64 postCount = scaled(34000, o.scale);
        // Maps a post's number to the rare words it will receive, all settled before the first
        // post is made.
        QHash<qint64, QStringList> rareIn;
        {
            std::uniform_int_distribution<qint64> anyPost(0, postCount - 1);
            const QStringList rare = words.rareForms(rng, 300);
            // Every third word is placed twice, so 300 words make 400 placements. Both draws may
            // hit the same post, which then holds the word twice.
            for (int r = 0; r < rare.size(); ++r)
                for (int k = r % 3 == 0 ? 2 : 1; k > 0; --k)
                    rareIn[anyPost(rng)] << rare.at(r);
        }
        std::uniform_int_distribution<qsizetype> anyCategory(0, categories.size() - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> shortSize(400, 3000);
        QHash<qint64, qint64> orderIn;
        for (qint64 p = 0; p < postCount; ++p) {
            // Index 1 is the first root's first child, appended right after that root. Of 34,000
            // posts, 680 go there by this rule, on top of those drawn at random.
            const qint64 category = p % 50 == 0 ? categories.at(1) : categories.at(anyCategory(rng));
            const qint64 size = percent(rng) < 2 ? 60 * 1024 : shortSize(rng);
            qint64 bodyBytes = 0;
            // The text ends on a whole paragraph, so it usually runs past `size`; `bodyBytes`
            // receives the UTF-8 length really made.
            QString body = words.text(rng, size, arabic && p % 8 == 3, &bodyBytes);
            for (const QString &rare : rareIn.value(p)) {
                std::uniform_int_distribution<qsizetype> at(0, body.size() - 1);
                // Moves from a random position to just after the next space, so no word is split;
                // with no space left, the rare word goes to the front. Its own trailing space
                // parts it from what follows and is the extra byte counted below.
                const qsizetype space = body.indexOf(u' ', at(rng));
                body.insert(space < 0 ? 0 : space + 1, rare + u' ');
                bodyBytes += utf8Size(rare) + 1;
            }
            const QString created = date(rng);
            // One draw decides both flags, so each is unusual in about one post in a hundred, and
            // never both in the same post.
            const int chance = percent(rng);
            const qint64 id = db.insert(QStringLiteral("Post"),
                {QVariant(), words.sentence(rng), category, body, created, QVariant(), ++orderIn[category],
                    chance == 0 ? 1 : 0, chance == 1 ? 0 : 1, languageId, 0});
            // Fixed ranges 0-4, 10-14 and 20-24, set without looking at the text. They fit because
            // a body has at least 400 bytes, and a UTF-16 unit takes at most three.
            for (int e = 0; e < 3; ++e)
                db.insert(QStringLiteral("TextEntity"),
                    {QVariant(), QStringLiteral("Post"), id,
                        e == 2 ? QStringLiteral("link") : QStringLiteral("bold"), e * 10, 5,
                        e == 2 ? QVariant(QStringLiteral("https://example.org/feed")) : QVariant()});
            if (p % 3 == 0)
                db.insert(QStringLiteral("PostFile"),
                    {QVariant(), id, 1, words.sentence(rng), QStringLiteral("/files/%1.pdf").arg(id)});
            // Normalized only after the rare words are in, so that a search over this copy can
            // find them too.
            db.insert(QStringLiteral("NormalizedContent"),
                {QVariant(), id, QStringLiteral("Post"), TextNormalizer::normalize(body), created, QVariant(),
                    languageId});
            textBytes += bodyBytes;
            ++posts;
        }
        progress(
            QStringLiteral("%1: %2 posts, %3 MB of text so far").arg(lang).arg(posts).arg(textBytes >> 20));

        // Library: 100 authors, 10 top categories with 5 children each,
        // 700 books, the first three of each language 10 MB long, the first
        // 210 by one author. One Arabic book in four is written with its
        // vowel marks.
        QList<qint64> authors, bookCategories;
        for (int a = 1; a <= 100; ++a)
            authors << db.insert(QStringLiteral("Author"),
                {QVariant(), words.sentence(rng), words.sentence(rng), date(rng), QVariant(),
                    words.text(rng, 300), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    languageId, a, QVariant()});
        for (int t = 1; t <= 10; ++t) {
            const qint64 top = db.insert(QStringLiteral("BookCategory"),
                {QVariant(), words.sentence(rng), QVariant(), languageId, QVariant(), t});
            bookCategories << top;
            for (int c = 1; c <= 5; ++c)
                bookCategories << db.insert(QStringLiteral("BookCategory"),
                    {QVariant(), words.sentence(rng), QVariant(), languageId, top, c});
        }
        const qint64 bookCount = scaled(700, o.scale);
        std::uniform_int_distribution<qsizetype> anyAuthor(0, authors.size() - 1);
        std::uniform_int_distribution<qsizetype> anyBookCategory(0, bookCategories.size() - 1);
        std::uniform_int_distribution<int> bookSize(60 * 1024, 200 * 1024);
        for (qint64 b = 0; b < bookCount; ++b) {
            const QString created = date(rng);
            // The first author wrote the first 210 books, a grid as large as
            // a prolific author's. The author is drawn all the same, so the
            // rest stays as it was for a seed.
            const qint64 drawnAuthor = authors.at(anyAuthor(rng));
            // At scale 0.1 there are only 70 books per language, so the first author gets them
            // all.
            const qint64 author = b < kProlificAuthorBooks ? authors.first() : drawnAuthor;
            const qint64 id = db.insert(QStringLiteral("Book"),
                {QVariant(), author, words.sentence(rng), words.text(rng, 400), created, QVariant(),
                    QStringLiteral("2020"), languageId, b % 10 == 0 ? 1 : 0, b + 1, QVariant()});
            db.insert(QStringLiteral("CategoryBook"), {id, bookCategories.at(anyBookCategory(rng)), b + 1});
            db.insert(QStringLiteral("CategoryBook"), {id, bookCategories.at(anyBookCategory(rng)), b + 1});
            for (int f = 1; f <= 2; ++f)
                db.insert(QStringLiteral("BookFile"),
                    {QVariant(), words.sentence(rng), created, QVariant(), f, id, QStringLiteral("pdf"),
                        QStringLiteral("https://files.example.org/b%1-%2.pdf").arg(id).arg(f), QVariant()});
            // Only the first three books shrink with the scale; the others keep 60 to 200 KiB, and
            // the scale lowers their number instead.
            const qint64 size = b < 3 ? qint64(o.scale * 10 * 1024 * 1024) : bookSize(rng);
            // Headings every ~20 KB, a footnote marker in every fifth paragraph.
            QString text;
            qint64 textSize = 0; // UTF-8 bytes, as the sizes are meant
            QJsonArray subjects, notes;
            int note = 0;
            const bool vowelled = arabic && b % 4 == 1;
            // Each pass adds one section of more than 20 KiB, so a 10 MiB book is done after at
            // most 512. The size is summed from the parts, which avoids measuring the growing text
            // again.
            while (textSize < size) {
                const QString heading
                    = QStringLiteral("%1 %2").arg(subjects.size() + 1).arg(words.sentence(rng));
                // The same string goes into the list and the text, so an entry matches its heading
                // line exactly.
                subjects.append(heading);
                text += heading + u'\n';
                qint64 partSize = 0;
                QString part = words.text(rng, 20 * 1024, vowelled, &partSize);
                // The marker lands before the first sentence's full stop, as in "word [3]." The
                // part is never empty and sentences end in a full stop, so there is one to find.
                // The note below carries the same number.
                const qsizetype cut = part.indexOf(u'.');
                const QString marker = QStringLiteral(" [%1]").arg(++note); // ASCII
                part.insert(cut, marker);
                notes.append(QString(QStringLiteral("[%1] ").arg(note) + words.sentence(rng)));
                textSize += utf8Size(heading) + 1 + partSize + marker.size();
                text += part;
            }
            const qint64 contentId = db.insert(QStringLiteral("BookContent"),
                {QVariant(), words.sentence(rng), id, created, QVariant(), 1, text,
                    QString::fromUtf8(QJsonDocument(subjects).toJson(QJsonDocument::Compact)),
                    QString::fromUtf8(QJsonDocument(notes).toJson(QJsonDocument::Compact)),
                    QStringLiteral("1.0")});
            // Points at the BookContent row that holds the text, not at the Book row.
            db.insert(QStringLiteral("NormalizedContent"),
                {QVariant(), contentId, QStringLiteral("BookContent"), TextNormalizer::normalize(text),
                    created, QVariant(), languageId});
            textBytes += textSize;
            ++books;
        }
        progress(
            QStringLiteral("%1: %2 books, %3 MB of text so far").arg(lang).arg(books).arg(textBytes >> 20));
    }

    // Prayer book (Persian): 6 sections of 100 topics, a heading every tenth,
    // about 100 rows per readable topic; the very last topic is a long one
    // of 2,400 rows (generated last, so the rest stays as it was). The
    // prayers are vowelled Arabic, their translations Persian.
    std::uniform_int_distribution<int> rowCount(70, 130);
    const ZipfWords &words = vocabularies.at(0);
    const ZipfWords &prayers = vocabularies.at(1);
    for (int s = 1; s <= 6; ++s) {
        const qint64 section
            = db.insert(QStringLiteral("MafatihSection"), {QVariant(), words.sentence(rng), 1});
        for (int t = 1; t <= 100; ++t) {
            // Topics 1, 11, ... 91 are headings and get no rows, which leaves 90 readable topics
            // in each section.
            const bool heading = t % 10 == 1;
            const qint64 topic = db.insert(QStringLiteral("MafatihTopic"),
                {QVariant(), words.sentence(rng), section, heading ? 2 : 1, t});
            if (heading)
                continue;
            // Rows per topic shrink only below scale 0.25: at 0.1 a draw of 100 becomes 40. Unlike
            // scaled(), this has no minimum, so a tiny scale can leave a topic without rows.
            const int drawn = int(rowCount(rng) * std::min(1.0, o.scale * 4));
            // The long topic keeps its 2,400 rows at any scale. Its ordinary count is drawn all
            // the same and then dropped.
            const int n = s == 6 && t == 100 ? 2400 : drawn;
            for (int r = 1; r <= n; ++r) {
                db.insert(QStringLiteral("MafatihContent"),
                    {QVariant(), topic, prayers.sentence(rng, true), words.sentence(rng), r,
                        r % 7 == 0 ? 2 : 1});
                ++rows;
            }
        }
    }
    progress(QStringLiteral("%1 posts, %2 books, %3 prayer-book rows, %4 MB of text")
                 .arg(posts)
                 .arg(books)
                 .arg(rows)
                 .arg(textBytes >> 20));
}

} // namespace LargeContent
