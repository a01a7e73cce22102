// Search figures: the phrase locator on a 10 MB text and the global search
// on the large content database, each beside a plain byte scan of the same
// data (memmem), the physical limit of any search that reads everything.
//
//   ./build/bench/bench_search                 phrase locator only
//   ./build/bench/bench_search --db <large.db>  and the global search
//   ./build/bench/bench_search --db <dir>/qelna.db --paths
//                                              the scan beside the side index
//                                              (built first, next to the file)
//   options: --mb <size of the generated text, default 10>
//            --runs <runs of each query with --paths, default 3>
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/database_worker.h"
#include "data/search_index.h"
#include "data/sql.h"
#include "helper/text_search_normalizer.h"
#include "models/normalized_content.h"
#include "models/search_result.h"
#include "services/search_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringTokenizer>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

// Reaches the steps of DatabaseHelper::search, to time the index statement
// apart from the whole search.
class DatabaseSearchProbe
{
public:
    // Only passes the call on. It needs an open connection, so it is used inside a callback of
    // DatabaseHelper::run, which supplies one.
    static QList<NormalizedContent> searchNormalizedContent(
        sqlite3 *db, const QString &q, const QString &code)
    {
        return DatabaseHelper::_searchNormalizedContent(db, q, code);
    }
};

namespace {

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Median of `runs` timings of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()> &work)
{
    // `runs` must be at least 1, since the middle element is read without a check. The callers
    // pass odd numbers, so there is one true middle: the eleventh smallest of 21. Work that stores
    // its result through a captured reference leaves that of the last run.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(msSince(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Occurrences of `needle` in `hay` by memmem, counting every one.
int countMemmem(const QByteArray &hay, const QByteArray &needle)
{
    int count = 0;
    const char *p = hay.constData();
    const char *end = p + hay.size();
    while (p < end) {
        const void *hit = memmem(p, size_t(end - p), needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        ++count;
        // Goes on one byte after the start of the hit and not after its end, so overlapping
        // occurrences count too: "aa" is found twice in "aaa". The callers use the time of the
        // scan; the count is a by-product.
        p = static_cast<const char *>(hit) + 1;
    }
    return count;
}

// Copies the string's memory as it stands, two bytes to a unit in the machine's byte order. Text
// and needle both go through here, so their bytes can be compared.
QByteArray utf16Bytes(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.constData()), s.size() * 2);
}

// Words as they stand in the development content: vowelled Quranic verses
// and Persian and Arabic prose with their punctuation and non-joiners.
QStringList corpusTokens(const QString &sourceDir)
{
    // Repeated words stay in the list as often as they occur; generateText relies on that for its
    // word frequencies.
    QStringList tokens;
    // An array of objects, each with a "verses" array whose items carry a "text". If the file
    // can't be opened, the tokens come from the prose alone.
    QFile quran(sourceDir + QStringLiteral("/content/quran/quran_en.json"));
    if (quran.open(QIODevice::ReadOnly)) {
        const QJsonArray surahs = QJsonDocument::fromJson(quran.readAll()).array();
        for (const QJsonValue &s : surahs)
            for (const QJsonValue &v : s.toObject().value(QStringLiteral("verses")).toArray())
                tokens
                    += v.toObject().value(QStringLiteral("text")).toString().split(u' ', Qt::SkipEmptyParts);
    }
    for (const QString &lang : {QStringLiteral("fa"), QStringLiteral("ar")}) {
        QDir dir(sourceDir + QStringLiteral("/content/") + lang);
        QStringList files;
        // A std::function, so that the lambda can call itself through the captured reference. QDir
        // lists entries by name unless told otherwise, which keeps the order of the tokens, and so
        // the generated text, the same on every run.
        std::function<void(const QDir &)> walk = [&](const QDir &d) {
            for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (fi.isDir())
                    walk(QDir(fi.filePath()));
                else if (fi.suffix() == u"txt")
                    files.append(fi.filePath());
            }
        };
        walk(dir);
        for (const QString &f : files) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            // What stands before the first line of three hyphens is a header and is left out. The
            // separator with its two line breaks is 5 characters long, hence the 5; a file without
            // one is read from its start.
            const qsizetype body = text.indexOf(QStringLiteral("\n---\n"));
            for (const QString &line : text.mid(body < 0 ? 0 : body + 5).split(u'\n')) {
                // Lines that begin with @ are not counted as prose.
                if (line.startsWith(u'@'))
                    continue;
                tokens += line.split(u' ', Qt::SkipEmptyParts);
            }
        }
    }
    return tokens;
}

// A text of about `bytes` UTF-8 bytes drawn from the corpus's tokens with
// their frequencies, in lines of 5 to 30 words.
QString generateText(const QStringList &tokens, qint64 bytes, quint32 seed)
{
    // A fixed seed with the same tokens gives the same text, so runs can be compared.
    QRandomGenerator rng(seed);
    QString text;
    // An Arabic letter takes two bytes in UTF-8 but one UTF-16 unit, so the text needs somewhat
    // more than half as many units as bytes: 6 million are set aside for 10 MB.
    text.reserve(bytes * 6 / 10);
    qint64 size = 0;
    int lineLeft = 0;
    while (size < bytes) {
        // All positions of the list are equally likely, so a word that fills 50 of 1000 places
        // makes up about 5 percent of the text. The list must not be empty; the caller checks
        // that.
        const QString &t = tokens.at(int(rng.bounded(tokens.size())));
        text += t;
        size += t.toUtf8().size();
        // The counter starts at 0, so the very first word is a line by itself. After that a drawn
        // value of 5 to 30 (31 is excluded) is the number of words in the line, because the count
        // is lowered before it is tested.
        if (--lineLeft <= 0) {
            text += u'\n';
            lineLeft = int(rng.bounded(5, 31));
        } else {
            text += u' ';
        }
        // The space or line break just added, one byte in UTF-8.
        ++size;
    }
    return text;
}

void benchPhraseLocator(const QString &sourceDir, int megabytes)
{
    const QStringList tokens = corpusTokens(sourceDir);
    if (tokens.isEmpty()) {
        printf("no corpus under %s/content\n", qPrintable(sourceDir));
        return;
    }
    // Widened before the multiplication, as an int would overflow from 2148 MB on. Megabytes are
    // decimal here, so 10 means 10000000 bytes.
    const QString text = generateText(tokens, qint64(megabytes) * 1000 * 1000, 7);
    const QByteArray textUtf16 = utf16Bytes(text);
    printf("== Phrase locator: %d MB text (%lld UTF-8 bytes, %lld UTF-16 units), %lld corpus tokens\n",
        megabytes, qint64(text.toUtf8().size()), qint64(text.size()), qint64(tokens.size()));

    TextSearchNormalizer locator;
    QElapsedTimer t;
    t.start();
    // Built here only to be timed and for its word count; the locator gets an index of its own
    // below.
    PhraseIndex index(text);
    const double buildMs = msSince(t);
    printf("kept folded words: built once in %.1f ms, %d words\n", buildMs, index.wordCount());

    // Queries typed without marks, with Persian letters, cut from the text.
    const auto words = TextSearchNormalizer::_splitTextWithPositions(text.first(200000));
    // Joins `n` neighbouring words from position `i`, each folded as the locator folds it. They
    // are cut from the text itself, so the phrase stands in it; `i + n` must not exceed the number
    // of words split off above.
    auto phraseAt = [&](int i, int n) {
        QStringList q;
        for (int k = 0; k < n; ++k)
            q.append(locator._normalizeText(words.at(i + k).text));
        return q.join(u' ');
    };
    // A rare word: one that occurs once in the first part of the text.
    QString rare;
    {
        // Two passes: the first counts the folded forms, the second takes the earliest with a
        // count of 1 and at least five characters. Going through the words in text order, and not
        // through the hash, gives the same choice on every run.
        QHash<QString, int> freq;
        for (const TextWord &w : words)
            ++freq[locator._normalizeText(w.text)];
        for (const TextWord &w : words) {
            const QString f = locator._normalizeText(w.text);
            if (freq.value(f) == 1 && f.size() >= 5) {
                rare = f;
                break;
            }
        }
    }
    struct Query
    {
        const char *name;
        QString text;
    };
    // The first search on a new text, further down, picks the two-word phrase by its position 3,
    // so a row added before it would change what is measured there.
    const QList<Query> queries{
        {"1 word, common (\"\u0648\")", QStringLiteral("\u0648")},
        {"1 word, common (\"\u0627\u0644\u0644\u0647\")", QStringLiteral("\u0627\u0644\u0644\u0647")},
        {"1 word, rare", rare},
        {"2 words", phraseAt(1000, 2)},
        {"3 words", phraseAt(5000, 3)},
        {"3 words, absent",
            QStringLiteral("\u06A9\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628 \u06A9\u062A\u0627\u0628")},
    };

    printf("%-34s %8s %14s %14s %12s %10s\n", "query", "hits", "kept words ms", "re-split ms", "memmem ms",
        "kept/scan");
    // The index is handed over before the loop, so the time of building it is in none of the query
    // times.
    locator.setIndex(std::make_shared<const PhraseIndex>(text));
    for (const Query &q : queries) {
        QList<PhraseSearchResult> hits;
        const double keptMs = medianMs(21, [&] { hits = locator.searchNormalized(text, q.text); });
        // What each call costs without kept words: split and fold anew.
        QList<PhraseSearchResult> direct;
        // Three runs where the others have 21, because each of them splits and folds the whole
        // text again.
        const double directMs = medianMs(3, [&] { direct = locator.searchNormalizedDirect(text, q.text); });
        // Both ways must find the same hits in the same order. A difference is printed and the run
        // goes on, so the output has to be read for such lines.
        if (direct != hits)
            printf("!! results differ for %s\n", q.name);
        // The plain scan: the query's first word, as typed, over the text's bytes.
        const QByteArray needle = utf16Bytes(q.text.section(u' ', 0, 0));
        int scanCount = 0;
        const double scanMs = medianMs(21, [&] { scanCount = countMemmem(textUtf16, needle); });
        // The last column divides by the plain scan: 0.5 ms against 2.0 ms prints 0.25, a search
        // in a quarter of the time it takes to pass over the bytes once.
        printf("%-34s %8lld %14.3f %14.1f %12.2f %10.2f\n", q.name, qint64(hits.size()), keptMs, directMs,
            scanMs, keptMs / scanMs);
    }

    // The first search after the reader loads the text (words not yet kept).
    TextSearchNormalizer fresh;
    t.restart();
    fresh.searchNormalized(text, queries.at(3).text);
    printf("first search on a new text (builds the kept words): %.1f ms\n", msSince(t));
    t.restart();
    // The time runs until the future is finished, so it is the full duration of the work on the
    // worker and not just the cost of starting it.
    auto future = PhraseIndex::buildInBackground(text);
    future.waitForFinished();
    printf("building in the background instead: %.1f ms off the interface thread\n\n", msSince(t));
}

// The Content bytes of the language's index rows and the texts the hits read.
struct ScanData
{
    // The rows follow one another with a line break after each, so a needle without one can't
    // match across two rows.
    QByteArray index;
    // Counted by the global search only; the comparison of search paths looks at whether `index`
    // is empty.
    qint64 rows = 0;
};

// From the first 4 MB of the index text: a rare query and a common word.
// The query is two adjacent words (the large database's texts draw on a
// few thousand made-up words with equal odds, so no single word is rare);
// the common word is the most frequent one of three letters or more that
// is no stop word.
std::pair<QString, QString> pickWords(const QByteArray &index, const QString &code)
{
    const QByteArray sample = index.left(4 * 1000 * 1000);
    // Bytes of 0x80 and above always belong to a word, which keeps the multi-byte characters of
    // UTF-8 whole. Among ASCII, letters and digits belong to words and everything else separates
    // them. The cast is needed because isalnum is undefined for negative values.
    auto separator = [](char c) { return uchar(c) < 0x80 && !std::isalnum(uchar(c)); };
    QHash<QByteArray, int> freq;
    QList<QByteArray> words;
    qsizetype i = 0;
    while (i < sample.size()) {
        // `i` moves to the start of a word and `j` to just behind its end. They are equal only
        // when the sample ends in separators, and then nothing is added.
        while (i < sample.size() && separator(sample[i]))
            ++i;
        qsizetype j = i;
        while (j < sample.size() && !separator(sample[j]))
            ++j;
        if (j > i) {
            words.append(sample.mid(i, j - i));
            ++freq[words.last()];
        }
        i = j;
    }
    QString rare;
    // Begins at word 5000, or in the middle of a shorter list: with 600 words at 300. The first
    // pair that passes ends the loop.
    for (qsizetype k = qMin<qsizetype>(5000, words.size() / 2); k + 1 < words.size() && rare.isEmpty(); ++k) {
        const QString phrase = QString::fromUtf8(words.at(k) + ' ' + words.at(k + 1));
        // The sizes here are in bytes, so two Arabic letters already pass. Normalizing must leave
        // the phrase as it is; one with a stop word or a letter that gets folded would be searched
        // in another form than the one it has in the index.
        if (words.at(k).size() >= 3 && words.at(k + 1).size() >= 3
            && SearchService::_normalizeQuery(phrase, code) == phrase)
            rare = phrase;
    }
    QString common;
    int best = 0;
    for (auto it = freq.cbegin(); it != freq.cend(); ++it) {
        const QString word = QString::fromUtf8(it.key());
        // Ties go to the first word in order, not to the hash's order
        // (which changes from one run to the next).
        if (word.size() >= 3 && (it.value() > best || (it.value() == best && word < common))
            && SearchService::_normalizeQuery(word, code) == word) {
            best = it.value();
            common = word;
        }
    }
    // Either of the two is empty when no candidate passed.
    return {rare, common};
}

void benchGlobalSearch(const QString &databasePath)
{
    QTemporaryDir dir;
    // The database is used where it lies: a databases directory holding
    // qelna.db is pointed at directly; any other file is copied once first.
    const QFileInfo info(databasePath);
    if (info.fileName() == DatabaseInitializerSqlite3::kFileName) {
        // Also the packaged content: the content update never replaces it.
        DatabaseInitializerSqlite3::setAssetPath(info.absoluteFilePath());
        DatabaseInitializerSqlite3::setDatabasesDirectory(info.absolutePath());
    } else {
        DatabaseInitializerSqlite3::setAssetPath(info.absoluteFilePath());
        DatabaseInitializerSqlite3::setDatabasesDirectory(dir.path());
    }
    // The asset path and the directory are set before the helper is asked for its database, which
    // it opens from there.
    DatabaseHelper &helper = DatabaseHelper::instance();
    QElapsedTimer t;
    t.start();
    // Waited for apart, so the time of opening is not charged to the first query.
    helper.database().waitForFinished();
    printf("== Global search on %s (%.0f MB); opened in %.0f ms\n", qPrintable(databasePath),
        double(info.size()) / 1e6, msSince(t));

    for (const QString &code : {QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")}) {
        // The bytes the statement scans: every Content of the language.
        const ScanData scan
            = helper
                  .run<ScanData>([code](sqlite3 *db) {
                      ScanData s;
                      sqlite3_stmt *st = nullptr;
                      sqlite3_prepare_v2(db,
                          "SELECT nc.Content FROM NormalizedContent nc JOIN Language l"
                          " ON nc.LanguageId = l.Id WHERE l.UniqueSeoCode = ?",
                          -1, &st, nullptr);
                      const QByteArray c = code.toUtf8();
                      sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                      while (sqlite3_step(st) == SQLITE_ROW) {
                          // SQLite keeps the column's memory only until the next step, so the
                          // bytes are copied into the buffer at once.
                          s.index.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                              sqlite3_column_bytes(st, 0));
                          s.index.append('\n');
                          ++s.rows;
                      }
                      sqlite3_finalize(st);
                      return s;
                  })
                  .result();
        // A language without rows has nothing to pick words from and nothing to scan.
        if (scan.rows == 0)
            continue;
        printf("-- %s: %lld index rows, %.1f MB of index text\n", qPrintable(code), scan.rows,
            double(scan.index.size()) / 1e6);

        // A rare word and a common word of this database, found in a sample
        // of its index text, and a query of stop words only.
        const auto [rare, common] = pickWords(scan.index, code);
        struct Query
        {
            const char *name;
            QString typed;
        };
        const QString stopWords = code == u"fa" ? QStringLiteral("\u0627\u0632 \u0628\u0647")
            : code == u"ar"                     ? QStringLiteral("\u0641\u064A \u0645\u0646")
                                                : QStringLiteral("the of");
        const QList<Query> queries{
            {"rare phrase", rare}, {"common word", common}, {"stop words only", stopWords}};

        printf("%-16s %8s %8s %12s %12s %8s %10s %12s %10s %9s  %s\n", "query", "rows", "hits",
            "statement ms", "whole ms", "stmt %", "memmem ms", "stmt/scan", "whole/scan", "rows MB",
            "normalized query");
        for (const Query &q : queries) {
            const QString normalized = SearchService::_normalizeQuery(q.typed, code);
            qint64 rows = 0;
            qint64 indexBytes = 0;
            auto statement = [&] {
                // The rows are added up inside the callback and only two numbers come back. The
                // size counts two bytes for each character unit, as the text lies in memory:
                // 1000000 units show as 2 MB.
                const auto r = helper
                                   .run<std::pair<qint64, qint64>>([&](sqlite3 *db) {
                                       qint64 bytes = 0;
                                       const auto list = DatabaseSearchProbe::searchNormalizedContent(
                                           db, normalized, code);
                                       for (const NormalizedContent &c : list)
                                           bytes += c.Content.size() * 2;
                                       return std::make_pair(qint64(list.size()), bytes);
                                   })
                                   .result();
                rows = r.first;
                indexBytes = r.second;
            };
            qint64 hits = 0;
            auto whole = [&] { hits = helper.search(normalized, code).result().size(); };
            // Three runs (median) when one takes under two seconds.
            QElapsedTimer first;
            first.start();
            // This run only decides how often to repeat and is in none of the medians. It also
            // means that the timed runs come after the data has been read once. At 1999 ms three
            // runs follow, at 2000 just one.
            whole();
            const int runs = first.elapsed() < 2000 ? 3 : 1;
            const double statementMs = medianMs(runs, statement);
            const double wholeMs = medianMs(runs, whole);
            const QByteArray needle = normalized.toUtf8();
            // An empty query reads everything: scan for a byte that never occurs.
            const QByteArray scanFor = needle.isEmpty() ? QByteArray("\x01") : needle;
            int scanCount = 0;
            const double scanMs = medianMs(5, [&] { scanCount = countMemmem(scan.index, scanFor); });
            // The percentage is the statement's part of the whole search, 30 of 40 ms being 75;
            // the two ratios after the scan time divide by that time.
            printf("%-16s %8lld %8lld %12.1f %12.1f %7.0f%% %10.1f %12.0f %10.0f %9.0f  %s\n", q.name, rows,
                hits, statementMs, wholeMs, 100.0 * statementMs / wholeMs, scanMs, statementMs / scanMs,
                wholeMs / scanMs, double(indexBytes) / 1e6,
                qPrintable(normalized.isEmpty() ? QStringLiteral("(empty)") : normalized));
            Q_UNUSED(scanCount);
        }
    }
    // Done while the temporary directory still exists, since that is deleted when the function
    // returns.
    DatabaseHelper::resetForTesting();
}

// Resident and peak memory of the process, in MB, from /proc.
double procMb(const char *field)
{
    // `field` is matched at the start of the line and has to include the colon. The kernel gives
    // the value in kB: "VmRSS:   204800 kB" is cut to "204800 kB" and returns 200. A field that is
    // not there returns 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
void resetPeak()
{
    // On Linux, writing 5 to this file sets the peak (VmHWM) back to the present resident size.
    // Otherwise the highest value of an earlier step would still stand and hide the peak of the
    // next one. If the file can't be opened, the peak stays as it was.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct StreamTiming
{
    // Below zero means that the first page has not been reached yet; timeStream replaces it with
    // the full time if the stream ends before that.
    double firstPageMs = -1; // the first 20 hits (or the whole list when shorter)
    double fullMs = 0;
    qint64 hits = 0;
};

// One stream, timed to its first page and to its end: the classic list of
// the normalized query, or (typed given) the search screen's groups.
StreamTiming timeStream(const QString &normalized, const QString &code, const QString &typed = QString())
{
    StreamTiming out;
    QElapsedTimer t;
    t.start();
    // The test is for a null string, which is what the default argument gives. An empty but
    // non-null one would go to the groups.
    QFuture<QList<SearchResult>> f = typed.isNull()
        ? DatabaseHelper::instance().searchStream(normalized, code)
        : DatabaseHelper::instance().searchEverything(typed, code, DatabaseHelper::SearchPath::Best, false);
    int seen = 0;
    // Both conditions are needed: the stream can finish with batches still unread, and all batches
    // so far can be read before it finishes.
    while (!f.isFinished() || seen < f.resultCount()) {
        if (seen < f.resultCount()) {
            out.hits += f.resultAt(seen++).size();
            // Set by the batch that brings the total to the page size: with 20 as the size and
            // batches of 8, the third batch, at 24 hits, stops this clock.
            if (out.firstPageMs < 0 && out.hits >= DatabaseHelper::kInlineSnippets)
                out.firstPageMs = msSince(t);
        } else {
            // The pause keeps this thread from using the processor the search needs, and makes a
            // batch appear about 0.2 ms late at most times.
            QThread::usleep(200);
        }
    }
    out.fullMs = msSince(t);
    if (out.firstPageMs < 0)
        out.firstPageMs = out.fullMs;
    return out;
}

void benchSearchPaths(const QString &databasePath, int runs)
{
    const QFileInfo info(databasePath);
    DatabaseInitializerSqlite3::setAssetPath(info.absoluteFilePath());
    DatabaseInitializerSqlite3::setDatabasesDirectory(info.absolutePath());
    DatabaseHelper &helper = DatabaseHelper::instance();
    helper.database().waitForFinished();
    // The index goes into its own folder beside the database. The folder is set before the index
    // is asked to check or build itself.
    SearchIndex::setDirectory(info.absolutePath() + QStringLiteral("/search-index"));
    SearchIndex &index = SearchIndex::instance();

    printf("== Side trigram index for %s\n", qPrintable(databasePath));
    const double idleMb = procMb("VmRSS:");
    // Memory and peak are taken from this point, so the figure printed below is what the build
    // adds on top of the idle process.
    resetPeak();
    // std::clock adds up the processor time of all threads, so it can exceed the time on the wall:
    // 30 s of it in 12 s means about two and a half cores at work.
    const std::clock_t cpu0 = std::clock();
    QElapsedTimer t;
    t.start();
    // An index of this content and layout is only checked; any other is
    // built again in place.
    const QDateTime before = QFileInfo(SearchIndex::indexPath()).lastModified();
    index.ensure();
    index.waitForIdle();
    // Delivers what was queued for this thread while it was blocked in the wait above.
    QCoreApplication::processEvents();
    const double buildMs = msSince(t);
    const double cpuS = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double indexMb = double(QFileInfo(SearchIndex::indexPath()).size()) / 1e6;
    // The file counts as checked when it was there before and its time of change is still the
    // same; a rebuild gives it a new one. With no file the earlier time is invalid.
    const bool existed = before.isValid() && QFileInfo(SearchIndex::indexPath()).lastModified() == before;
    qint64 textBytes = 0;
    helper
        .run<int>([&](sqlite3 *db) {
            // length() counts characters in a text but bytes in a blob, so the cast makes this the
            // stored size: a Persian letter counts as two.
            textBytes = Sql::query(
                db, QStringLiteral("SELECT sum(length(CAST(Content AS BLOB))) AS b FROM NormalizedContent"))
                            .first()
                            .value(QStringLiteral("b"))
                            .toLongLong();
            return 0;
        })
        .waitForFinished();
    // The figure in brackets is the index size over the text size, so 150 MB for 100 MB of text
    // prints 1.50.
    printf("%s in %.1f s (process CPU %.1f s); %.0f MB on disk for %.0f MB of index text (%.2f); peak %.0f MB"
           " above %.0f MB idle; state %d\n",
        existed ? "checked" : "built", buildMs / 1000, cpuS, indexMb, double(textBytes) / 1e6,
        indexMb * 1e6 / double(textBytes), procMb("VmHWM:") - idleMb, idleMb, int(index.state()));

    for (const QString &code : {QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")}) {
        ScanData scan;
        // The callback writes to locals of this function by reference, which is sound because the
        // future is waited for before they are used or go away.
        helper
            .run<int>([&](sqlite3 *db) {
                sqlite3_stmt *st = nullptr;
                // A sample of at most 3000 rows, used to choose the queries; nothing is timed
                // against it.
                sqlite3_prepare_v2(db,
                    "SELECT nc.Content FROM NormalizedContent nc JOIN Language l ON nc.LanguageId = l.Id"
                    " WHERE l.UniqueSeoCode = ? LIMIT 3000",
                    -1, &st, nullptr);
                const QByteArray c = code.toUtf8();
                sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    scan.index.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                        sqlite3_column_bytes(st, 0));
                    scan.index.append('\n');
                }
                sqlite3_finalize(st);
                return 0;
            })
            .waitForFinished();
        if (scan.index.isEmpty())
            continue;
        const auto [rare, common] = pickWords(scan.index, code);
        const QStringList sample = QString::fromUtf8(scan.index.left(200000)).split(u' ', Qt::SkipEmptyParts);
        QString phrase;
        // Three words in a row that normalizing leaves unchanged. The sample was split at spaces
        // alone, so a line break still sits inside a token, and rejecting it rules out phrases
        // that would run from one row into the next.
        for (qsizetype k = 100; k + 3 < sample.size() && phrase.isEmpty(); ++k) {
            const QString p = sample.mid(k, 3).join(u' ');
            if (!p.contains(u'\n') && SearchService::_normalizeQuery(p, code) == p)
                phrase = p;
        }
        // A rare word: long, once in the sample, and in at most two rows of
        // the language (the large database places a few hundred such).
        QString rareWord;
        {
            const QStringList all
                = QString::fromUtf8(scan.index).split(QRegularExpression(QStringLiteral("\\s+")));
            QHash<QString, int> freq;
            for (const QString &w : all)
                ++freq[w];
            int tried = 0;
            for (const QString &w : all) {
                // The word must have at least eight characters, stand once in the sample, consist
                // of letters only and be unchanged by normalizing. What passes is then searched
                // for, since a word seen once in the sample can still be common in the rest of the
                // language.
                if (w.size() < 8 || freq.value(w) != 1 || SearchService::_normalizeQuery(w, code) != w
                    || !std::all_of(w.cbegin(), w.cend(), [](QChar c) { return c.isLetter(); }))
                    continue;
                if (helper.search(w, code, DatabaseHelper::SearchPath::Best).result().size() <= 2) {
                    rareWord = w;
                    break;
                }
                // Each try is a full search, so the attempt ends after 200 words that had too many
                // hits.
                if (++tried == 200)
                    break;
            }
        }
        // None in the sample (in Arabic most long forms hold a letter that
        // the query's folding changes, so they are never found as typed):
        // words of the whole language that stand at most twice and fold to
        // themselves.
        if (rareWord.isEmpty()) {
            const QHash<QString, int> counts
                = helper
                      .run<QHash<QString, int>>([&](sqlite3 *db) {
                          QHash<QString, int> n;
                          sqlite3_stmt *st = nullptr;
                          sqlite3_prepare_v2(db,
                              "SELECT nc.Content FROM NormalizedContent nc"
                              " JOIN Language l ON nc.LanguageId = l.Id"
                              " WHERE l.UniqueSeoCode = ?",
                              -1, &st, nullptr);
                          const QByteArray c = code.toUtf8();
                          sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                          while (sqlite3_step(st) == SQLITE_ROW) {
                              const QString text = QString::fromUtf8(
                                  reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                  sqlite3_column_bytes(st, 0));
                              // The tokenizer hands out views into the text, so a string is
                              // allocated only for words long enough to be candidates.
                              for (const auto w : QStringTokenizer(text, u' '))
                                  if (w.size() >= 8)
                                      ++n[w.toString()];
                          }
                          sqlite3_finalize(st);
                          return n;
                      })
                      .result();
            QStringList words;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() <= 2 && SearchService::_normalizeQuery(it.key(), code) == it.key()
                    && std::all_of(it.key().cbegin(), it.key().cend(), [](QChar c) { return c.isLetter(); }))
                    words.append(it.key());
            words.sort(); // the same word on every run
            for (const QString &w : std::as_const(words)) {
                const qsizetype n = helper.search(w, code, DatabaseHelper::SearchPath::Best).result().size();
                // Here too the search has the last word: one or two hits are required. If no
                // candidate passes, rareWord stays empty and its row prints that none was found.
                if (n >= 1 && n <= 2) {
                    rareWord = w;
                    break;
                }
            }
        }
        // The common word with U+064E after each letter, so three letters become six characters.
        // It runs for Arabic only, where its row can be read beside that of the plain common word.
        QString marked;
        for (QChar c : common)
            marked += QString(c) + (code == u"en" ? QString() : QString(QChar(0x064E)));
        struct Query
        {
            QString name;
            QString typed;
        };
        const QString stopWords = code == u"fa" ? QStringLiteral("\u0627\u0632 \u0628\u0647")
            : code == u"ar"                     ? QStringLiteral("\u0641\u064A \u0645\u0646")
                                                : QStringLiteral("the of");
        // Several words with a stop word among them: three words of the
        // sample with a stop word in the middle, else the rare phrase's two
        // words around one.
        QString withStopWords;
        for (qsizetype k = 100; k + 3 < sample.size() && withStopWords.isEmpty(); ++k) {
            const QStringList w = sample.mid(k, 3);
            if (w.join(u' ').contains(u'\n') || w.at(0).size() < 3 || w.at(2).size() < 3)
                continue;
            // A middle word that normalizes to nothing is a stop word, while the outer two must
            // come through unchanged.
            if (SearchService::_normalizeQuery(w.at(1), code).isEmpty()
                && SearchService::_normalizeQuery(w.at(0), code) == w.at(0)
                && SearchService::_normalizeQuery(w.at(2), code) == w.at(2))
                withStopWords = w.join(u' ');
        }
        // The fallback puts the first stop word of the language between the two words of the rare
        // phrase. Unlike a phrase from the sample, this one need not stand in any text in that
        // form.
        if (withStopWords.isEmpty() && rare.contains(u' '))
            withStopWords = rare.section(u' ', 0, 0) + u' ' + stopWords.section(u' ', 0, 0) + u' '
                + rare.section(u' ', 1);
        QList<Query> queries{{QStringLiteral("rare word"), rareWord}, {QStringLiteral("rare phrase"), rare},
            {QStringLiteral("several words with stop words"), withStopWords},
            {QStringLiteral("common word"), common}, {QStringLiteral("one character"), common.first(1)},
            {QStringLiteral("two characters"), common.first(2)},
            {QStringLiteral("stop words only"), stopWords}, {QStringLiteral("three-word phrase"), phrase},
            {QStringLiteral("no hit"), QStringLiteral("qzqzqzq")}};
        if (code == u"ar")
            queries.append({QStringLiteral("vowel marks"), marked});
        printf("-- %s (%d runs each; ms as min/median/max)\n"
               "   scan = the classic list by scan, to its end; old = the classic list streamed (one group);\n"
               "   new = the search screen's groups streamed (whole query, classic rule, every word), no prayer book\n"
               "%-30s %6s %6s %20s %20s %20s %20s %20s %7s %5s  %s\n",
            qPrintable(code), runs, "query", "old", "new", "scan: full", "old: first 20", "new: first 20",
            "old: full", "new: full", "+MB", "index", "same as the scan (old; new)");
        // Works on its own copy, so the caller's list keeps the order of the runs. It reads the
        // first and last elements and needs at least one; main raises the number of runs to 1 or
        // more.
        auto triple = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return QString::asprintf("%5.1f/%5.1f/%6.1f", v.front(), v[v.size() / 2], v.back());
        };
        // The lists must agree in order as well as in content, so the same hits arranged otherwise
        // are reported with the first place that differs. Different lengths, say 12 and 15, are
        // reported as such without comparing further.
        auto verdictOf = [](const QList<SearchResult> &got, const QList<SearchResult> &reference) {
            if (got.size() != reference.size())
                return QStringLiteral("%1 hits vs %2").arg(got.size()).arg(reference.size());
            for (qsizetype i = 0; i < got.size(); ++i)
                if (!(got.at(i) == reference.at(i)))
                    return QStringLiteral("first difference at hit %1").arg(i);
            return QStringLiteral("identical");
        };
        // results() waits until the future is finished, then the batches are joined in the order
        // they were delivered.
        auto joined = [](const QFuture<QList<SearchResult>> &f) {
            QList<SearchResult> all;
            for (const QList<SearchResult> &batch : f.results())
                all += batch;
            return all;
        };
        for (const Query &q : queries) {
            if (q.typed.isEmpty()) {
                printf("%-30s (none found in this database)\n", qPrintable(q.name));
                continue;
            }
            const QString normalized = SearchService::_normalizeQuery(q.typed, code);
            std::vector<double> scanMs, firstMs, fullMs, groupsFirstMs, groupsFullMs;
            double peak = 0;
            bool byIndex = false;
            qint64 hits = 0;
            qint64 groupHits = 0;
            QList<SearchResult> reference;
            // Scan, old and new alternate within each run, so all meet the same load.
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer s;
                s.start();
                reference = helper.search(normalized, code, DatabaseHelper::SearchPath::Scan).result();
                scanMs.push_back(msSince(s));
                // Taken after the scan, so its memory is in neither figure. The peak that follows
                // covers both streams, and the highest value over all runs is printed.
                const double before = procMb("VmRSS:");
                resetPeak();
                // This counter goes up when the index answers a search, so comparing it before and
                // after tells which way the classic stream went. It is read again before the
                // groups start, so they have no part in the answer.
                const int answered = SearchIndex::answeredByIndex();
                const StreamTiming timing = timeStream(normalized, code);
                byIndex = SearchIndex::answeredByIndex() != answered;
                const StreamTiming groups = timeStream(normalized, code, q.typed);
                peak = std::max(peak, procMb("VmHWM:") - before);
                firstMs.push_back(timing.firstPageMs);
                fullMs.push_back(timing.fullMs);
                groupsFirstMs.push_back(groups.firstPageMs);
                groupsFullMs.push_back(groups.fullMs);
                hits = timing.hits;
                groupHits = groups.hits;
            }
            // The comparisons run after the timed loop. First comes the classic list by the best
            // path against the last scan, then the groups by both paths against each other.
            const QList<SearchResult> best
                = helper.search(normalized, code, DatabaseHelper::SearchPath::Best).result();
            auto everything = [&](DatabaseHelper::SearchPath path) {
                auto f = helper.searchEverything(q.typed, code, path, false);
                f.waitForFinished();
                return joined(f);
            };
            const QString verdict = verdictOf(best, reference) + QStringLiteral("; ")
                + verdictOf(everything(DatabaseHelper::SearchPath::Best),
                    everything(DatabaseHelper::SearchPath::Scan));
            printf("%-30s %6lld %6lld %20s %20s %20s %20s %20s %7.1f %5s  %s\n", qPrintable(q.name), hits,
                groupHits, qPrintable(triple(scanMs)), qPrintable(triple(firstMs)),
                qPrintable(triple(groupsFirstMs)), qPrintable(triple(fullMs)), qPrintable(triple(groupsFullMs)),
                peak, byIndex ? "yes" : "no", qPrintable(verdict));
        }
        // The prayer book's topics after the index's groups (the text in
        // memory, read by the first search).
        {
            // The second call repeats the first word for word, so the difference between the two
            // times is what only the first one had to do.
            const QString query = rare.isEmpty() ? common : rare;
            QElapsedTimer p;
            p.start();
            auto f = helper.searchEverything(query, code, DatabaseHelper::SearchPath::Best, true);
            f.waitForFinished();
            const double firstMs = msSince(p);
            p.restart();
            auto again = helper.searchEverything(query, code, DatabaseHelper::SearchPath::Best, true);
            again.waitForFinished();
            qint64 topics = 0;
            for (const SearchResult &h : joined(again))
                topics += h.entityName == u"MafatihTopic";
            printf("with the prayer book (\"%s\"): %.1f ms the first time (reads its text), %.1f ms after;"
                   " %lld topics\n",
                qPrintable(query), firstMs, msSince(p), topics);
        }
        // A newer search replacing a running one: how soon the older stops.
        QFuture<QList<SearchResult>> older
            = helper.searchStream(SearchService::_normalizeQuery(stopWords, code), code);
        // Waits until the older search has delivered something, so that it is cancelled in the
        // middle of its work, unless it finishes before that.
        while (older.resultCount() == 0 && !older.isFinished())
            QThread::usleep(200);
        QElapsedTimer c;
        c.start();
        // cancel() only asks: the future counts as finished when the search has actually stopped,
        // which is what the loop below waits for. Both printed times are counted from this
        // request.
        older.cancel();
        QFuture<QList<SearchResult>> newer = helper.searchStream(rare, code);
        while (!older.isFinished())
            QThread::usleep(100);
        const double stopMs = msSince(c);
        newer.waitForFinished();
        printf(
            "replaced while running: the older search stopped after %.1f ms; the newer was done at %.1f ms\n",
            stopMs, msSince(c));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString databasePath;
    int megabytes = 10;
    int runs = 3;
    const QStringList args = app.arguments();
    // The bound leaves out the last argument, so an option always has a value behind it to read. A
    // flag such as --paths has no value and is looked for separately. Text that is no number
    // becomes 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--db")
            databasePath = args.at(i + 1);
        else if (args.at(i) == u"--mb")
            megabytes = args.at(i + 1).toInt();
        else if (args.at(i) == u"--runs")
            runs = args.at(i + 1).toInt();
    }
    // Runs with every set of options, before any database is opened. The source directory is a
    // string literal from the build, as QStringLiteral requires.
    benchPhraseLocator(QStringLiteral(VELORIN_SOURCE_DIR), megabytes);
    if (databasePath.isEmpty())
        printf("global search: no --db given (the large database is written by"
               " velorin_content_generator --large --out <file>)\n");
    else if (args.contains(QStringLiteral("--paths")))
        benchSearchPaths(databasePath, std::max(1, runs));
    else
        benchGlobalSearch(databasePath);
    return 0;
}
