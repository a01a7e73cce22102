// The prayer-book pages, in the program's own window (offscreen):
//  - a tap on the longest topic to its first rows on screen;
//  - the search sheet: from the end of its 300 ms wait to the results on
//    screen, for a common and a rare three-letter text;
//  - switching section tabs to the topic list on screen.
// Each figure is reported as min / median / max over the rounds.
//
// Run: build/bench/bench_mafatih [--database FILE] [--rounds 10]
//   FILE: a content database read in place (the large benchmark database
//   build/content/qelna-large.db has a topic of 2,400 rows); default: the
//   packaged one.

#include "app_startup.h"
#include "bench_content.h"
#include "bench_frame.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/mafatih_search_index.h"
#include "data/sql.h"
#include "pages/mafatih_content_controller.h"
#include "pages/mafatih_search_controller.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

// Refers to the plugin class of the statically linked QML module; without it the linker may drop
// the module, and the pages pushed below by their qrc addresses could not resolve its types.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

// Handles events for the whole time given, polling instead of sleeping between them. It is called
// between rounds, outside the clock, so that work left over from one round is not counted in the
// next.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Takes the list by value, so sorting leaves the caller's figures in round order. The median is
// the element at size / 2, for an even count the upper of the two middle ones: of 10 figures, the
// sixth smallest.
void report(const char *what, QList<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty()) {
        std::printf("%s: no figures\n", what);
        return;
    }
    std::printf("%s: n=%lld  min %.1f  median %.1f  max %.1f ms\n", what,
        static_cast<long long>(values.size()), values.first(), values[values.size() / 2], values.last());
}

// Calls the stack's own push() through the script engine, with the stack as its "this". The
// immediate operation skips the transition, so no animation time enters the figures. Gives null
// when push() does not return an item; the caller has to check.
QQuickItem *push(QQmlEngine &engine, QObject *stack, const QString &url, const QVariantMap &properties = {})
{
    QJSValue view = engine.toScriptValue(stack);
    QJSValue pushed
        = view.property(QStringLiteral("push"))
              .callWithInstance(view,
                  {QJSValue(url), engine.toScriptValue(properties), QJSValue(0) /* StackView.Immediate */});
    return qobject_cast<QQuickItem *>(pushed.toQObject());
}

// Empties the stack completely, the page below the topic included, so from the second round on a
// topic page is pushed onto an empty stack. The stack destroys pages it made from an address, so
// no pointer into such a page may be used after this.
void popAll(QQmlEngine &engine, QObject *stack)
{
    QJSValue view = engine.toScriptValue(stack);
    view.property(QStringLiteral("clear")).callWithInstance(view, {QJSValue(0)});
    QCoreApplication::processEvents();
}

// Walks the tree of visual children, because items made by a view need not be QObject children of
// it and findChildren() could miss them. The root itself is not tested; a match comes before the
// matches inside it, and invisible items count too.
QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == name)
            found.append(item);
        found += named(item, name);
    }
    return found;
}

// Runs a statement on the database worker and waits for its rows.
QList<Row> rows(const QString &sql)
{
    // The statement is copied into the task because the task runs on another thread. result()
    // blocks this thread without handling events, so this helper is for preparing data, outside
    // the timed stretches.
    return DatabaseHelper::instance()
        .run<QList<Row>>([sql](sqlite3 *db) { return Sql::query(db, sql); })
        .result();
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("database"), QStringLiteral("Content database to read in place."),
                           QStringLiteral("file")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds per figure."), QStringLiteral("n"),
            QStringLiteral("10")},
        {QStringLiteral("part"), QStringLiteral("\"open\": only the tap on the longest topic."),
            QStringLiteral("part")}});
    parser.process(app);
    // At least one round, also when the value is not a number (toInt() then gives 0): the medians
    // further down index their lists without checking for an empty one.
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());

    QStandardPaths::setTestModeEnabled(true);
    // Preferences and databases go into this temporary folder, which is deleted with the object.
    // It is declared before the engine and so destroyed after it. The settings below have to be in
    // place before AppStartup::prepare().
    QTemporaryDir data;
    Preferences::useFile(data.filePath(QStringLiteral("prefs.ini")));
    Preferences::setValue(QStringLiteral("languageCode"), QStringLiteral("fa"));
    // Points the content server at this machine itself, so that no request to it goes out to the
    // network during the measurement.
    Preferences::setValue(Preferences::kContentServerKey, QStringLiteral("http://127.0.0.1:9"));
    DatabaseInitializerSqlite3::setDatabasesDirectory(data.filePath(QStringLiteral("databases")));
    if (parser.isSet(QStringLiteral("database"))) {
        if (!readContentInPlace(parser.value(QStringLiteral("database")), data.filePath(QStringLiteral("databases"))))
            return 1;
    }
    AppStartup::prepare();

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    // A fixed size, since the number of rows that have to be made and drawn for the first frame
    // depends on the height of the window.
    window->resize(1000, 720);
    AppStartup::showMainWindow(window);
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));

    // The longest topic.
    const QList<Row> longest
        = rows(QStringLiteral("SELECT MafatihTopicId AS id, COUNT(*) AS n FROM MafatihContent GROUP BY "
                              "MafatihTopicId ORDER BY n DESC LIMIT 1"));
    // With GROUP BY, an empty table gives no row at all rather than one with a count of 0, so this
    // is the test for a database without prayer-book rows.
    if (longest.isEmpty()) {
        std::fprintf(stderr, "the database has no prayer-book rows\n");
        return 1;
    }
    const qint64 topicId = longest.first().value(QStringLiteral("id")).toLongLong();
    std::printf("longest topic: %lld, %lld rows\n", static_cast<long long>(topicId),
        longest.first().value(QStringLiteral("n")).toLongLong());

    // 1. Tap to the first rows on screen, with the stages on the way: the
    // page made (push returned), the answer applied (loading over), the
    // first row made, the frame that shows it; and the frames drawn while
    // waiting for the answer, with the time they took.
    QList<double> open, created, loaded, firstRow, waitFrames, waitRendering;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer tap;
        tap.start();
        // Times are in ms since the tap, and -1 means not seen yet. Only the first answer and the
        // first row are kept, because the handlers write only while the value is still negative.
        double rendering = 0, renderStart = -1, answered = -1, rowMade = -1;
        int frames = 0;
        // With a threaded render loop these two signals come from the render thread. The direct
        // connection takes the time at that very moment; a queued one would stamp it only when the
        // interface thread got round to it.
        const auto before = QObject::connect(
            window, &QQuickWindow::beforeRendering, window, [&] { renderStart = tap.nsecsElapsed() / 1e6; },
            Qt::DirectConnection);
        const auto after = QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [&] {
                // Counts only frames drawn before the answer, and only once a start has been seen
                // in this round. A frame that starts at 4.0 ms and ends at 9.5 ms adds 5.5 ms.
                if (answered < 0 && renderStart >= 0) {
                    ++frames;
                    rendering += tap.nsecsElapsed() / 1e6 - renderStart;
                }
            },
            Qt::DirectConnection);
        QQuickItem *page = push(engine, stack, QStringLiteral("qrc:/qt/qml/Velorin/MafatihContentPage.qml"),
            {{QStringLiteral("topicId"), topicId}, {QStringLiteral("pageType"), QStringLiteral("Mafatih")},
                {QStringLiteral("initialScrollPosition"), 0.0}});
        created << tap.nsecsElapsed() / 1e6;
        QObject *c = page ? page->property("controller").value<QObject *>() : nullptr;
        QQuickItem *list = page ? page->property("list").value<QQuickItem *>() : nullptr;
        if (!c || !list) {
            std::fprintf(stderr, "the topic page was not made\n");
            return 1;
        }
        // The answer applied, at the moment it is.
        QObject::connect(qobject_cast<MafatihContentController *>(c),
            &MafatihContentController::loadingChanged, c, [&, c] {
                // Stays at -1 if loading was already over when this handler was connected, as it
                // sees changes only from then on.
                if (answered < 0 && !c->property("loading").toBool())
                    answered = tap.nsecsElapsed() / 1e6;
            });
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        // The first row made: a child beyond the selection area and the footer.
        const qsizetype bare = content->childItems().size();
        const auto rowsMade = QObject::connect(content, &QQuickItem::childrenChanged, content, [&] {
            if (rowMade < 0 && content->childItems().size() > bare)
                rowMade = tap.nsecsElapsed() / 1e6;
        });
        // Both conditions are needed: loading can be over before the list has made its rows, and
        // the figure is meant to end with text on screen.
        if (!waitForFrameAfter(window, [&] {
                return !c->property("loading").toBool()
                    && !named(list, QStringLiteral("styledTextEdit")).isEmpty();
            })) {
            std::fprintf(stderr, "the topic did not open\n");
            return 1;
        }
        open << tap.nsecsElapsed() / 1e6;
        // These handlers write to this round's local variables, while the window lives on through
        // all rounds, so they have to be disconnected before the variables go out of scope.
        QObject::disconnect(before);
        QObject::disconnect(after);
        QObject::disconnect(rowsMade);
        loaded << answered;
        firstRow << rowMade;
        waitFrames << frames;
        waitRendering << rendering;
        // Has to come before popAll(), since it still reads the list. The first paragraph figure
        // counts the text items that exist now, the second the rows of the whole list.
        std::printf("  round %d: made %.1f, answer %.1f, first row %.1f, on screen %.1f ms; "
                    "%d frames while waiting (%.1f ms drawing); paragraphs laid out %lld of %lld\n",
            round, created.last(), answered, rowMade, open.last(), frames, rendering,
            static_cast<long long>(named(list, QStringLiteral("styledTextEdit")).size()),
            static_cast<long long>(list->property("count").toInt()));
        popAll(engine, stack);
        settle(100);
    }
    report("tap on the longest topic to its first rows on screen", open);
    report("  of which the page made (push returned)", created);
    report("  the answer applied (loading over, seen between events)", loaded);
    report("  the first row made", firstRow);
    report("  frames drawn while waiting for the answer (count)", waitFrames);
    report("  and the time they took to draw", waitRendering);
    if (parser.value(QStringLiteral("part")) == QStringLiteral("open"))
        return 0;

    // Of which the four reads of the topic, one after another, alone.
    QList<double> reads;
    // Each result() is waited for before the next read starts, so the four never overlap, and no
    // page, row or frame is involved.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        DatabaseHelper &db = DatabaseHelper::instance();
        const std::optional<MafatihTopic> topic = db.getMafatihTopicById(topicId).result();
        const QList<MafatihContent> contents = db.getContentsByTopicId(topicId).result();
        db.getNextTopic(*topic).result();
        db.getPreviousTopic(*topic).result();
        reads << t.nsecsElapsed() / 1e6;
        if (contents.isEmpty())
            return 1;
    }
    report("  of which the topic's four database reads", reads);
    QList<double> pageReads;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        if (DatabaseHelper::instance().getMafatihTopicPage(topicId).result().rows.isEmpty())
            return 1;
        pageReads << t.nsecsElapsed() / 1e6;
    }
    report("  the same as the reader's one task (getMafatihTopicPage)", pageReads);

    // The sections page, for the search and the tabs.
    QQuickItem *mafatih = push(engine, stack, QStringLiteral("qrc:/qt/qml/Velorin/MafatihPage.qml"));
    QObject *pageController = mafatih->property("controller").value<QObject *>();
    // Waits for the page's own loading first, so that it does not compete with the searches. The
    // page then stays on the stack to the end, as both the search sheet and the tab bar belong to
    // it.
    if (!waitForFrameAfter(window, [&] { return !pageController->property("loading").toBool(); })) {
        std::fprintf(stderr, "the sections page did not load\n");
        return 1;
    }

    // 2. Search: a three-letter text found in many topics and one found in
    // few, both taken from the rows themselves.
    const QList<Row> sample = rows(QStringLiteral("SELECT Text FROM MafatihContent ORDER BY Id LIMIT 200"));
    QHash<QString, int> counts;
    for (const Row &r : sample) {
        const QString text = r.value(QStringLiteral("Text")).toString();
        // Takes overlapping pieces: a text of 4 letters gives those at 0 and 1, one shorter than 3
        // gives none. Pieces with a space are left out.
        for (int i = 0; i + 3 <= text.size(); ++i) {
            const QString three = text.mid(i, 3);
            if (!three.contains(u' '))
                ++counts[three];
        }
    }
    QString common, rare;
    // On equal counts the first one met stays, and the order of a QHash differs between runs, so
    // the rare text may too; compare runs by the text printed. Rare means rare in the 200 sample
    // rows, not necessarily in the whole book.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (common.isEmpty() || it.value() > counts.value(common))
            common = it.key();
        if (rare.isEmpty() || it.value() < counts.value(rare))
            rare = it.key();
    }
    QObject *sheet = mafatih->findChild<QObject *>(QStringLiteral("mafatihSearchSheet"));
    for (const QString &query : {common, rare}) {
        QList<double> waits;
        int found = 0;
        for (int round = 0; round < rounds; ++round) {
            QMetaObject::invokeMethod(sheet, "open");
            MafatihSearchController *search = nullptr;
            // The assignment is itself the condition: the wait ends once the sheet has a search
            // controller, and leaves it in the variable.
            waitForFrameAfter(window, [&] {
                return (search
                    = qobject_cast<MafatihSearchController *>(sheet->property("search").value<QObject *>()));
            });
            QQuickItem *field = sheet->property("field").value<QQuickItem *>();
            QElapsedTimer sent;
            // Starting the clock at this signal keeps the wait after typing out of the figure.
            QObject::connect(search, &MafatihSearchController::querySent, search, [&sent] { sent.start(); });
            field->setProperty("text", query);
            // The timer is invalid until the query is sent. Without that test the wait could end
            // at once, because searching() can still be false before the search has begun.
            if (!waitForFrameAfter(window, [&] { return sent.isValid() && !search->searching(); })) {
                std::fprintf(stderr, "the search did not finish\n");
                return 1;
            }
            waits << sent.nsecsElapsed() / 1e6;
            found = int(search->resultList().size());
            QMetaObject::invokeMethod(sheet, "close");
            settle(300);
        }
        std::printf("search \"%s\": %d topics\n", qPrintable(query), found);
        report(query == common ? "  common text: end of the wait to results on screen"
                               : "  rare text: end of the wait to results on screen",
            waits);
    }

    // 2b. The search alone on the worker, the statement beside the text in
    // memory: the same texts, one after the other in each round, and the
    // same topics found (checked for a hundred texts over the whole book).
    {
        DatabaseHelper &db = DatabaseHelper::instance();
        QElapsedTimer t;
        t.start();
        // Built only for the time and size printed next; the searches below are not given it. It
        // is freed at the end of this block, before the resident memory is read in 2c.
        const MafatihSearchIndex index
            = db.run<MafatihSearchIndex>([](sqlite3 *c) { return MafatihSearchIndex::build(c); }).result();
        // Two bytes per character, as in a QString: 3,000,000 characters print as 6.0 MB.
        std::printf("text in memory: built in %.1f ms, %lld topics, %.1f MB\n", t.nsecsElapsed() / 1e6,
            static_cast<long long>(index.topicCount()), index.characters() * 2 / 1e6);
        for (const QString &query : {common, rare}) {
            QList<double> byStatement, inMemory;
            for (int round = 0; round < rounds; ++round) {
                t.restart();
                db.searchMafatihTopics(query, DatabaseHelper::SearchPath::Scan).result();
                byStatement << t.nsecsElapsed() / 1e6;
                t.restart();
                db.searchMafatihTopics(query).result();
                inMemory << t.nsecsElapsed() / 1e6;
            }
            // Sorted here because the medians are read directly from these lists; report() sorts
            // only its own copy.
            std::sort(byStatement.begin(), byStatement.end());
            std::sort(inMemory.begin(), inMemory.end());
            // The lower bound of 0.01 ms keeps the ratio finite: 8 ms against 0.004 ms prints as
            // 800x.
            std::printf("search \"%s\" alone: statement / in memory, median %.1f / %.1f ms (%.0fx)\n",
                qPrintable(query), byStatement[byStatement.size() / 2], inMemory[inMemory.size() / 2],
                byStatement[byStatement.size() / 2] / std::max(0.01, inMemory[inMemory.size() / 2]));
            report("  statement", byStatement);
            report("  in memory", inMemory);
        }
        // Picks about fifty rows spread over the book by a step in whole numbers. With 2,400 rows
        // the step is 1 + 48 = 49, so ids 49, 98 and so on up to 2352. Below 50 rows the step is 1
        // and every row is taken.
        const QList<Row> spread
            = rows(QStringLiteral("SELECT Text, Translate FROM MafatihContent WHERE Id % (1 + (SELECT "
                                  "COUNT(*) FROM MafatihContent) / 50) = 0"));
        QStringList texts;
        for (const Row &r : spread) {
            for (const QString &column : {QStringLiteral("Text"), QStringLiteral("Translate")}) {
                const QString text = r.value(column).toString();
                // From 6 letters up, the middle piece has its full three letters. The second piece
                // starts at a third of the text and has 5 letters, or 4 when the text has exactly
                // 6. Upper case also tests that both ways treat case alike.
                if (text.size() >= 6)
                    texts << text.mid(text.size() / 2, 3) << text.mid(text.size() / 3, 5).toUpper();
            }
        }
        int differ = 0, hits = 0;
        for (const QString &text : std::as_const(texts)) {
            // The statement's answer is the reference. Lists are compared element by element, so
            // the same topics in another order count as different. The hits show how many of the
            // comparisons were not just between two empty lists.
            const QList<MafatihTopic> expected
                = db.searchMafatihTopics(text, DatabaseHelper::SearchPath::Scan).result();
            hits += expected.isEmpty() ? 0 : 1;
            if (db.searchMafatihTopics(text).result() != expected) {
                ++differ;
                std::printf("  DIFFERENT for \"%s\"\n", qPrintable(text));
            }
        }
        std::printf("same topics as the statement: %lld texts (%d with topics), %d different\n",
            static_cast<long long>(texts.size()), hits, differ);
    }

    // 2c. Letting the text go (as a minute after the prayer book closes):
    // the program's resident memory with it and after it.
    {
        // Gives -1 where this file or its line does not exist, as on systems other than Linux. The
        // file is read whole because files in /proc report a size of 0, which makes atEnd()
        // unreliable.
        const auto residentMb = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (!status.open(QIODevice::ReadOnly))
                return -1.0;
            for (const QByteArray &line : status.readAll().split('\n')) {
                // The value is in kB: "VmRSS: 204800 kB" is cut to "204800 kB", then to 204800,
                // and gives 200 MB.
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            }
            return -1.0;
        };
        DatabaseHelper &db = DatabaseHelper::instance();
        // Each step is waited for before memory is read, so the first figure includes the text and
        // the second is taken after its release. The difference can be smaller than the text, as
        // the allocator may keep freed pages.
        db.prepareMafatihSearch().waitForFinished();
        const double held = residentMb();
        db.releaseMafatihSearch().waitForFinished();
        const double released = residentMb();
        QElapsedTimer t;
        t.start();
        db.searchMafatihTopics(common).waitForFinished();
        std::printf("resident memory with the text in memory %.1f MB, after letting it go %.1f MB; "
                    "the first search after it (reading it again) %.1f ms\n",
            held, released, t.nsecsElapsed() / 1e6);
    }

    // 3. Switching section tabs.
    QQuickItem *tabBar = mafatih->property("tabBar").value<QQuickItem *>();
    const int tabs = tabBar->property("count").toInt();
    QList<double> switches;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < tabs; ++i) {
            // Moves to the next tab and wraps around: with 3 tabs, from 2 to 0. Each round so
            // visits every tab once. With no tabs the loop is not entered, so there is no division
            // by zero.
            const int index = (tabBar->property("currentIndex").toInt() + 1) % tabs;
            QElapsedTimer t;
            t.start();
            tabBar->setProperty("currentIndex", index);
            QObject *section = nullptr;
            // The shown tab is looked up anew at each check, so one whose item is made only after
            // the switch is found as well.
            if (!waitForFrameAfter(window, [&] {
                    for (QQuickItem *tab : named(mafatih, QStringLiteral("mafatihSectionTab"))) {
                        if (tab->property("shown").toBool())
                            section = tab->property("controller").value<QObject *>();
                    }
                    return section && !section->property("loading").toBool();
                })) {
                std::fprintf(stderr, "the section did not load\n");
                return 1;
            }
            switches << t.nsecsElapsed() / 1e6;
        }
    }
    report("switching section tabs to the topic list on screen", switches);
    return 0;
}
