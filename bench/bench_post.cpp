// The post reader on large posts: opening a 200 KB post with 200
// annotations and 10 images (tap to the first frame showing its text), and
// one keystroke of search-as-you-type in a 1 MB post (the text set in the
// field to the next frame showing the highlights).
// With --large, a 10 MB post as well: tap to the first text (its first lines
// are read first), to the whole post in and searchable, resident memory open
// and after searching a frequent word, its keystroke.
// Run: build/bench/bench_post [--large]   (offscreen unless QT_QPA_PLATFORM is set)

#include "app_startup.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "helper/styled_text_builder.h"
#include "helper/phrase_index.h"
#include "helper/text_search_normalizer.h"
#include "pages/post_detail_controller.h"
#include "widgets/styled_text_model.h"
#include "reader/theme_restyle.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

// Q_IMPORT_QML_PLUGIN refers to the statically linked plugin class. Without such a reference the
// linker may drop the plugin, and the module's QML types would not be registered.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

// The second field of statm is the resident size in pages, taken here as 4096 bytes each: 51200
// pages give 51200 * 4096 / 1048576 = 200 MB. The result is 0 when the file can't be opened or has
// no second field, so both readings of a difference then cancel out.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Minor page faults of the process so far (first touches of fresh memory).
long pageFaults()
{
    // The counter only grows over the life of the process, so a caller takes one reading before
    // and one after and prints the difference. The struct starts zeroed, so a failed call reads as
    // 0.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

const QStringList kWords{
    QStringLiteral("کتاب"), QStringLiteral("حدیث"), QStringLiteral("قرآن"), QStringLiteral("تفسیر"),
    QStringLiteral("نماز"), QStringLiteral("دعا"), QStringLiteral("روایت"), QStringLiteral("الرحمن"),
    QStringLiteral("الرَّحِيمِ"), QStringLiteral("text"), QStringLiteral("reading"), QStringLiteral("library"),
    QStringLiteral("می‌شود"), QStringLiteral("است"), QStringLiteral("و"), QStringLiteral("در")};

// Paragraphs of mixed words up to `size` UTF-16 units; every 12th
// paragraph a placeholder line for an image.
QString makeBody(int size, QList<int> *imageLines)
{
    QString body;
    // Only a reservation. The loop tests the size before it starts a paragraph, so the last
    // paragraph runs past `size` and the string grows if the spare room is not enough.
    body.reserve(size + 200);
    // The seed is fixed, so a given size yields the same text on every run and figures can be
    // compared. Texts of different sizes also begin with the same words, apart from the image
    // lines.
    quint32 seed = 7;
    int paragraph = 0;
    while (body.size() < size) {
        // The placeholder goes in front of paragraphs 5, 17, 29 and so on, the tenth in front of
        // 113. Its offset is taken before the append, so it points at the opening bracket.
        if (imageLines && paragraph % 12 == 5 && imageLines->size() < 10) {
            imageLines->append(int(body.size()));
            body += QStringLiteral("[image]\n");
        }
        // Between 40 and 79 words, from the state the previous paragraph left behind.
        const int words = 40 + int(seed % 40);
        for (int w = 0; w < words; ++w) {
            // A linear congruential step; the unsigned product wraps at 32 bits by definition. The
            // word is chosen from the upper half because the low bits of such a generator repeat
            // quickly: the lowest four, which a remainder by 16 would use, come round every 16
            // steps.
            seed = seed * 1103515245u + 12345u;
            body += kWords[(seed >> 16) % kWords.size()];
            body += w + 1 < words ? u' ' : u'\n';
        }
        ++paragraph;
    }
    return body;
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'.
QString sqlText(const QString &s)
{
    QString out = s;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

QString postSql(qint64 id, const QString &body, const QList<TextEntity> &entities)
{
    // The id fills every %1 of the row at once. The body is put in last, so a percent sign
    // followed by a digit inside it is not taken for a marker; the same holds for the link address
    // in the annotation rows below.
    QString sql = QStringLiteral("INSERT INTO Post VALUES (%1, 'Post %1', 10, %2, '2024-03-05', NULL, %1, 0, 1, 1, 0);\n")
                      .arg(id)
                      .arg(sqlText(body));
    for (const TextEntity &e : entities)
        sql += QStringLiteral("INSERT INTO TextEntity VALUES (%1, 'Post', %2, '%3', %4, %5, %6);\n")
                   .arg(e.Id)
                   .arg(id)
                   .arg(e.Type)
                   .arg(e.Offset)
                   .arg(e.Length)
                   .arg(e.Url ? sqlText(*e.Url) : QStringLiteral("NULL"));
    return sql;
}

// 190 style and link annotations spread over the text, and the 10 images.
QList<TextEntity> makeEntities(const QString &body, const QList<int> &imageLines)
{
    QList<TextEntity> list;
    const QStringList types{QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("link"),
                            QStringLiteral("underline"), QStringLiteral("code"), QStringLiteral("blockquote"),
                            QStringLiteral("highlight")};
    qint64 id = 1;
    // The images count towards the 200, so ten of them leave 190 style and link annotations.
    const int count = 200 - int(imageLines.size());
    for (int i = 0; i < count; ++i) {
        TextEntity e;
        e.Id = id++;
        e.Type = types[i % types.size()];
        // Multiplying before dividing spreads the starts evenly over the body. For 204800 units
        // and 190 annotations they lie about 1078 apart, and annotation 95 starts at 102400. The
        // lengths run through 30, 50, 70, 90 and 110, so at this size neighbours do not overlap
        // and the last one ends inside the text.
        e.Offset = qint64(body.size()) * i / count;
        e.Length = 30 + (i % 5) * 20;
        if (e.Type == u"link")
            e.Url = QStringLiteral("https://example.org/a/%1").arg(i);
        list.append(e);
    }
    // Images come after all the styles, so the list is in order of id but not of offset.
    for (int at : imageLines) {
        TextEntity e;
        e.Id = id++;
        e.Type = QStringLiteral("image");
        e.Offset = at;
        // The seven characters of the placeholder, without its line break. It has to change
        // together with the text makeBody writes.
        e.Length = 7;
        e.Url = QStringLiteral("http://127.0.0.1:9/img/%1.png").arg(at); // refused at once: the error panel
        list.append(e);
    }
    return list;
}

double median(QList<double> v)
{
    // The list came by value, so the caller's order stays as it was. With an even count the upper
    // of the two middle values is taken: of eight, the fifth smallest.
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Runs the event loop until `done` or `timeoutMs`.
template<typename F>
bool waitFor(F done, int timeoutMs = 20000)
{
    // The condition is tested before any event is handled, so one that already holds returns at
    // once. The time limit is looked at only between rounds of events, so a long handler can run
    // past it.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Handles what is pending for up to 5 ms and does not sleep when there is nothing. The
        // condition is therefore polled without pause, and the wait adds little to the measured
        // times.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits for the next frame the window shows.
bool nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    // With the threaded render loop the signal comes from the render thread. Naming the window as
    // context makes the lambda run in the window's own thread, during waitFor, so the plain bool
    // needs no lock.
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    // An idle window draws nothing by itself; without this request the wait would end only at its
    // 5 second limit.
    window->update();
    const bool ok = waitFor([&] { return swapped; }, 5000);
    // The lambda writes to a local variable, so the connection has to go before the return, after
    // a timeout as well.
    QObject::disconnect(c);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen while QGuiApplication is constructed, so the variable has to be set
    // before that. A value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Test mode moves Qt's standard locations away from the user's own, and the preferences and
    // the database go into a temporary directory that is deleted when main returns. This is set up
    // before anything is loaded.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Preferences::useFile(dir.filePath(QStringLiteral("prefs.ini")));
    AppStartup::prepare();

    QList<int> imageLines;
    // makeBody also fills imageLines, which makeEntities reads next, so these two calls can't
    // change places.
    const QString body200 = makeBody(200 * 1024, &imageLines);
    const QList<TextEntity> entities = makeEntities(body200, imageLines);
    const QString body1m = makeBody(1024 * 1024, nullptr);
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    // 10 MB of text (five million UTF-16 units).
    const QString body10m = large ? makeBody(5 * 1024 * 1024, nullptr) : QString();
    // Post 1 is the 200 KB text, post 2 the 1 MB text, and post 3 exists only with --large. No
    // post has id 0; the code below opens that id to get an empty screen.
    FixtureDatabase::install(dir.path(), FixtureDatabase::languages() + postSql(1, body200, entities)
                                             + postSql(2, body1m, {}) + (large ? postSql(3, body10m, {}) : QString()));

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    window->resize(1000, 720);
    window->show();
    // The first frame is waited for here, so that the start of the window falls outside the
    // figures.
    nextFrame(window);

    // Calls the QML function by name, with its arguments and result as QVariant, and gives back
    // the screen it returned, or null if the result holds no item. A scroll of 0 opens the post at
    // its top.
    auto open = [&](int id, double scroll = 0) {
        QVariant page;
        QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QStringLiteral("qrc:/qt/qml/Velorin/PostDetailScreen.qml")),
                                  Q_ARG(QVariant, QVariant(QVariantMap{{QStringLiteral("postId"), id},
                                                                       {QStringLiteral("initialScrollPosition"), scroll}})));
        return page.value<QQuickItem *>();
    };
    auto controllerOf = [](QQuickItem *screen) {
        return screen->property("controller").value<PostDetailController *>();
    };

    std::printf("200 KB post (%lld UTF-16 units), %lld annotations, %lld images; 1 MB post (%lld units)\n",
                qint64(body200.size()), qint64(entities.size()), qint64(imageLines.size()), qint64(body1m.size()));

    // The pure steps alone.
    {
        // The builder is called directly here, with no window, model or database in between, so
        // later figures can be set against its share.
        const StyleTheme theme = currentStyleTheme();
        QList<double> build;
        qsizetype pieces = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            pieces = StyledTextBuilder::buildInlineSpan(body200, entities, theme).size();
            build << t.nsecsElapsed() / 1e6;
        }
        std::printf("  builder, 200 KB post: %.1f ms (%lld pieces)\n", median(build), qint64(pieces));
        // The 1 MB post with the highlights of a common word, as typing puts them.
        TextSearchNormalizer searcher;
        QList<TextEntity> highlights;
        // Each hit becomes one annotation from the start of its first word to the end of its last:
        // words at 100 to 105 and 106 to 110 give offset 100 and length 10. Id and type are set
        // before the append, so the hits are numbered from 0 and only the first is the current
        // one.
        for (const PhraseSearchResult &hit : searcher.searchNormalized(body1m, QStringLiteral("تفسیر"))) {
            TextEntity e;
            e.Id = -1;
            e.EntityName = QStringLiteral("search_highlight");
            e.EntityId = highlights.size();
            e.Type = highlights.isEmpty() ? QStringLiteral("current_highlight") : QStringLiteral("highlight");
            e.Offset = hit.positions.first().start;
            e.Length = hit.positions.last().end - e.Offset;
            highlights.append(e);
        }
        QStringList keys;
        // One key for each highlight, numbered as EntityId is: match-0, match-1 and so on.
        for (qsizetype i = 0; i < highlights.size(); ++i)
            keys << QStringLiteral("match-") + QString::number(i);
        build.clear();
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            pieces = StyledTextBuilder::buildInlineSpan(body1m, highlights, theme, keys).size();
            build << t.nsecsElapsed() / 1e6;
        }
        std::printf("  builder, 1 MB post with %lld highlights: %.1f ms (%lld pieces)\n", qint64(highlights.size()),
                    median(build), qint64(pieces));
        if (qEnvironmentVariableIsSet("BENCH_BUILDER_ONLY")) {
            // With BENCH_BUILDER_ONLY set, 200 more calls run untimed and the program ends before
            // any post is opened, so the run consists mostly of builder work.
            for (int i = 0; i < 200; ++i)
                StyledTextBuilder::buildInlineSpan(body1m, highlights, theme, keys);
            return 0;
        }
    }

    // The three statements the reader runs on opening, alone.
    {
        QList<double> reads;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            // Each request is waited for before the next begins, so the figure is the sum of the
            // three and not the longest of them. The event loop keeps running meanwhile.
            auto post = DatabaseHelper::instance().getPostDetailsById(1);
            waitFor([&] { return post.isFinished(); });
            auto previous = DatabaseHelper::instance().getPreviousPost(1, 10);
            waitFor([&] { return previous.isFinished(); });
            auto next = DatabaseHelper::instance().getNextPost(1, 10);
            waitFor([&] { return next.isFinished(); });
            reads << t.nsecsElapsed() / 1e6;
        }
        std::printf("  reading the 200 KB post, its annotations and both neighbours: %.0f ms\n", median(reads));
    }

    // Opening: tap (the screen pushed) to the first frame with the text.
    {
        // All four lists are measured from the same start, so each figure contains the one before
        // it. Medians of 20, 60, 70 and 90 ms would mean 20 for the screen, 40 for reading, 10 for
        // the rows and 20 for layout and the frame.
        QList<double> times, created, loaded, rendered;
        for (int round = 0; round < 5; ++round) {
            open(0); // an empty screen in between
            nextFrame(window);
            QElapsedTimer t;
            t.start();
            QQuickItem *screen = open(1);
            created << t.nsecsElapsed() / 1e6;
            PostDetailController *c = controllerOf(screen);
            auto *styled = screen->property("styledText").value<QQuickItem *>();
            auto *blocks = styled->property("blocks").value<StyledTextModel *>();
            // If the post is still loading after 20 seconds the program ends with code 1, since no
            // later figure would mean anything.
            if (!waitFor([&] { return !c->loading(); })) {
                std::printf("  the post did not load\n");
                return 1;
            }
            loaded << t.nsecsElapsed() / 1e6;
            waitFor([&] { return blocks->rowCount() > 0; });
            rendered << t.nsecsElapsed() / 1e6;
            nextFrame(window);
            times << t.nsecsElapsed() / 1e6;
        }
        std::printf("  open 200 KB post, tap to first text on screen: median %.0f ms (goal <= 200), runs:", median(times));
        for (double v : times)
            std::printf(" %.0f", v);
        std::printf("\n    of which: screen created %.0f ms, post read (three statements) and first part of the text written "
                    "%.0f ms, rows ready %.0f ms; the rest is layout and the frame\n",
                    median(created), median(loaded), median(rendered));
    }

    // Search as you type in the 1 MB post.
    {
        QElapsedTimer opening;
        opening.start();
        QQuickItem *screen = open(2);
        PostDetailController *c = controllerOf(screen);
        if (!waitFor([&] { return !c->loading(); })) {
            std::printf("  the 1 MB post did not load\n");
            return 1;
        }
        nextFrame(window);
        std::printf("  open 1 MB post, tap to first text on screen: %.0f ms\n", opening.nsecsElapsed() / 1e6);
        // Typing starts once the whole post is in and its words are folded
        // (on a worker).
        waitFor([&] { return c->searchReady(); });
        std::printf("  open 1 MB post, tap to search ready: %.0f ms\n", opening.nsecsElapsed() / 1e6);
        auto *field = screen->property("searchField").value<QObject *>();
        auto *styled = screen->property("styledText").value<QQuickItem *>();
        auto *blocks = styled->property("blocks").value<StyledTextModel *>();
        std::printf("  1 MB post: %d paragraphs\n", blocks->rowCount());
        nextFrame(window);
        // Every string extends the one before, as typing does: from a single letter to a whole
        // word, then on into a second word. The second round types the same strings again after
        // the field was emptied.
        const QStringList typing{QStringLiteral("ت"), QStringLiteral("تف"), QStringLiteral("تفس"),
                                 QStringLiteral("تفسی"), QStringLiteral("تفسیر"), QStringLiteral("تفسیر ن"),
                                 QStringLiteral("تفسیر نم"), QStringLiteral("تفسیر نماز")};
        for (int round = 0; round < 2; ++round) {
            QList<double> keys;
            std::printf("  1 MB post, keystroke to highlights shown (round %d):", round + 1);
            for (const QString &q : typing) {
                int renders = 0;
                // The counter is local to this keystroke, so the connection is dropped before the
                // loop goes on.
                const auto counting = QObject::connect(blocks, &StyledTextModel::piecesChanged, [&] { ++renders; });
                const long faultsBefore = pageFaults();
                QElapsedTimer t;
                t.start();
                // Setting the property runs the bindings and handlers tied to it before the call
                // returns. `applied` is that part alone; the rest of the keystroke's time goes to
                // the event loop and the frame.
                field->setProperty("text", q);
                const double applied = t.nsecsElapsed() / 1e6;
                nextFrame(window);
                const double ms = t.nsecsElapsed() / 1e6;
                keys << ms;
                QObject::disconnect(counting);
                std::printf(" %s=%.0fms(%.0f applied, %ld page faults)/%d matches/", qPrintable(q), ms, applied,
                            pageFaults() - faultsBefore, c->matchCount());
                // The two values printed below describe the model's most recent change, so they
                // are asked for only when this keystroke caused one.
                if (renders == 0)
                    std::printf("nothing to redraw");
                else
                    std::printf("%d paragraphs changed%s", blocks->lastChangedRows(),
                                blocks->lastRenderWasRestyle() ? "" : " (rows replaced)");
            }
            std::printf("\n    median %.0f ms, worst %.0f ms (goal <= 50)\n", median(keys),
                        *std::max_element(keys.begin(), keys.end()));
            // Empties the field outside the timer, so the next round starts without highlights.
            field->setProperty("text", QString());
            nextFrame(window);
        }
        // Its parts: the phrase locator alone, and the builder alone.
        TextSearchNormalizer searcher;
        QElapsedTimer t;
        t.start();
        // This searcher was given no index, so its first call also splits and folds the text. The
        // second call, on the same object and text, shows what a further keystroke costs.
        const int hits = int(searcher.searchNormalized(body1m, QStringLiteral("تفسیر")).size());
        const double searchMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const int hits2 = int(searcher.searchNormalized(body1m, QStringLiteral("تفسیر ن")).size());
        const double searchAgainMs = t.nsecsElapsed() / 1e6;
        std::printf("  phrase locator on 1 MB: first %.1f ms (%d hits), next keystroke %.1f ms (%d hits)\n", searchMs,
                    hits, searchAgainMs, hits2);
    }

    if (large) {
        // The matches of a frequent word as the reader took them before (a
        // hit record per match) and as it takes them now (ranges alone).
        {
            TextSearchNormalizer searcher;
            // The index is built before the timers start, so both ways of searching are measured
            // on words already folded.
            searcher.setIndex(std::make_shared<const PhraseIndex>(body10m));
            QList<double> records, ranges;
            qsizetype found = 0;
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer t;
                t.start();
                QList<std::pair<int, int>> matches;
                for (const PhraseSearchResult &hit :
                    searcher.searchNormalized(body10m, QStringLiteral("است")))
                    matches.append({hit.positions.first().start, hit.positions.last().end});
                records << t.nsecsElapsed() / 1e6;
                t.restart();
                found = searcher.searchRanges(body10m, QStringLiteral("است")).size();
                ranges << t.nsecsElapsed() / 1e6;
            }
            std::sort(records.begin(), records.end());
            std::sort(ranges.begin(), ranges.end());
            // After sorting, the first and last values are the fastest and slowest run. The ratio
            // is records over ranges, 12 ms against 3 ms being 4.0x, and the lower bound of 0.001
            // keeps the divisor above zero.
            std::printf(
                "  10 MB post, %lld matches: hit records min %.1f median %.1f max %.1f ms; ranges min %.1f "
                "median %.1f max %.1f ms; ratio %.1fx\n",
                qlonglong(found), records.first(), median(records), records.last(), ranges.first(),
                median(ranges), ranges.last(), median(records) / std::max(0.001, median(ranges)));
        }
        open(0);
        // A few frames on the empty screen before memory is read. The generated texts are held by
        // main both now and later, so they drop out when this baseline is subtracted.
        for (int i = 0; i < 5; ++i)
            nextFrame(window);
        const double idle = residentMb();
        QElapsedTimer t;
        t.start();
        QQuickItem *screen = open(3);
        PostDetailController *c = controllerOf(screen);
        auto *styled = screen->property("styledText").value<QQuickItem *>();
        auto *blocks = styled->property("blocks").value<StyledTextModel *>();
        waitFor([&] { return !c->loading(); }, 120000);
        const double loaded = t.nsecsElapsed() / 1e6;
        waitFor([&] { return blocks->rowCount() > 0; }, 120000);
        nextFrame(window);
        const double first = t.nsecsElapsed() / 1e6;
        waitFor([&] { return c->searchReady(); }, 120000);
        const double ready = t.nsecsElapsed() / 1e6;
        // Fifty frames let work that follows the loading settle before memory is read with the
        // post open.
        for (int i = 0; i < 50; ++i)
            nextFrame(window);
        const double openMb = residentMb();
        auto *field = screen->property("searchField").value<QObject *>();
        QList<double> keys;
        double searchMb = 0;
        int matches = 0;
        for (int round = 0; round < 3; ++round) {
            t.restart();
            field->setProperty("text", QStringLiteral("است"));
            nextFrame(window);
            keys << t.nsecsElapsed() / 1e6;
            matches = c->matchCount();
            // Read while the highlights are still shown, before the field is emptied; the highest
            // of the three rounds is kept.
            searchMb = std::max(searchMb, residentMb());
            field->setProperty("text", QString());
            nextFrame(window);
        }
        std::sort(keys.begin(), keys.end());
        std::printf("  10 MB post (%d paragraphs): tap to post read %.0f ms, to first text on screen %.0f ms, "
                    "to the whole post in and search ready %.0f ms\n",
            blocks->rowCount(), loaded, first, ready);
        std::printf(
            "  10 MB post, keystroke \"است\" (%d matches) to highlights: min %.0f median %.0f max %.0f ms\n",
            matches, keys.first(), median(keys), keys.last());
        // The same with a word the text writes with a zero-width non-joiner,
        // typed without it: each hit joins two of the text's words.
        QList<double> joinedKeys;
        int joinedMatches = 0;
        for (int round = 0; round < 3; ++round) {
            t.restart();
            field->setProperty("text", QStringLiteral("میشود"));
            nextFrame(window);
            joinedKeys << t.nsecsElapsed() / 1e6;
            joinedMatches = c->matchCount();
            field->setProperty("text", QString());
            nextFrame(window);
        }
        std::sort(joinedKeys.begin(), joinedKeys.end());
        std::printf("  10 MB post, keystroke \"میشود\" (%d matches of \"می‌شود\") to highlights: min %.0f median "
                    "%.0f max %.0f ms\n",
            joinedMatches, joinedKeys.first(), median(joinedKeys), joinedKeys.last());
        std::printf("  10 MB post, resident memory above the reader closed: open %+.0f MB, after searching "
                    "%+.0f MB\n",
            openMb - idle, searchMb - idle);
    }

    // Reopening far down the 1 MB post: read to a place page by page, leave,
    // reopen at the saved offset, and compare what is at the top.
    {
        QQuickItem *screen = open(2);
        PostDetailController *c = controllerOf(screen);
        waitFor([&] { return !c->loading(); });
        nextFrame(window);
        auto *list = screen->property("styledText").value<QQuickItem *>();
        // Captures `list` by reference, so when the variable is set to the reopened view further
        // down, the same helper reads that view.
        auto topText = [&] {
            // The row under the top edge and how far into it the view starts.
            const double y = list->property("contentY").toDouble() + 1;
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10), Q_ARG(qreal, y));
            return row;
        };
        for (int i = 0; i < 200; ++i) {
            // One view height less 48 pixels, as reading page by page goes: in a view 700 pixels
            // high, 200 steps of 652 make 130400 pixels. The frame after each step lets the new
            // rows be laid out before the next one.
            QMetaObject::invokeMethod(list, "scrollBy", Q_ARG(QVariant, list->height() - 48));
            nextFrame(window);
        }
        const double saved = c->lastScrollOffset();
        const int row = topText();
        QQuickItem *again = open(2, saved);
        PostDetailController *c2 = controllerOf(again);
        waitFor([&] { return !c2->loading(); });
        auto *list2 = again->property("styledText").value<QQuickItem *>();
        QElapsedTimer settle;
        settle.start();
        // The reopened view gets a second and a half of frames to come to rest before its top row
        // is read.
        while (settle.elapsed() < 1500)
            nextFrame(window);
        list = list2;
        const int row2 = topText();
        // Jumping to the end of a freshly opened post measures every
        // paragraph above it once.
        QQuickItem *third = open(2);
        PostDetailController *c3 = controllerOf(third);
        waitFor([&] { return !c3->loading(); });
        nextFrame(window);
        auto *list3 = third->property("styledText").value<QQuickItem *>();
        QElapsedTimer jump;
        jump.start();
        // The call returns once the view has been positioned, so its own time is printed apart
        // from the time that includes the next frame.
        QMetaObject::invokeMethod(list3, "positionViewAtEnd");
        const double jumpMs = jump.nsecsElapsed() / 1e6;
        nextFrame(window);
        std::printf("  1 MB post, End at once after opening: %.0f ms to the end, %.0f ms with the frame "
                    "(scroll offset %.0f px)\n",
                    jumpMs, jump.nsecsElapsed() / 1e6, list3->property("scrollOffset").toDouble());
        std::printf("  reopen 1 MB post at %.0f px (read to it page by page): top paragraph %d, reopened at %d "
                    "(%d paragraphs apart)\n",
                    saved, row, row2, std::abs(row2 - row));
    }
    return 0;
}
