#include "app_startup.h"
#include "fixture_database.h"
#include "pages/post_detail_controller.h"
#include "pages/post_paragraphs.h"
#include "root_window.h"
#include "test_env.h"
#include "widgets/styled_text_model.h"
#include "widgets/text_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <utility>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

const QStringList kParagraphs{u"Alpha paragraph one."_s, u"Beta paragraph two."_s,
    u"Gamma paragraph three."_s, u"Delta paragraph four."_s, u"Epsilon paragraph five."_s};

QString longBody()
{
    QString body;
    for (int i = 0; i < 300; ++i)
        body += u"Line %1 of a long text.\n"_s.arg(i);
    return body;
}

} // namespace

// One selection across the paragraphs of the reader's text: dragged with
// the mouse, extended with Shift, the whole text with Ctrl+A, copied with
// Ctrl+C with its paragraph breaks.
class TestTextSelection : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QQuickItem *openPost(int id)
    {
        QQuickItem *screen = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/PostDetailScreen.qml"_s,
            {{u"postId"_s, id}, {u"pageType"_s, u"Post"_s}, {u"initialScrollPosition"_s, 0}});
        [&] { QTRY_VERIFY(!screen->property("controller").value<PostDetailController *>()->loading()); }();
        return screen;
    }
    static QQuickItem *body(QQuickItem *screen)
    {
        return screen->property("styledText").value<QQuickItem *>();
    }
    static TextSelection *selection(QQuickItem *screen)
    {
        return body(screen)->property("selection").value<TextSelection *>();
    }
    // The point in the window where a character of a paragraph stands.
    QPoint at(QQuickItem *screen, int row, int offset)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(
            body(screen), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        if (!item)
            return {};
        auto *edit = item->property("textEdit").value<QQuickItem *>();
        QRectF rect;
        QMetaObject::invokeMethod(
            edit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, offset));
        return edit->mapToScene(QPointF(rect.x() + 0.5, rect.center().y())).toPoint();
    }
    // The same place once the layout holds still: the text's header and
    // paragraphs are measured after the rows appear (slowly in a
    // sanitizer build), and a point taken before that lands beside the
    // character meant.
    QPoint steadyAt(QQuickItem *screen, int row, int offset)
    {
        QPoint previous, current;
        auto still = [&] {
            previous = std::exchange(current, at(screen, row, offset));
            return !current.isNull() && current == previous;
        };
        [&] { QTRY_VERIFY(still()); }();
        return current;
    }

private slots:
    void initTestCase() { AppStartup::prepare(); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + uR"(
INSERT INTO Post VALUES
  (1, 'Five paragraphs', 10, '%1', '2024-03-05', NULL, 1, 0, 1, 3, 0),
  (2, 'Long', 10, '%2', '2024-03-05', NULL, 2, 0, 1, 3, 0);
INSERT INTO PostCategory VALUES (10, 'Articles', '', '2024-01-01', NULL, 1, 0, 1, NULL, NULL, 3, 0);
)"_s.arg(kParagraphs.join(u'\n'), longBody()));
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {700, 700});
        QVERIFY(window);
        QGuiApplication::clipboard()->setText(u"before"_s);
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    // A drag from one place to another, either way, copies exactly the text
    // between them, paragraph breaks included.
    void dragAcrossParagraphsCopies_data()
    {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toOffset");
        QTest::newRow("three paragraphs, downwards") << 0 << 6 << 2 << 5;
        QTest::newRow("three paragraphs, upwards") << 2 << 5 << 0 << 6;
        QTest::newRow("within one paragraph") << 1 << 0 << 1 << 4;
        QTest::newRow("first to last") << 0 << 0 << 4 << 7;
    }
    void dragAcrossParagraphsCopies()
    {
        QFETCH(int, fromRow);
        QFETCH(int, fromOffset);
        QFETCH(int, toRow);
        QFETCH(int, toOffset);
        QQuickItem *screen = openPost(1);
        QTRY_VERIFY(!at(screen, 4, 0).isNull());
        const QPoint from = steadyAt(screen, fromRow, fromOffset);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // Taken after the press, which gives the text the focus.
        const QPoint to = steadyAt(screen, toRow, toOffset);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);

        // What lies between the two places in the post's text.
        auto position = [](int row, int offset) {
            int p = 0;
            for (int r = 0; r < row; ++r)
                p += int(kParagraphs[r].size()) + 1;
            return p + offset;
        };
        const QString text = kParagraphs.join(u'\n');
        const int a = position(fromRow, fromOffset), b = position(toRow, toOffset);
        const QString expected = text.mid(std::min(a, b), std::abs(b - a));
        QCOMPARE(selection(screen)->selectedText(), expected);
        // Each paragraph draws its share.
        for (int row = 0; row < kParagraphs.size(); ++row) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(
                body(screen), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
            const QString shown
                = item->property("textEdit").value<QQuickItem *>()->property("selectedText").toString();
            QCOMPARE(shown,
                selection(screen)->startIn(row) < 0
                    ? QString()
                    : kParagraphs[row].mid(selection(screen)->startIn(row),
                        selection(screen)->endIn(row) - selection(screen)->startIn(row)));
        }
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // Shift+click moves the end of the selection, the start stays.
    void shiftClickExtends()
    {
        QQuickItem *screen = openPost(1);
        steadyAt(screen, 3, 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, at(screen, 1, 5));
        QVERIFY(!selection(screen)->hasSelection());
        QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, at(screen, 3, 5));
        QCOMPARE(selection(screen)->selectedText(),
            kParagraphs[1].mid(5) + u'\n' + kParagraphs[2] + u'\n' + kParagraphs[3].left(5));
        QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, at(screen, 0, 5));
        QCOMPARE(selection(screen)->selectedText(), kParagraphs[0].mid(5) + u'\n' + kParagraphs[1].left(5));
    }

    // Ctrl+A takes the whole of a long text, also the paragraphs that were
    // never laid out; Ctrl+C without a selection copies nothing.
    void selectAllAndCopyALongText()
    {
        QQuickItem *screen = openPost(2);
        QTRY_VERIFY(body(screen)->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), longBody());
        // A click clears it again.
        QTest::mouseClick(window, Qt::LeftButton, {}, at(screen, 1, 3));
        QVERIFY(!selection(screen)->hasSelection());
    }

    // Rows added after the selection (the rest of a long post arriving
    // after its first lines) keep it as it was; rows added before or
    // inside it move its text, and drop it.
    void rowsAddedAfterTheSelectionKeepIt_data()
    {
        QTest::addColumn<int>("anchorRow");
        QTest::addColumn<int>("endRow");
        QTest::addColumn<int>("insertAt");
        QTest::addColumn<bool>("kept");
        QTest::newRow("after the last row") << 1 << 2 << 5 << true;
        QTest::newRow("right after its end") << 1 << 2 << 3 << true;
        QTest::newRow("right after its anchor, selected upwards") << 2 << 1 << 3 << true;
        QTest::newRow("inside it") << 1 << 2 << 2 << false;
        QTest::newRow("inside it, selected upwards") << 2 << 1 << 2 << false;
        QTest::newRow("before it") << 1 << 2 << 0 << false;
    }
    void rowsAddedAfterTheSelectionKeepIt()
    {
        QFETCH(int, anchorRow);
        QFETCH(int, endRow);
        QFETCH(int, insertAt);
        QFETCH(bool, kept);
        QStandardItemModel model;
        model.setItemRoleNames({{Qt::DisplayRole, "text"}});
        for (const QString &p : kParagraphs)
            model.appendRow(new QStandardItem(p));
        TextSelection selection;
        selection.setModel(&model);
        selection.start(anchorRow, 5);
        selection.extend(endRow, 3);
        const QString selected = selection.selectedText();
        QVERIFY(!selected.isEmpty());
        model.insertRow(insertAt, new QStandardItem(u"Added."_s));
        QCOMPARE(selection.hasSelection(), kept);
        QCOMPARE(selection.selectedText(), kept ? selected : QString());
    }

    // A long post's first lines are shown while the rest is read: a
    // selection made in them stays when the rest comes, and goes with
    // another text.
    void selectionInTheOpeningStaysWhenTheWholePostComes()
    {
        const QString body = longBody();
        const int cut = int(body.indexOf(u"Line 10 "_s)) - 1; // a line feed
        StyledTextModel model;
        model.showParagraphs(
            std::make_shared<PostParagraphs>(PostText::make(body.left(cut), std::nullopt), StyleTheme{}));
        TextSelection selection;
        selection.setModel(&model);
        selection.start(2, 5);
        selection.extend(4, 4);
        QCOMPARE(selection.selectedText(), u"2 of a long text.\nLine 3 of a long text.\nLine"_s);
        model.showParagraphs(
            std::make_shared<PostParagraphs>(PostText::make(body, std::nullopt), StyleTheme{}));
        QVERIFY(model.rowCount() > 10);
        QCOMPARE(selection.selectedText(), u"2 of a long text.\nLine 3 of a long text.\nLine"_s);
        model.showParagraphs(std::make_shared<PostParagraphs>(
            PostText::make(kParagraphs.join(u'\n'), std::nullopt), StyleTheme{}));
        QVERIFY(!selection.hasSelection());
    }

    // Dragging below the view scrolls it and the selection follows.
    void dragBelowTheViewScrolls()
    {
        QQuickItem *screen = openPost(2);
        QQuickItem *list = body(screen);
        QTRY_VERIFY(!at(screen, 1, 0).isNull());
        const QPoint from = at(screen, 1, 0);
        const QPoint below(from.x(), int(list->mapToScene(QPointF(0, list->height())).y()) + 30);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(0, 20));
        QTest::mouseMove(window, below);
        QTRY_VERIFY(list->property("contentY").toDouble() - list->property("originY").toDouble() > 600);
        QTest::mouseRelease(window, Qt::LeftButton, {}, below);
        QVERIFY(selection(screen)->endRow() > 20);
        QVERIFY(selection(screen)->selectedText().startsWith(u"Line 1 of a long text.\nLine 2"_s));
    }
};

QTEST_MAIN(TestTextSelection)
#include "tst_text_selection.moc"
