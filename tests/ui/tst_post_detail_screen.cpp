#include "app_startup.h"
#include "held_workers.h"
#include "root_window.h"
#include "fixture_database.h"
#include "app_theme.h"
#include "data/database_helper.h"
#include "pages/post_detail_controller.h"
#include "providers/theme_provider.h"
#include "services/history_manager.h"
#include "test_env.h"
#include "widgets/styled_text_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Category 10 holds posts 5, 3 and 7 in display order (3 is first by Id,
// 7 last). Post 5's body has "word" three times, once across a line break
// ("word\nword" would be two; "the word" and "a word" are the phrases).
QString fixtureSql()
{
    QString longBody;
    for (int i = 0; i < 200; ++i)
        longBody += u"Line %1 of a long text that needs scrolling.\n"_s.arg(i);
    // Paragraphs of one to twelve lines, so that a list view's guess of the
    // height of those it has not laid out is off.
    QString unevenBody;
    for (int i = 0; i < 150; ++i)
        unevenBody += u"Paragraph %1: "_s.arg(i) + u"words in a paragraph of uneven length "_s.repeated(1 + (i * 7) % 23)
                    + u'\n';
    return FixtureDatabase::languages() + uR"(
INSERT INTO Post VALUES
  (5, 'Five', 10, 'A word here.
Another word there; last word.', '2024-03-05T10:00:00', NULL, 1, 0, 1, 1, 0),
  (3, 'Three', 10, '', '2024-03-04T10:00:00', NULL, 2, 0, 1, 1, 0),
  (7, 'Seven', 10, ')"_s + longBody + uR"(', '2024-03-06', NULL, 3, 0, 1, 1, 0),
  (9, 'Nine', 11, ')"_s + unevenBody + uR"(', '2024-03-07', NULL, 1, 0, 1, 1, 0),
  (12, 'Twelve', 12, ')"_s + unevenBody + unevenBody + uR"(', '2024-03-08', NULL, 1, 0, 1, 1, 0);
INSERT INTO PostCategory VALUES (10, 'Articles', '', '2024-01-01', NULL, 1, 0, 1, NULL, NULL, 1, 0),
  (11, 'Essays', '', '2024-01-01', NULL, 2, 0, 1, NULL, NULL, 1, 0);
INSERT INTO PostFile VALUES (1, 5, 1, 'Recitation', 'https://files.example/a.mp3');
INSERT INTO TextEntity VALUES
  (1, 'Post', 5, 'bold', 0, 6, NULL),
  (2, 'Post', 5, 'link', 13, 7, 'https://example.org/feed');
)"_s;
}

} // namespace

class TestPostDetailScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QQuickItem *open(int postId, double scroll = 0, const QString &query = QString())
    {
        return RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/PostDetailScreen.qml"_s,
                                      {{u"postId"_s, postId}, {u"pageType"_s, u"Post"_s},
                                       {u"initialScrollPosition"_s, scroll}, {u"searchQuery"_s, query}});
    }
    static PostDetailController *controllerOf(QQuickItem *screen)
    {
        return screen->property("controller").value<PostDetailController *>();
    }
    static QQuickItem *child(QQuickItem *screen, const char *name)
    {
        return screen->findChild<QQuickItem *>(QLatin1String(name));
    }
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    static QString counter(QQuickItem *screen) { return child(screen, "matchCounter")->property("text").toString(); }
    // Items under `root` in the visual tree, in order (all of them without a name).
    static QList<QQuickItem *> visualItems(QQuickItem *root, const char *name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : root->childItems()) {
            if (!name || item->objectName() == QLatin1String(name))
                found.append(item);
            found += visualItems(item, name);
        }
        return found;
    }
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    static QQuickItem *body(QQuickItem *screen) { return screen->property("styledText").value<QQuickItem *>(); }
    static double scrollOffset(QQuickItem *screen) { return body(screen)->property("scrollOffset").toDouble(); }
    static void scrollTo(QQuickItem *screen, double offset)
    {
        QMetaObject::invokeMethod(body(screen), "scrollTo", Q_ARG(QVariant, offset));
    }
    // The document of a paragraph's delegate; null when it is not laid out.
    static QTextDocument *paragraph(QQuickItem *screen, int row)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(body(screen), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        auto *edit = item ? item->property("textEdit").value<QQuickItem *>() : nullptr;
        auto *doc = edit ? edit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
        return doc ? doc->textDocument() : nullptr;
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), fixtureSql());
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        // Screens record their page state as they go; let that land in
        // this test's store, not the next one's.
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    void loadsWithNeighboursAndActions_data()
    {
        QTest::addColumn<int>("postId");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("attachments");
        QTest::newRow("middle, attachments") << 5 << true << true << true << true;
        QTest::newRow("first, empty body") << 3 << false << true << false << false;
        QTest::newRow("last") << 7 << true << false << true << false;
    }
    void loadsWithNeighboursAndActions()
    {
        QFETCH(int, postId);
        QQuickItem *screen = open(postId);
        PostDetailController *c = controllerOf(screen);
        QVERIFY(c);
        QTRY_VERIFY(!c->loading());
        QTEST(shown(child(screen, "previousPost")), "previous");
        QTEST(shown(child(screen, "nextPost")), "next");
        QTEST(shown(child(screen, "postHeaderCopy")), "copy");
        QTEST(shown(child(screen, "postHeaderAttachments")), "attachments");
        QVERIFY(!shown(child(screen, "postProgress")));
    }

    // A post the content no longer holds (a history entry or bookmark from
    // older content): the screen says so, and nothing is recorded.
    void missingPostSaysSoAndRecordsNothing()
    {
        QQuickItem *screen = open(99);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(c->notFound());
        QVERIFY(!c->loading());
        QVERIFY(!shown(child(screen, "postProgress")));
        QVERIFY(shown(child(screen, "postNotFound")));
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QTest::qWait(100);
        QVERIFY(HistoryManager::readList(HistoryManager::kHistoryKey).isEmpty());
    }

    void searchAsYouTypeAndWrappingArrows()
    {
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QSignalSpy scrolls(c, &PostDetailController::scrollToMatchRequested);
        QQuickItem *field = child(screen, "postSearchField");
        const QList<std::pair<QString, int>> typing{{u"w"_s, 0}, {u"wo"_s, 0}, {u"wor"_s, 0}, {u"word"_s, 3}};
        for (const auto &[text, count] : typing) {
            field->setProperty("text", text);
            QCOMPARE(c->matchCount(), count);
            QCOMPARE(c->currentMatch(), count ? 0 : -1);
            QCOMPARE(shown(child(screen, "matchNavigator")), count > 0);
        }
        QCOMPARE(scrolls.size(), 1);
        QCOMPARE(counter(screen), u"1/3"_s);
        for (const QString &expected : {u"2/3"_s, u"3/3"_s, u"1/3"_s}) {
            click(child(screen, "nextMatch"));
            QCOMPARE(counter(screen), expected);
        }
        click(child(screen, "previousMatch"));
        QCOMPARE(counter(screen), u"3/3"_s);
        QCOMPARE(scrolls.size(), 5);

        // The current match carries its own style; the others the plain highlight.
        const QList<StyledPiece> pieces = c->pieceList();
        const auto anchors = std::count_if(pieces.begin(), pieces.end(),
                                           [](const StyledPiece &p) { return p.kind == StyledPiece::Anchor; });
        QCOMPARE(anchors, 3);

        // The close button clears everything and shows the search icon again.
        click(child(screen, "clearSearch"));
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(c->matchCount(), 0);
        QCOMPARE(c->query(), QString());
        QVERIFY(!shown(child(screen, "matchNavigator")));
        QVERIFY(!shown(child(screen, "clearSearch")));
        for (const StyledPiece &p : c->pieceList())
            QVERIFY(p.kind != StyledPiece::Anchor);
    }

    void typingWithoutMatchesKeepsThePieces()
    {
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QSignalSpy rebuilt(c, &PostDetailController::piecesChanged);
        QQuickItem *field = child(screen, "postSearchField");
        for (const QString &q : {u"x"_s, u"xy"_s, u"xyz"_s})
            field->setProperty("text", q);
        QCOMPARE(rebuilt.size(), 0); // nothing to show, nothing rebuilt
        field->setProperty("text", u"word"_s);
        QCOMPARE(rebuilt.size(), 1);
        click(child(screen, "nextMatch"));
        QCOMPARE(rebuilt.size(), 2); // the current match moved
        field->setProperty("text", u"wordz"_s);
        QCOMPARE(rebuilt.size(), 3); // the highlights went away
        QVERIFY(std::none_of(c->pieceList().cbegin(), c->pieceList().cend(),
                             [](const StyledPiece &p) { return p.kind == StyledPiece::Anchor; }));
    }

    void queryFromTheSearchScreen()
    {
        QQuickItem *screen = open(5, 0, u"word"_s);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QCOMPARE(c->matchCount(), 3);
        QCOMPARE(child(screen, "postSearchField")->property("text").toString(), u"word"_s);
    }

    void matchIsBroughtBelowTheTop()
    {
        QQuickItem *screen = open(7);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        child(screen, "postSearchField")->setProperty("text", u"Line 150"_s);
        QCOMPARE(c->matchCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(scrollOffset(screen) > 1000, 3000);
        // Once the 500 ms scroll settles (later on a loaded machine), the
        // match's anchor stands 300 px below the top of the window.
        QQuickItem *styled = body(screen);
        auto anchorInWindow = [styled] {
            QVariant y;
            QMetaObject::invokeMethod(styled, "anchorY", Q_RETURN_ARG(QVariant, y), Q_ARG(QVariant, u"match-0"_s));
            return y.toDouble() > 0 ? styled->property("contentItem").value<QQuickItem *>()->mapToScene(
                                                 QPointF(0, y.toDouble())).y()
                                    : -1.0;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(anchorInWindow() - 300) < 2, qPrintable(QString::number(anchorInWindow())),
                                  4000);
        QTest::qWait(300);
        QVERIFY2(qAbs(anchorInWindow() - 300) < 2, qPrintable(QString::number(anchorInWindow())));

        // Back up to the first line, where the match is not laid out, and
        // step to it again: it is brought in and put in place.
        click(child(screen, "backToTop"));
        QTRY_COMPARE(scrollOffset(screen), 0.0);
        QCOMPARE(anchorInWindow(), -1.0);
        click(child(screen, "nextMatch"));
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(anchorInWindow() - 300) < 2, qPrintable(QString::number(anchorInWindow())),
                                  4000);
    }

    void restoresSavedPositionAndBackToTop()
    {
        QQuickItem *screen = open(7, 250.5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QTest::qWait(100);
        QVERIFY(scrollOffset(screen) < 250.5); // animated, not a jump
        // A list view settles on whole pixels.
        QTRY_VERIFY2(qAbs(scrollOffset(screen) - 250.5) <= 0.5, qPrintable(QString::number(scrollOffset(screen))));
        QVERIFY(!shown(child(screen, "backToTop")));
        scrollTo(screen, 300.0);
        QVERIFY(!shown(child(screen, "backToTop")));
        scrollTo(screen, 300.5);
        QVERIFY(shown(child(screen, "backToTop")));
        QCOMPARE(c->lastScrollOffset(), 300.5);
        click(child(screen, "backToTop"));
        QTRY_COMPARE(scrollOffset(screen), 0.0);
        QVERIFY(!shown(child(screen, "backToTop")));
    }

    // The floating buttons cover no text: on a narrow window the text ends
    // above their row; on a wide one they stand beside the column.
    void floatingButtonsCoverNoText_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1400;
    }
    void floatingButtonsCoverNoText()
    {
        QFETCH(int, width);
        window->resize(width, 700);
        QQuickItem *screen = open(7);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        scrollTo(screen, 400);
        QTRY_VERIFY(shown(child(screen, "backToTop")));
        QQuickItem *text = body(screen);
        QTest::qWait(50); // the layout follows the button
        const double side = text->property("sidePadding").toDouble();
        const QRectF column = QRectF(text->mapToScene(QPointF(side, 0)),
                                     text->mapToScene(QPointF(text->width() - side, text->height())));
        for (const char *name : {"backToTop", "previousPost", "nextPost"}) {
            QQuickItem *button = child(screen, name);
            if (!shown(button))
                continue;
            const QRectF place = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(!place.intersects(column),
                     qPrintable(u"%1 at %2,%3 %4x%5 over the text %6,%7 %8x%9"_s.arg(QLatin1String(name))
                                    .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                                    .arg(column.x()).arg(column.y()).arg(column.width()).arg(column.height())));
        }
    }

    void keyboardScrollsAndFinds()
    {
        QQuickItem *screen = open(7);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QQuickItem *list = body(screen);
        QTRY_VERIFY(list->hasActiveFocus());
        // A line, a page on and back: the text moves by that much on screen
        // (give or take the fraction of a pixel by which the list may settle
        // paragraphs it lays out on the way).
        // Lines of 48 px; pages of the list's height less a line.
        // The header changes height as the text is scrolled: the page is
        // laid out (a frame is made) before the list's height is taken.
        auto movesBy = [&](int key, Qt::KeyboardModifiers modifiers, int lines, int pages) {
            window->grabWindow();
            const double distance = lines * 48 + pages * (list->height() - 48);
            const double before = list->property("contentY").toDouble();
            QTest::keyClick(window, Qt::Key(key), modifiers);
            const double moved = list->property("contentY").toDouble() - before;
            if (qAbs(moved - distance) >= 1)
                qWarning() << "moved" << moved << "instead of" << distance;
            return qAbs(moved - distance) < 1;
        };
        QVERIFY(movesBy(Qt::Key_Down, {}, 1, 0));
        QVERIFY(movesBy(Qt::Key_PageDown, {}, 0, 1));
        QVERIFY(movesBy(Qt::Key_Space, {}, 0, 1));
        QVERIFY(movesBy(Qt::Key_Space, Qt::ShiftModifier, 0, -1));
        QVERIFY(movesBy(Qt::Key_PageUp, {}, 0, -1));
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up); // not above the top
        QCOMPARE(scrollOffset(screen), 0.0);
        QTest::keyClick(window, Qt::Key_End);
        QTRY_VERIFY(paragraph(screen, 199));
        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(scrollOffset(screen), 0.0);
        // With the focus in a paragraph (after a click in the text) too.
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 1));
        QQuickItem *edit = first->property("textEdit").value<QQuickItem *>();
        QTest::mouseClick(window, Qt::LeftButton, {}, edit->mapToScene(QPointF(20, 10)).toPoint());
        // The view keeps the keys (it holds the selection across paragraphs).
        QTRY_VERIFY(list->hasActiveFocus());
        QVERIFY(movesBy(Qt::Key_Down, {}, 1, 0));
        QTest::keyClick(window, Qt::Key_Home);

        // Ctrl+F to the search box, Escape clears it, then back to the text.
        QQuickItem *field = child(screen, "postSearchField");
        QTest::keySequence(window, QKeySequence::Find);
        QVERIFY(field->hasActiveFocus());
        for (char key : QByteArray("Line 150"))
            QTest::keyClick(window, key);
        QCOMPARE(c->matchCount(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(c->matchCount(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(list->hasActiveFocus());
    }

    void reopensWhereTheReaderLeft()
    {
        // Read far down page by page, leave, reopen at the saved offset:
        // the same paragraph at the top, the same part of it.
        QQuickItem *screen = open(9);
        QTRY_VERIFY(!controllerOf(screen)->loading());
        QQuickItem *list = body(screen);
        auto top = [](QQuickItem *list) {
            const double contentY = list->property("contentY").toDouble();
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10),
                                      Q_ARG(qreal, contentY + 0.5));
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
            return std::pair(row, item ? contentY - item->y() : -1.0);
        };
        for (int i = 0; i < 80 && top(list).first <= 50; ++i) {
            QMetaObject::invokeMethod(list, "scrollBy", Q_ARG(QVariant, list->height() - 48));
            QTest::qWait(5);
        }
        const auto [row, into] = top(list);
        QVERIFY(row > 50);
        const double saved = controllerOf(screen)->lastScrollOffset();

        // The paragraphs measured where the list has laid them out agree
        // with their delegates.
        auto *blocks = list->property("blocks").value<StyledTextModel *>();
        int compared = 0;
        for (int r = row - 2; r < row + 3; ++r) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, r));
            if (!item)
                continue;
            QCOMPARE(blocks->rowTop(r + 1) - blocks->rowTop(r), item->height());
            ++compared;
        }
        QVERIFY(compared >= 2);

        QQuickItem *again = open(9, saved);
        QTRY_VERIFY(!controllerOf(again)->loading());
        QQuickItem *list2 = body(again);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(scrollOffset(again) - saved) <= 0.5, 3000);
        QTest::qWait(100);
        const auto [row2, into2] = top(list2);
        QCOMPARE(row2, row);
        QVERIFY2(qAbs(into2 - into) <= 1, qPrintable(u"%1 vs %2"_s.arg(into2).arg(into)));
    }

    // A long post's first lines are shown while the rest of it is read:
    // the rest coming in leaves the reader where they were in them.
    void theRestOfALongPostKeepsTheReadersPlace()
    {
        QQuickItem *screen = open(12);
        // The neighbours are read once the worker is let go: the whole post
        // waits for them.
        HeldWorkers worker = HeldWorkers::databaseWorker();
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QVERIFY(!c->post());
        QQuickItem *list = body(screen);
        auto *blocks = list->property("blocks").value<StyledTextModel *>();
        const int openingRows = blocks->rowCount();
        auto top = [list] {
            const double contentY = list->property("contentY").toDouble();
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10),
                                      Q_ARG(qreal, contentY + 0.5));
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
            return std::pair(row, item ? contentY - item->y() : -1.0);
        };
        for (int i = 0; i < 8; ++i) {
            QMetaObject::invokeMethod(list, "scrollBy", Q_ARG(QVariant, list->height() - 48));
            QTest::qWait(5);
        }
        QTest::qWait(100);
        const auto [row, into] = top();
        QVERIFY2(row > 5 && row < openingRows, qPrintable(u"%1 of %2"_s.arg(row).arg(openingRows)));
        worker.release();
        QTRY_VERIFY(c->post());
        QVERIFY(blocks->rowCount() > openingRows);
        QTest::qWait(100);
        const auto [row2, into2] = top();
        QCOMPARE(row2, row);
        QVERIFY2(qAbs(into2 - into) <= 1, qPrintable(u"%1 vs %2"_s.arg(into2).arg(into)));
    }

    // Leaving while only the first lines are in still records the post,
    // with the place reached in them.
    void leavingDuringTheFirstLinesRecordsThePost()
    {
        QQuickItem *screen = open(12);
        HeldWorkers worker = HeldWorkers::databaseWorker();
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QVERIFY(!c->post());
        QCOMPARE(c->title(), u"Twelve"_s);
        QMetaObject::invokeMethod(body(screen), "scrollBy", Q_ARG(QVariant, 400));
        QTRY_VERIFY(c->lastScrollOffset() > 0);
        const double offset = c->lastScrollOffset();
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        worker.release();
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        const PageState s = HistoryManager::readList(HistoryManager::kHistoryKey).first();
        QCOMPARE(s.pageId, u"12"_s);
        QVERIFY2(s.title.endsWith(u" Twelve"_s), qPrintable(s.title));
        QCOMPARE(s.scrollPosition, offset);
    }

    void zeroPositionStaysAtTop()
    {
        QQuickItem *screen = open(7, 0);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        QTest::qWait(500);
        QCOMPARE(scrollOffset(screen), 0.0);
    }

    void nextPostRecordsTheCurrentOneFirst()
    {
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        c->_saveScrollPosition(42.5);
        click(child(screen, "nextPost"));
        // Recorded before the next post has even been read.
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        const PageState s = HistoryManager::readList(HistoryManager::kHistoryKey).first();
        QCOMPARE(s.pageType, u"Post"_s);
        QCOMPARE(s.pageId, u"5"_s);
        QCOMPARE(s.scrollPosition, 42.5);
        QVERIFY(s.title.endsWith(u" Five"_s));
        QCOMPARE(s.subtitle, std::optional<QString>(QString()));
        // The new screen shows post 7; leaving it records it in front.
        QTRY_VERIFY(RootWindow::currentScreen(window) != screen);
        QQuickItem *next = RootWindow::currentScreen(window);
        QTRY_VERIFY(!controllerOf(next)->loading());
        QCOMPARE(controllerOf(next)->title(), u"Seven"_s);
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 2);
        QCOMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).first().pageId, u"7"_s);
    }

    void copyPutsTitleAndBody()
    {
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        click(child(screen, "postHeaderCopy"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Five\n\nA word here.\nAnother word there; last word.\n"_s);
        auto *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        QVERIFY(bar && bar->isVisible());
        QVERIFY(!bar->property("text").toString().isEmpty());
    }

    void categoryPostCardOpensTheReader()
    {
        const QVariantMap category{{u"Id"_s, 10}, {u"Name"_s, u"Articles"_s}, {u"Description"_s, QString()},
                                   {u"ParentId"_s, QVariant()}, {u"UrlAddress"_s, QVariant()}};
        QQuickItem *categoryScreen = RootWindow::showScreen(
            window, u"qrc:/qt/qml/Velorin/CategoryDetailScreen.qml"_s, {{u"category"_s, category}});
        QVERIFY(categoryScreen);
        // List delegates are found through the visual tree.
        QTRY_COMPARE(visualItems(categoryScreen, "postItem").size(), 3);
        QQuickItem *first = visualItems(categoryScreen, "postItem").first();
        QQuickItem *card = nullptr;
        for (QQuickItem *item : visualItems(first, nullptr))
            if (QByteArray(item->metaObject()->className()).contains("ItemDelegate"))
                card = item;
        QVERIFY(card);
        click(card);
        QTRY_COMPARE(RootWindow::currentScreen(window)->objectName(), u"postDetailScreen"_s);
        QQuickItem *reader = RootWindow::currentScreen(window);
        QCOMPARE(reader->property("postId").toInt(), 5); // the first card by display order
        QTRY_COMPARE(controllerOf(reader)->title(), u"Five"_s);
    }

    void themeSwitchRestylesTheBody()
    {
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Light);
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        const QColor light = AppTheme::instance()->current().colorScheme.onSurface;
        QCOMPARE(c->pieceList().first().style.color, std::optional<QColor>(light));
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Dark);
        QTRY_VERIFY(!AppTheme::instance()->isAnimating());
        const QColor dark = AppTheme::instance()->current().colorScheme.onSurface;
        QVERIFY(dark != light);
        QTRY_COMPARE(c->pieceList().first().style.color, std::optional<QColor>(dark));
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Light);
    }

    void bodyIsWrittenParagraphByParagraph()
    {
        QQuickItem *screen = open(5);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        auto *blocks = body(screen)->property("blocks").value<StyledTextModel *>();
        QCOMPARE(blocks->rowCount(), 2);
        QTRY_VERIFY(paragraph(screen, 1));
        QTextDocument *first = paragraph(screen, 0);
        QTextDocument *second = paragraph(screen, 1);
        QCOMPARE(first->toPlainText(), u"A word here."_s);
        QCOMPARE(second->toPlainText(), u"Another word there; last word."_s);
        // The link run is an anchor whose tap opens the feed screen.
        QTextCursor cursor(second);
        cursor.setPosition(2);
        const QTextCharFormat link = cursor.charFormat();
        QVERIFY(link.isAnchor());
        QTextCursor bold(first);
        bold.setPosition(3);
        QCOMPARE(bold.charFormat().fontWeight(), 700);
        QVERIFY(!bold.charFormat().isAnchor());
        QSignalSpy feeds(blocks, &StyledTextModel::feedRequested);
        blocks->activate(link.anchorHref());
        QCOMPARE(feeds.size(), 1);
        QCOMPARE(feeds.first().first().toString(), u"https://example.org/feed"_s);

        // Typing restyles the paragraphs in place.
        child(screen, "postSearchField")->setProperty("text", u"word"_s);
        QVERIFY(blocks->lastRenderWasRestyle());
        QCOMPARE(paragraph(screen, 1), second);
        QCOMPARE(second->toPlainText(), u"Another word there; last word."_s);
        cursor = QTextCursor(first);
        cursor.setPosition(4);
        QVERIFY(cursor.charFormat().background().style() != Qt::NoBrush);
        QCOMPARE(blocks->anchorRow(u"match-1"_s), 1);
        QCOMPARE(blocks->anchorOffset(u"match-1"_s), 8);
        child(screen, "postSearchField")->setProperty("text", QString());
        cursor = QTextCursor(first);
        cursor.setPosition(4);
        QCOMPARE(cursor.charFormat().background().style(), Qt::NoBrush);
    }

    void longPostLaysOutOnlyWhatIsShown()
    {
        QQuickItem *screen = open(7);
        PostDetailController *c = controllerOf(screen);
        QTRY_VERIFY(!c->loading());
        auto *blocks = body(screen)->property("blocks").value<StyledTextModel *>();
        QCOMPARE(blocks->rowCount(), 201); // 200 lines and the empty one after the last break
        QTRY_VERIFY(paragraph(screen, 0));
        QVERIFY(!paragraph(screen, 150));
        // A match far below changes that paragraph alone.
        child(screen, "postSearchField")->setProperty("text", u"Line 150"_s);
        QVERIFY(blocks->lastRenderWasRestyle());
        QCOMPARE(blocks->lastChangedRows(), 1);
        QCOMPARE(blocks->anchorRow(u"match-0"_s), 150);
    }
};

QTEST_MAIN(TestPostDetailScreen)
#include "tst_post_detail_screen.moc"
