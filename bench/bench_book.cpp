// The library screen and the book reader on the large content database
// (cmake --build build --target velorin_large_content_db):
//  - library screen to the author list on screen; an author's grid;
//  - opening the largest book: push to the first frame with its text;
//  - in-book search: a frequent three-letter word and a rare phrase,
//    keystroke to the frame with the highlights;
//  - jump to the last subject and the last footnote, to the frame with the
//    anchor in place;
//  - paging from top to bottom: frame times;
//  - resident memory with the book open, after searching and paging;
//  - the footnote sheet with a footnote of 1 and 5 MB, with and without
//    spaces: tap to the frame with the sheet and its first lines; the
//    all-footnotes sheet of the largest book.
// Figures: min / median / max over the rounds. Run:
//   build/bench/bench_book --database build/content/qelna-large.db

#include "app_startup.h"
#include "bench_content.h"
#include "book_details_controller.h"
#include "config/preferences.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "helper/text_search_normalizer.h"
#include "library_controller.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

// Loads the program's real QML window and drives it through the actions a reader takes, timing
// each one until a frame has been swapped. Everything in main runs on the thread of the window, so
// loading, layout and painting move forward only while waitFor() or nextFrame() pumps events. The
// setup points settings and databases into a temporary folder before AppStartup::prepare() runs.
// The sections then follow in a deliberate order: library, rounds on the largest book, memory
// after closing it, footnote sheets, and last the bare matching. Memory is given against one idle
// reading, so a section moved forward would add its leftovers to later figures.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {

// Polls done() while pumping events, and gives up with false once more than timeoutMs has passed.
// done() is tested before the first pass, so a condition that already holds costs no event
// processing. The calls in main do not look at the result, so a wait that ran out shows only as a
// figure near its limit.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Returns at once when nothing is pending, so the loop polls instead of sleeping and
        // notices a change quickly. The 5 ms cap keeps a steady stream of events from putting off
        // the next check of done() and of the time limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What the program's event loop does and processEvents() here does
        // not: delete the objects let go of (the paragraphs scrolled away,
        // the screens closed); otherwise they pile up and count as memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Asks for a repaint and returns once a frame has been swapped, or false after ten seconds. Timers
// stopped after this call therefore include layout and painting, not only the work behind them.
bool nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    // Connected before update(), so that the swap cannot be missed. The window as context object
    // brings the handler to this thread even when the signal comes from a render thread, so the
    // flag needs no lock.
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->update();
    const bool ok = waitFor([&] { return swapped; }, 10000);
    // The handler refers to a local variable, so the connection must not outlive this call.
    QObject::disconnect(c);
    return ok;
}

// Bytes handed out by malloc now (not what it keeps for later).
double mallocInUseMb()
{
    // uordblks covers the blocks taken from the heap, hblkhd those mapped one by one. Large
    // blocks, such as the text of a big book, usually fall in the second group and would be missed
    // by the first alone.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024 * 1024);
}

// Reads the second field of statm, the resident pages, and takes a page as 4096 bytes: 25600 pages
// give 100 MB. Yields 0 when the file cannot be read.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Takes the list by value, so sorting leaves the caller's order alone. The median is the element
// at size / 2: the third of five values, and the upper of the two middle ones when the count is
// even.
void report(const char *name, QList<double> ms)
{
    if (ms.isEmpty()) {
        std::printf("%-52s (no figure)\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s min %8.1f  median %8.1f  max %8.1f ms  (n=%lld)\n", name, ms.first(),
        ms[ms.size() / 2], ms.last(), qlonglong(ms.size()));
}

// Runs one statement through the database helper and blocks until its rows are there. No events
// are processed meanwhile, so main calls it only outside the timed stretches.
QList<Row> rows(const QString &sql)
{
    return DatabaseHelper::instance()
        .run<QList<Row>>([sql](sqlite3 *db) { return Sql::query(db, sql); })
        .result();
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen while QGuiApplication is constructed, so the variable has to be set
    // before it. A value set by the caller wins, for instance to watch the run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("database"), QStringLiteral("Content database to read in place."),
                           QStringLiteral("file")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds per figure."), QStringLiteral("n"),
            QStringLiteral("5")}});
    parser.process(app);
    // Text that is not a number converts to 0, which is raised to 1 like any negative count.
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());

    // Test mode keeps the standard paths away from the user's own data. This and the settings
    // below must come before AppStartup::prepare(), so that startup already finds the temporary
    // folder, the fixed language and a content server on the loopback interface.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    Preferences::useFile(data.filePath(QStringLiteral("prefs.ini")));
    Preferences::setValue(QStringLiteral("languageCode"), QStringLiteral("fa"));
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
    window->resize(1000, 720);
    window->show();
    // A few more frames follow, so that work left over from loading the window is mostly done
    // before the idle memory is read. Each later "above idle" figure subtracts that reading.
    nextFrame(window);
    for (int i = 0; i < 5; ++i)
        nextFrame(window);
    const double idleMb = residentMb();
    const double idleMallocMb = mallocInUseMb();

    // Calls the window's QML function showScreen and hands back the page it returns, or null if
    // that is not an item. Arguments and result are wrapped in QVariant because untyped QML
    // functions are declared with that type, and invokeMethod finds a function by its exact types.
    auto show = [&](const QString &qml, const QVariantMap &properties) {
        QVariant page;
        QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page),
            Q_ARG(QVariant, QVariant(QStringLiteral("qrc:/qt/qml/Velorin/") + qml)),
            Q_ARG(QVariant, QVariant(properties)));
        return page.value<QQuickItem *>();
    };

    // The library.
    const QList<Row> top = rows(QStringLiteral(
        "SELECT a.Id AS id, count(b.Id) AS n FROM Author a JOIN Language l ON a.LanguageId = l.Id"
        " JOIN Book b ON b.AuthorId = a.Id WHERE l.UniqueSeoCode = 'fa' GROUP BY a.Id ORDER BY n DESC LIMIT "
        "1"));
    QList<double> toList, toGrid;
    int gridBooks = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        QQuickItem *screen = show(QStringLiteral("LibraryScreen.qml"), {});
        auto *c = screen->property("controller").value<LibraryController *>();
        waitFor([&] { return !c->loading(); }, 10000);
        // The frame after loading belongs to the figure: it is the one that lays out and paints
        // the list.
        nextFrame(window);
        toList.append(t.nsecsElapsed() / 1e6);
        // The controller takes a position in its list, not an id, so the id found by the query is
        // looked up here. If that author is not listed, the first one is opened instead.
        int index = 0;
        const QVariantList authors = c->authors();
        for (int i = 0; i < authors.size(); ++i)
            if (!top.isEmpty()
                && authors[i].toMap().value(QStringLiteral("id")) == top.first().value(QStringLiteral("id")))
                index = i;
        t.restart();
        c->_showBooksForAuthor(index);
        waitFor([&] { return c->showingAuthorBooks(); }, 10000);
        nextFrame(window);
        toGrid.append(t.nsecsElapsed() / 1e6);
        gridBooks = int(c->authorBooks().size());
    }

    // The largest book.
    const QList<Row> largest = rows(QStringLiteral(
        "SELECT BookId AS id, length(Text) AS n FROM BookContent ORDER BY length(Text) DESC LIMIT 1"));
    // Everything below needs a book, so a database without any text ends the run here with an
    // error code.
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no book content\n");
        return 1;
    }
    const qint64 bookId = largest.first().value(QStringLiteral("id")).toLongLong();
    // SQLite's length() counts characters, and a QString holds two bytes for nearly all of them.
    // The figure is thus the size in memory, not in the file: 10,485,760 characters are reported
    // as 20 MB.
    const double bookMb = largest.first().value(QStringLiteral("n")).toDouble() * 2 / (1024 * 1024);

    // A frequent three-letter word (in the first 2,000,000 characters) and
    // a phrase of three words from the middle of the text (the large
    // database's words are made up).
    QString frequentWord, rarePhrase;
    {
        const QList<Row> parts = rows(QStringLiteral("SELECT substr(Text, 1, 2000000) AS head,"
                                                     " substr(Text, length(Text) / 2, 400) AS middle"
                                                     " FROM BookContent WHERE BookId = %1")
                                          .arg(bookId));
        const QString head
            = parts.isEmpty() ? QString() : parts.first().value(QStringLiteral("head")).toString();
        QHash<QString, int> counts;
        const QStringList words
            = head.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts);
        for (const QString &w : words)
            if (w.size() == 3)
                ++counts[w];
        // Only a strictly higher count replaces the best so far. Between equally frequent words
        // the first in hash order wins, and QHash may order them differently from one run to the
        // next.
        int best = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > best)
                best = it.value(), frequentWord = it.key();
        const QString middle
            = parts.isEmpty() ? QString() : parts.first().value(QStringLiteral("middle")).toString();
        // The excerpt may begin in the middle of a word, so the first two pieces are passed over:
        // from a b c d e f the phrase is "c d e". With fewer than five pieces it gets shorter.
        rarePhrase = middle.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)
                         .mid(2, 3)
                         .join(u' ');
    }

    QList<double> read, open, whole, early, frequent, rare, lastSubject, lastFootnote, frames;
    double openMb = 0, afterMb = 0, searchMb = 0;
    QList<double> pagingMb, pagingMallocMb;
    QList<int> pagingEdits;
    // The page number is kept beside the time, since sorting the plain frame times loses it.
    QList<std::pair<double, int>> slowest; // (ms, page)
    int frequentMatches = 0, rareMatches = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each round leaves the book for the home page first, so that opening it starts from the
        // same screen every time.
        show(QStringLiteral("HomePage.qml"), {});
        nextFrame(window);
        QElapsedTimer t;
        t.start();
        QQuickItem *page = show(QStringLiteral("BookDetailsPage.qml"),
            {{QStringLiteral("bookId"), bookId}, {QStringLiteral("pageType"), QStringLiteral("Book")}});
        auto *c = page->property("controller").value<BookDetailsController *>();
        auto *text = page->property("styledText").value<QQuickItem *>();
        waitFor([&] { return !c->loading(); }, 60000);
        // The timer is not restarted between the next three figures. Each counts from the push of
        // the page, so in a round read, open and whole can only grow, and the cost of one stage is
        // the difference to the one before.
        read.append(t.nsecsElapsed() / 1e6);
        waitFor([&] { return text->property("count").toInt() > 0; }, 60000);
        nextFrame(window);
        open.append(t.nsecsElapsed() / 1e6);
        waitFor([&] { return c->wholeTextShown(); }, 120000);
        nextFrame(window);
        whole.append(t.nsecsElapsed() / 1e6);
        // Overwritten in every round, so the printed value is that of the last one, while the
        // figure after paging comes from the first round alone.
        openMb = residentMb();

        auto *field = page->property("searchField").value<QQuickItem *>();
        // Typed as soon as the text is shown: the search waits for the
        // folded words, made on a worker since the text was read.
        t.restart();
        field->setProperty("text", frequentWord);
        // The words may still be in the making here, so a match has to be waited for, not just a
        // frame. That wait is part of the figure.
        waitFor([&] { return c->matchCount() > 0; }, 60000);
        nextFrame(window);
        early.append(t.nsecsElapsed() / 1e6);
        // Emptied before the same word is entered again, because assigning an unchanged text is no
        // change to a QML property and would start no new search.
        field->setProperty("text", QString());
        nextFrame(window);
        // The two searches below are to be measured with the words ready. The fifty frames after
        // it let remaining background work run out, so that it does not fall into their time.
        waitFor([&] { return c->searchReady(); }, 60000);
        for (int i = 0; i < 50; ++i)
            nextFrame(window);
        t.restart();
        field->setProperty("text", frequentWord);
        // Unlike the early search, no match count is awaited: the figure is the time from setting
        // the text to the next frame.
        nextFrame(window);
        frequent.append(t.nsecsElapsed() / 1e6);
        frequentMatches = c->matchCount();
        // Keeps the highest reading over both searches and all rounds, taken while the matches of
        // the frequent word are still held.
        searchMb = std::max(searchMb, residentMb());
        field->setProperty("text", QString());
        nextFrame(window);
        t.restart();
        field->setProperty("text", rarePhrase);
        nextFrame(window);
        rare.append(t.nsecsElapsed() / 1e6);
        rareMatches = c->matchCount();
        field->setProperty("text", QString());
        nextFrame(window);
        searchMb = std::max(searchMb, residentMb());

        // The jumps start from the top of the book, as from the subject menu
        // of a book just opened.
        const QStringList subjects = c->subjects();
        // A book without subjects adds no value, and report() then prints "(no figure)". Footnotes
        // are treated the same way below.
        if (!subjects.isEmpty()) {
            QMetaObject::invokeMethod(text, "positionViewAtBeginning");
            nextFrame(window);
            t.restart();
            QVariant ignored;
            QMetaObject::invokeMethod(
                page, "_scrollToSubject", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, subjects.last()));
            // The jump counts as finished when the page's _settlingKey is empty again. Waiting for
            // a single frame could stop the timer while the view is still being moved to its
            // anchor.
            waitFor([&] { return page->property("_settlingKey").toString().isEmpty(); }, 20000);
            nextFrame(window);
            lastSubject.append(t.nsecsElapsed() / 1e6);
        }
        const QList<Footnote> notes = c->footnoteList()->footnotes();
        if (!notes.isEmpty()) {
            QMetaObject::invokeMethod(text, "positionViewAtBeginning");
            nextFrame(window);
            t.restart();
            QVariant ignored;
            QMetaObject::invokeMethod(page, "_scrollToFootnote", Q_RETURN_ARG(QVariant, ignored),
                Q_ARG(QVariant, notes.last().number));
            waitFor([&] { return page->property("_settlingKey").toString().isEmpty(); }, 20000);
            nextFrame(window);
            lastFootnote.append(t.nsecsElapsed() / 1e6);
        }
        // Paging is done in the first round only, as it alone can take 3,000 frames and gives
        // enough values in one pass.
        if (r == 0) {
            // Page by page from the top to the bottom (at most 3,000 pages).
            QMetaObject::invokeMethod(text, "positionViewAtBeginning");
            nextFrame(window);
            for (int i = 0; i < 3000; ++i) {
                // Compared with the position after the step: a move of less than one pixel means
                // that the end of the text is reached. That last step is still counted as a page.
                const double before = text->property("contentY").toDouble();
                t.restart();
                // A step is 48 pixels shorter than the view, so neighbouring pages overlap by that
                // strip: a view 700 pixels high moves by 652.
                QMetaObject::invokeMethod(text, "scrollBy", Q_ARG(QVariant, text->height() - 48));
                nextFrame(window);
                frames.append(t.nsecsElapsed() / 1e6);
                slowest.append({frames.last(), i});
                // True at i = 499, 999 and so on, after each full 500 pages, which gives six
                // samples at most and none for a shorter book.
                if (i % 500 == 499) {
                    // Counts the items now inside the view's content item. The number should stay
                    // level while paging; if it climbs, paragraphs scrolled away are not being
                    // deleted.
                    pagingEdits.append(
                        int(text->property("contentItem").value<QQuickItem *>()->childItems().size()));
                    pagingMb.append(residentMb() - idleMb);
                    pagingMallocMb.append(mallocInUseMb() - idleMallocMb);
                }
                if (qAbs(text->property("contentY").toDouble() - before) < 1)
                    break;
            }
            afterMb = residentMb();
        }
    }

    std::printf("largest book %lld: %.1f MB of text; author with the most books: %d books\n",
        qlonglong(bookId), bookMb, gridBooks);
    report("library screen to the author list on screen", toList);
    report("author to the full book grid", toGrid);
    report("open the largest book: push to text read", read);
    report("open the largest book: push to first text frame", open);
    report("open the largest book: push to whole text shown", whole);
    report("search typed at once, to highlights (words being made)", early);
    report(qPrintable(QStringLiteral("search, frequent word (%1 matches)").arg(frequentMatches)), frequent);
    report(qPrintable(QStringLiteral("search, rare phrase (%1 matches)").arg(rareMatches)), rare);
    report("jump to the last subject (anchor in place)", lastSubject);
    report("jump to the last footnote (anchor in place)", lastFootnote);
    // Sorted so that percentiles can be read by position: of 3,000 frames, p50 is element 1500 and
    // p99 element 2970.
    std::sort(frames.begin(), frames.end());
    if (!frames.isEmpty())
        std::printf("%-52s p50 %6.1f  p99 %6.1f  max %6.1f ms  (%lld pages)\n",
            "paging top to bottom, frame time", frames[frames.size() / 2],
            frames[std::min<qsizetype>(frames.size() - 1, frames.size() * 99 / 100)], frames.last(),
            qlonglong(frames.size()));
    // Pairs compare by time first, so the slowest frames lead. The page printed after the @ counts
    // from 0.
    std::sort(slowest.begin(), slowest.end(), std::greater<>());
    std::printf("slowest paging frames (ms at page):");
    for (qsizetype i = 0; i < std::min<qsizetype>(5, slowest.size()); ++i)
        std::printf(" %.0f@%d", slowest[i].first, slowest[i].second);
    std::printf("\n");
    std::printf("resident memory: idle %.0f MB, book open %+.0f MB, after searching %+.0f MB,"
                " after search and paging %+.0f MB\n",
        idleMb, openMb - idleMb, searchMb - idleMb, afterMb - idleMb);
    std::printf("resident memory while paging, every 500 pages (MB above idle):");
    for (double mb : pagingMb)
        std::printf(" %+.0f", mb);
    std::printf("; malloc in use:");
    for (double mb : pagingMallocMb)
        std::printf(" %+.0f", mb);
    std::printf("; paragraphs alive:");
    for (int n : pagingEdits)
        std::printf(" %d", n);
    std::printf("\n");
    // What stays once the book is closed.
    show(QStringLiteral("HomePage.qml"), {});
    for (int i = 0; i < 20; ++i)
        nextFrame(window);
    // Objects that only the script engine still refers to go with this collection. It can leave
    // deletions pending, so these are carried out next, before memory is read.
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    nextFrame(window);
    std::printf("resident memory after closing the book: %+.0f MB (malloc in use %+.0f MB)\n",
        residentMb() - idleMb, mallocInUseMb() - idleMallocMb);
    // Hands free heap pages back to the system. The drop against the line printed before is memory
    // that the allocator merely kept, not memory the program still uses.
    malloc_trim(0);
    std::printf(
        "resident memory after closing the book and trimming the heap: %+.0f MB\n", residentMb() - idleMb);
    // The footnote sheets, last: what they hold counts in no figure above.
    {
        QQuickItem *page = show(QStringLiteral("BookDetailsPage.qml"),
            {{QStringLiteral("bookId"), bookId}, {QStringLiteral("pageType"), QStringLiteral("Book")}});
        auto *c = page->property("controller").value<BookDetailsController *>();
        waitFor([&] { return c->wholeTextShown(); }, 120000);
        nextFrame(window);
        auto *single = page->property("footnoteSheet").value<QQuickItem *>();
        auto *all = page->property("footnotesSheet").value<QQuickItem *>();
        auto *pieces = single ? single->findChild<QQuickItem *>(QStringLiteral("footnoteSheetText")) : nullptr;
        const QString word = QStringLiteral("کتاب");
        // The sizes in the names count characters: four letters 262,144 times are 1,048,576, and
        // with a space five times 209,920 are 1,049,600. Without spaces the text offers no
        // ordinary place to break a line, which makes layout harder.
        const QList<std::pair<const char *, QString>> notes{
            {"footnote sheet, 1 MB without spaces", QStringLiteral("[1] ") + word.repeated(256 * 1024)},
            {"footnote sheet, 5 MB without spaces", QStringLiteral("[1] ") + word.repeated(5 * 256 * 1024)},
            {"footnote sheet, 1 MB with spaces", QStringLiteral("[1] ") + QString(word + u' ').repeated(205 * 1024)},
            {"footnote sheet, a short footnote", QStringLiteral("[1] A short footnote of a few words.")}};
        for (const auto &[name, note] : notes) {
            QList<double> ms;
            for (int r = 0; r < rounds; ++r) {
                QElapsedTimer t;
                t.start();
                QVariant ignored;
                QMetaObject::invokeMethod(page, "_showSingleFootnoteModal", Q_RETURN_ARG(QVariant, ignored),
                    Q_ARG(QVariant, 1), Q_ARG(QVariant, note));
                nextFrame(window);
                // A round counts only if the sheet already holds pieces of text at this frame.
                // Others are left out, so n may be lower than the number of rounds.
                if (pieces && pieces->property("count").toInt() > 0)
                    ms.append(t.nsecsElapsed() / 1e6);
                QMetaObject::invokeMethod(single, "close");
                // Gives the sheet time to close, so that the next round opens it afresh.
                for (int i = 0; i < 20; ++i)
                    nextFrame(window);
            }
            report(name, ms);
        }
        QList<double> ms;
        for (int r = 0; r < rounds && c->footnoteCount() > 0; ++r) {
            QElapsedTimer t;
            t.start();
            QVariant ignored;
            QMetaObject::invokeMethod(page, "_showFootnotesModal", Q_RETURN_ARG(QVariant, ignored));
            nextFrame(window);
            ms.append(t.nsecsElapsed() / 1e6);
            QMetaObject::invokeMethod(all, "close");
            for (int i = 0; i < 20; ++i)
                nextFrame(window);
        }
        report(qPrintable(QStringLiteral("all-footnotes sheet (%1 footnotes)").arg(c->footnoteCount())), ms);
    }
    // Last, so that what it lets go of counts in no figure above.
    {
        const QList<Row> content
            = rows(QStringLiteral("SELECT Text AS t FROM BookContent WHERE BookId = %1").arg(bookId));
        const QString body
            = content.isEmpty() ? QString() : content.first().value(QStringLiteral("t")).toString();
        // The matches of the frequent word as the reader took them before
        // (a hit record per match, then its first and last word) and as it
        // takes them now (the ranges alone), side by side on one index.
        TextSearchNormalizer searcher;
        // Read just before the index is built, so that the difference printed below is what the
        // index holds.
        const double beforeIndex = mallocInUseMb();
        auto index = std::make_shared<const PhraseIndex>(body);
        std::printf("folded words of the largest book: %d words, %.1f MB of heap\n", index->wordCount(),
            mallocInUseMb() - beforeIndex);
        // The pointer is moved away here, so anything needed from the index, such as its word
        // count, has to be read earlier.
        searcher.setIndex(std::move(index));
        QList<double> records, ranges;
        QList<double> recordsMb, rangesMb;
        qsizetype found = 0;
        // At least five rounds, with both ways taking turns in each, so that a slow spell of the
        // machine weighs on both and not on one alone.
        for (int r = 0; r < std::max(rounds, 5); ++r) {
            for (int way = 0; way < 2; ++way) {
                const double before = mallocInUseMb();
                double peak = 0;
                QElapsedTimer t;
                t.start();
                QList<std::pair<int, int>> matches;
                if (way == 0) {
                    // The heap is read while the hits are still alive, so the figure is what the
                    // result holds. Memory taken and freed inside the call is not seen.
                    const QList<PhraseSearchResult> hits = searcher.searchNormalized(body, frequentWord);
                    peak = mallocInUseMb() - before;
                    matches.reserve(hits.size());
                    // A hit becomes one range from the start of its first word to the end of its
                    // last: words at 10–13 and 14–18 give (10, 18). Hits without positions are
                    // skipped, since first() and last() need an element.
                    for (const PhraseSearchResult &hit : hits)
                        if (!hit.positions.isEmpty())
                            matches.append({hit.positions.first().start, hit.positions.last().end});
                    if (!std::is_sorted(matches.cbegin(), matches.cend()))
                        std::sort(matches.begin(), matches.end());
                } else {
                    matches = searcher.searchRanges(body, frequentWord);
                    peak = mallocInUseMb() - before;
                }
                (way == 0 ? records : ranges).append(t.nsecsElapsed() / 1e6);
                (way == 0 ? recordsMb : rangesMb).append(peak);
                found = matches.size();
            }
        }
        auto median = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v.isEmpty() ? 0.0 : v[v.size() / 2];
        };
        std::printf(
            "matches of \"%s\" in the largest book: %lld\n", qPrintable(frequentWord), qlonglong(found));
        report("  hit records, then ranges (before)", records);
        report("  ranges alone (now)", ranges);
        // The lower bound of 0.001 ms keeps the ratio from dividing by zero when matching takes no
        // measurable time.
        std::printf(
            "  median ratio before/now %.1fx; heap held while matching: before %.1f MB, now %.1f MB\n",
            median(records) / std::max(0.001, median(ranges)), median(recordsMb), median(rangesMb));
    }
    return 0;
}
