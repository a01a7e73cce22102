// The prayer-book topic reader: rows by kind, neighbours, the full text and
// the copy, back to top, the history entry and its restore, failures, the
// translation switch and the keyboard.
#include "app_startup.h"
#include "app_theme.h"
#include "config/preferences.h"
#include "fixture_database.h"
#include "helper/console_log.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "pages/mafatih_content_controller.h"
#include "pages/post_detail_controller.h"
#include "root_window.h"
#include "services/history_manager.h"
#include "test_env.h"
#include "reader/theme_restyle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QThreadPool>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Section 1 by display order: heading 10, readable 11 (first), heading 12,
// readable 13 (long), readable 14 (no rows, last), 15 of another kind.
// Section 2 holds one readable topic, 20.
QString fixtureSql()
{
    QString longRows;
    for (int i = 1; i <= 80; ++i)
        longRows += u"(%1, 13, 'سطر %2 از دعایی بلند', 'ترجمه‌ی سطر %2', %2, %3),"_s
                        .arg(100 + i)
                        .arg(i)
                        .arg(i % 7 ? 1 : 2);
    longRows.chop(1);
    return FixtureDatabase::languages() + uR"(
INSERT INTO MafatihSection VALUES (1, 'Section', 1), (2, 'Alone', 1);
INSERT INTO MafatihTopic VALUES
  (10, 'Heading', 1, 2, 1),
  (11, 'Dawn', 1, 1, 2),
  (12, 'Heading two', 1, 2, 3),
  (13, 'Long prayer', 1, 1, 4),
  (14, 'Without rows', 1, 1, 5),
  (15, 'Other kind', 1, 3, 6),
  (20, 'Only one', 2, 1, 1);
INSERT INTO MafatihContent VALUES
  (1, 11, 'بِسْمِ اللَّهِ', NULL, 1, 2),
  (2, 11, 'Line two', '', 2, 1),
  (3, 11, 'Line three', 'Translation three', 3, 1),
  (4, 20, 'Only line', 'Its translation', 1, 1),
)"_s + longRows
        + u";\n"_s;
}

} // namespace

// Waits on conditions that take many frames in slow (sanitizer) builds.
constexpr int kSlow = 60000;

class TestMafatihContent : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // Opens the reader above a first screen, as the sections page does.
    QQuickItem *open(int topicId, double scroll = 0, const QString &query = QString())
    {
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QVariantMap inputs{
            {u"topicId"_s, topicId}, {u"pageType"_s, u"Mafatih"_s}, {u"initialScrollPosition"_s, scroll}};
        if (!query.isEmpty())
            inputs.insert(u"searchQuery"_s, query);
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
        QJSValue pushed = stack.property(u"push"_s).callWithInstance(stack,
            {QJSValue(u"qrc:/qt/qml/Velorin/MafatihContentPage.qml"_s), engine->toScriptValue(inputs)});
        QQuickItem *page = qobject_cast<QQuickItem *>(pushed.toQObject());
        if (!page || !QTest::qWaitFor([page] { return !controllerOf(page)->loading(); }, kSlow))
            return nullptr;
        return page;
    }
    // The pointer reaches the page only once the stack has stopped moving.
    bool settled() const
    {
        QObject *stack = RootWindow::stack(window);
        return QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, kSlow);
    }
    static MafatihContentController *controllerOf(QQuickItem *page)
    {
        return page->property("controller").value<MafatihContentController *>();
    }
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        return root->findChild<QQuickItem *>(name);
    }
    static QList<QQuickItem *> children(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                found.append(item);
            found += children(item, name);
        }
        return found;
    }
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    static QQuickItem *list(QQuickItem *page) { return page->property("list").value<QQuickItem *>(); }
    static void scrollTo(QQuickItem *page, double offset)
    {
        QQuickItem *l = list(page);
        l->setProperty("contentY", l->property("originY").toDouble() + offset);
    }
    // The view's offset as the page measures it (restoresAFarPlaceExactly
    // checks that measure against the rows laid out).
    static double offsetOf(QQuickItem *page)
    {
        QVariant offset;
        QMetaObject::invokeMethod(page, "measuredOffset", Q_RETURN_ARG(QVariant, offset));
        return offset.toDouble();
    }
    // The paragraphs laid out (a line, or a translation), in order.
    static QList<QQuickItem *> paragraphsOf(QQuickItem *page)
    {
        QList<QQuickItem *> edits;
        for (QQuickItem *e : children(list(page), u"styledTextEdit"_s))
            if (e->isVisible() && e->parentItem()->property("index").toInt() >= 0)
                edits.append(e);
        std::sort(edits.begin(), edits.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->parentItem()->property("index").toInt() < b->parentItem()->property("index").toInt();
        });
        return edits;
    }
    // Paragraph `index`, when laid out.
    static QQuickItem *paragraph(QQuickItem *page, int index)
    {
        for (QQuickItem *e : paragraphsOf(page))
            if (e->parentItem()->property("index").toInt() == index)
                return e;
        return nullptr;
    }
    static QTextDocument *documentOf(QQuickItem *edit)
    {
        return edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    }
    static QString plainText(QQuickItem *edit) { return documentOf(edit)->toPlainText(); }
    // The look of a paragraph's first character and of its block.
    static QTextCharFormat charFormatOf(QQuickItem *edit)
    {
        QTextCursor c(documentOf(edit));
        c.setPosition(1);
        return c.charFormat();
    }
    static QTextBlockFormat blockFormatOf(QQuickItem *edit) { return documentOf(edit)->begin().blockFormat(); }

private slots:
    void initTestCase() { AppStartup::prepare(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), fixtureSql());
        LocaleProvider::instance()->setLocale(u"fa"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {420, 700});
        QVERIFY(window);
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
    }

    void neighboursAndNoContent_data()
    {
        QTest::addColumn<int>("topicId");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("rows");
        QTest::newRow("first of its section") << 11 << false << true << true;
        QTest::newRow("middle") << 13 << true << true << true;
        QTest::newRow("last, without rows") << 14 << true << false << false;
        QTest::newRow("only readable topic") << 20 << false << false << true;
        QTest::newRow("another kind opens, outside the chain") << 15 << true << false << false;
    }
    void neighboursAndNoContent()
    {
        QFETCH(int, topicId);
        QFETCH(bool, rows);
        QQuickItem *page = open(topicId);
        QVERIFY(page);
        QTEST(shown(child(page, u"previousTopic"_s)), "previous");
        QTEST(shown(child(page, u"nextTopic"_s)), "next");
        QCOMPARE(shown(child(page, u"postHeader"_s)), rows);
        QCOMPARE(shown(child(page, u"noContentText"_s)), !rows);
        QCOMPARE(child(page, u"noContentText"_s)->property("text").toString(), u"محتوایی یافت نشد"_s);
        QVERIFY(!shown(child(page, u"mafatihContentProgress"_s)));
    }

    // Topic 11: a highlighted line without a translation, a line whose
    // translation is empty, a line with its translation.
    void rowsByKindWithTranslations()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        QTRY_COMPARE(paragraphsOf(page).size(), 4);
        const QList<QQuickItem *> paragraphs = paragraphsOf(page);
        const double base = AppTheme::instance()->current().textTheme.bodyMedium.pixelSize();
        const auto role = [page](const QString &name) {
            return QQmlExpression(qmlContext(page), page, u"scheme."_s + name).evaluate().value<QColor>();
        };
        const QColor primary = role(u"primary"_s);
        const QColor onSurface = role(u"onSurface"_s);
        QVERIFY(primary.isValid() && primary != onSurface);
        struct Expect
        {
            QString text;
            double size;
            QString family; // "" for the body face
            QColor color;
        };
        QColor translation = onSurface;
        translation.setAlphaF(0.7f);
        const QList<Expect> expected{{u"بِسْمِ اللَّهِ"_s, base, u"Amiri"_s, primary},
            {u"Line two"_s, base + 2, u"Amiri"_s, onSurface}, {u"Line three"_s, base + 2, u"Amiri"_s, onSurface},
            {u"Translation three"_s, base, QString(), translation}};
        for (int i = 0; i < paragraphs.size(); ++i) {
            const QTextCharFormat f = charFormatOf(paragraphs[i]);
            QCOMPARE(plainText(paragraphs[i]), expected[i].text);
            QCOMPARE(f.property(QTextFormat::FontPixelSize).toInt(), qRound(expected[i].size));
            QCOMPARE(f.fontFamilies().toStringList().value(0), expected[i].family);
            QCOMPARE(f.foreground().color().rgba(), expected[i].color.rgba());
        }
        // Rows stand 16 px apart above and below; a translation 8 px under
        // its line; the empty translation is the room of an empty line.
        const auto padding = [&](int i, const char *side) { return paragraphs[i]->property(side).toDouble(); };
        QCOMPARE(padding(0, "topPadding"), 16.0);
        QCOMPARE(padding(0, "bottomPadding"), 16.0);
        QVERIFY(padding(1, "bottomPadding") > 16.0 + 8.0 + 10.0);
        QCOMPARE(padding(2, "bottomPadding"), 0.0);
        QCOMPARE(padding(3, "topPadding"), 8.0);
        QCOMPARE(padding(3, "bottomPadding"), 16.0);
        // And the paragraphs are as tall as the view measures them.
        for (QQuickItem *p : paragraphs)
            QVERIFY(p->height() > padding(0, "topPadding"));
        // Lines keep room for their vowel marks.
        QCOMPARE(blockFormatOf(paragraphs[1]).lineHeight(), 125.0);
    }

    void copiesTheFullText()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        // The empty translation adds nothing; absent ones neither.
        const QString expected = u"Dawn\n\nبِسْمِ اللَّهِ\n\nLine two\n\nLine three\nTranslation three\n\n"_s;
        QCOMPARE(controllerOf(page)->_generateFullText(), expected);
        QGuiApplication::clipboard()->clear();
        click(child(page, u"postHeaderCopy"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QQuickItem *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->property("text").toString(), u"متن با موفقیت کپی شد"_s);

        // Ctrl+C without a selection copies the whole topic too.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void fullTextFollowsTheRule_data()
    {
        QTest::addColumn<QList<MafatihContent>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no rows") << QList<MafatihContent>{} << u"T\n\n"_s;
        QTest::newRow("absent and empty translation")
            << QList<MafatihContent>{{1, 1, u"a"_s, std::nullopt, 1, 1}, {2, 1, u"b"_s, u""_s, 2, 2}}
            << u"T\n\na\n\nb\n\n"_s;
        QTest::newRow("translation and empty text")
            << QList<MafatihContent>{{1, 1, u""_s, u"x"_s, 1, 1}} << u"T\n\n\nx\n\n"_s;
    }
    void fullTextFollowsTheRule()
    {
        QFETCH(QList<MafatihContent>, rows);
        QTEST(MafatihContentController::fullText(MafatihTopic{1, u"T"_s, 1, 1, 1}, rows), "expected");
    }

    // The paragraphs of a topic: a line, then its translation when shown
    // and not empty; an empty one is room under its line.
    void topicParagraphs_data()
    {
        QTest::addColumn<QList<MafatihContent>>("rows");
        QTest::addColumn<bool>("translations");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("emptyAfter");
        const auto row = [](const QString &text, std::optional<QString> translation, qint64 type = 0) {
            MafatihContent c;
            c.Text = text;
            c.Translate = std::move(translation);
            c.Type = type;
            return c;
        };
        QTest::newRow("line and translation") << QList{row(u"a"_s, u"b"_s)} << true << u"a\nb"_s
                                              << QList<bool>{false, false};
        QTest::newRow("translations hidden") << QList{row(u"a"_s, u"b"_s), row(u"c"_s, u""_s)} << false
                                             << u"a\nc"_s << QList<bool>{false, false};
        QTest::newRow("empty and absent translations")
            << QList{row(u"a"_s, u""_s), row(u"c"_s, std::nullopt)} << true << u"a\nc"_s
            << QList<bool>{true, false};
        QTest::newRow("a line feed inside a line") << QList{row(u"a\nb"_s, u"c"_s)} << true << u"a\nb\nc"_s
                                                   << QList<bool>{false, false, false};
        QTest::newRow("no rows") << QList<MafatihContent>{} << true << QString() << QList<bool>{};
    }
    void topicParagraphs()
    {
        QFETCH(QList<MafatihContent>, rows);
        QFETCH(bool, translations);
        QFETCH(QString, text);
        QFETCH(QList<bool>, emptyAfter);
        const auto topic = MafatihText::make(rows, translations);
        QCOMPARE(topic->text->text, text);
        QCOMPARE(topic->emptyTranslationAfter, emptyAfter);
        const MafatihParagraphs paragraphs(topic, currentStyleTheme());
        QCOMPARE(paragraphs.count(), int(emptyAfter.size()));
        QStringList texts;
        for (int i = 0; i < paragraphs.count(); ++i)
            texts.append(paragraphs.text(i));
        QCOMPARE(texts.join(u'\n'), text);
        // A row's first paragraph has the row's room above it, its last
        // the room below.
        if (paragraphs.count() > 0) {
            QCOMPARE(paragraphs.spacing(0).above, MafatihParagraphs::kRowSpace);
            QVERIFY(paragraphs.spacing(paragraphs.count() - 1).below >= MafatihParagraphs::kRowSpace);
        }
    }

    void backToTopAboveThreeHundred_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("exactly 300") << 300.0 << false;
        QTest::newRow("301") << 301.0 << true;
    }
    void backToTopAboveThreeHundred()
    {
        QFETCH(double, offset);
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, offset);
        QCOMPARE(controllerOf(page)->lastScrollOffset(), offset);
        QTEST(controllerOf(page)->showBackToTop(), "shown");
        QTEST(shown(child(page, u"backToTop"_s)), "shown");
    }

    void backToTopScrollsHome()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, 900);
        click(child(page, u"backToTop"_s));
        QTRY_COMPARE(offsetOf(page), 0.0);
        QVERIFY(!shown(child(page, u"backToTop"_s)));
    }

    void leavingRecordsTheTopic()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        scrollTo(page, 640);
        QTest::qWait(100);
        // The list may move its origin as it lays out the lines it meets:
        // what is recorded is the measured offset of the view as it stands.
        const double offset = controllerOf(page)->lastScrollOffset();
        QCOMPARE(offset, offsetOf(page));
        QVERIFY(qAbs(offset - 640) < 20);
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(RootWindow::stack(window)));
        stack.property(u"pop"_s).callWithInstance(stack);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        const PageState s = HistoryManager::readList(HistoryManager::kHistoryKey).first();
        QCOMPARE(s.pageType, u"Mafatih"_s);
        QCOMPARE(s.pageId, u"13"_s);
        QCOMPARE(s.scrollPosition, offset);
        QCOMPARE(s.title, LocalizationScope::instance()->translate(u"Page Title"_s) + u" Long prayer"_s);
        QCOMPARE(s.subtitle, std::optional<QString>(QString()));
    }

    void restoresTheSavedPlace_data()
    {
        QTest::addColumn<double>("position");
        QTest::newRow("top: no animation") << 0.0;
        QTest::newRow("lower") << 700.0;
    }
    void restoresTheSavedPlace()
    {
        QFETCH(double, position);
        QQuickItem *page = open(13, position);
        QVERIFY(page);
        QSignalSpy animating(page, SIGNAL(scrollingChanged()));
        if (position == 0) {
            QTest::qWait(600);
            QCOMPARE(animating.size(), 0);
            QCOMPARE(offsetOf(page), 0.0);
            return;
        }
        // Started, and ended once the view settled (slow builds take long).
        QTRY_COMPARE_WITH_TIMEOUT(animating.size(), 2, kSlow);
        QVERIFY(!page->property("scrolling").toBool());
        // On the same pixel (the list may place a row a fraction of one off).
        QVERIFY2(qAbs(offsetOf(page) - position) <= 0.5, qPrintable(QString::number(offsetOf(page))));
        QCOMPARE(controllerOf(page)->lastScrollOffset(), offsetOf(page));
    }

    // A far place in a long topic comes back exactly: the same row at the
    // top and the same distance into it, although the list only guesses
    // the heights of the rows above it until it meets them; and the offset
    // recorded is what the laid-out rows above add up to.
    void restoresAFarPlaceExactly_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("into");
        QTest::addColumn<bool>("translations");
        QTest::newRow("row 40, 13 px in") << 40 << 13.0 << true;
        QTest::newRow("row 70, at its top") << 70 << 0.0 << true;
        QTest::newRow("translations hidden, row 55") << 55 << 21.0 << false;
    }
    void restoresAFarPlaceExactly()
    {
        QFETCH(int, row);
        QFETCH(double, into);
        QFETCH(bool, translations);
        Preferences::setValue(MafatihContentController::kShowTranslationsKey, translations);
        QQuickItem *page = open(13);
        QVERIFY(page && settled());
        QQuickItem *l = list(page);
        const auto itemAt = [](QQuickItem *view, int index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(
                view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            return item;
        };
        const auto topRow = [](QQuickItem *view) {
            int index = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index),
                Q_ARG(qreal, view->width() / 2), Q_ARG(qreal, view->property("contentY").toDouble() + 0.5));
            return index;
        };
        QMetaObject::invokeMethod(l, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
        l->setProperty("contentY", l->property("contentY").toDouble() + into);
        QCOMPARE(topRow(l), row);

        // Every row laid out: their real positions.
        l->setProperty("cacheBuffer", 1000000);
        QTRY_VERIFY_WITH_TIMEOUT(itemAt(l, 0) && itemAt(l, row), kSlow);
        QMetaObject::invokeMethod(l, "forceLayout");
        const double real = itemAt(l, row)->y() - itemAt(l, 0)->y()
            + (l->property("contentY").toDouble() - itemAt(l, row)->y());
        QVERIFY(qAbs(real - (itemAt(l, row)->y() - itemAt(l, 0)->y() + into)) < 1);
        // Far rows are measured a slice at a time: the offset follows.
        QTRY_COMPARE_WITH_TIMEOUT(controllerOf(page)->lastScrollOffset(), real, kSlow);
        const double saved = controllerOf(page)->lastScrollOffset();
        into = l->property("contentY").toDouble() - itemAt(l, row)->y();

        QQuickItem *again = open(13, saved);
        QVERIFY(again);
        QSignalSpy animating(again, SIGNAL(scrollingChanged()));
        // Started, and ended once the rows around the place are laid out
        // and the view stays (however many frames that takes).
        QTRY_COMPARE_WITH_TIMEOUT(animating.size(), 2, kSlow);
        QVERIFY(!again->property("scrolling").toBool());
        QQuickItem *l2 = list(again);
        QCOMPARE(topRow(l2), row);
        const double intoAgain = l2->property("contentY").toDouble() - itemAt(l2, row)->y();
        QVERIFY2(qAbs(intoAgain - into) <= 0.5, qPrintable(QString::number(intoAgain)));
        QVERIFY(qAbs(controllerOf(again)->lastScrollOffset() - saved) <= 0.5);
    }

    // The search in the topic's text, typed in its box or carried from the
    // prayer-book search: every match in the lines and the translations is
    // marked, the current one is brought into view, F3 and Shift+F3 step
    // round, Escape clears.
    void searchesTheTopic_data()
    {
        QTest::addColumn<bool>("carried");
        QTest::newRow("typed in the box") << false;
        QTest::newRow("carried from the prayer-book search") << true;
    }
    void searchesTheTopic()
    {
        QFETCH(bool, carried);
        const QString query = u"سطر 70"_s;
        QQuickItem *page = open(13, 0, carried ? query : QString());
        QVERIFY(page && settled());
        MafatihContentController *c = controllerOf(page);
        QTRY_VERIFY(c->loaded());
        QQuickItem *field = page->property("searchBar").value<QQuickItem *>()->property("field").value<QQuickItem *>();
        if (!carried) {
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(field->hasActiveFocus());
            field->setProperty("text", query);
        }
        QCOMPARE(field->property("text").toString(), query);
        // Line 70 and its translation ("ترجمه‌ی سطر 70"); not line 7.
        QTRY_COMPARE(c->matchCount(), 2);
        QCOMPARE(c->currentMatch(), 0);
        const auto anchorInView = [page](int index) {
            QQuickItem *view = list(page);
            QVariant y;
            QMetaObject::invokeMethod(view, "anchorViewY", Q_RETURN_ARG(QVariant, y),
                Q_ARG(QVariant, controllerOf(page)->highlightKey(index)));
            return y.toDouble();
        };
        // The current match is brought to 30 % of the view's height.
        QTRY_VERIFY2(qAbs(anchorInView(0) - list(page)->height() * 0.3) < 2,
            qPrintable(QString::number(anchorInView(0))));
        // Line 70 is paragraph 138, its translation 139: both marked, the
        // current one solid.
        QQuickItem *line = paragraph(page, 138);
        QQuickItem *translation = paragraph(page, 139);
        QVERIFY(line && translation);
        const auto backgroundAt = [](QQuickItem *edit, int at) {
            QTextCursor cursor(documentOf(edit));
            cursor.setPosition(at + 1);
            const QBrush brush = cursor.charFormat().background();
            return brush.style() == Qt::NoBrush ? QColor(Qt::transparent) : brush.color();
        };
        const int inLine = plainText(line).indexOf(query);
        const int inTranslation = plainText(translation).indexOf(query);
        QVERIFY(inLine >= 0 && inTranslation >= 0);
        const QColor current = backgroundAt(line, inLine);
        const QColor other = backgroundAt(translation, inTranslation);
        QVERIFY(current.alpha() > 0 && other.alpha() > 0 && current != other);
        QCOMPARE(backgroundAt(line, int(plainText(line).size()) - 1).alpha(), 0);
        QCOMPARE(page->findChild<QQuickItem *>(u"matchCounter"_s)->property("text").toString(), u"1/2"_s);

        QTest::keyClick(window, Qt::Key_F3);
        QTRY_COMPARE(c->currentMatch(), 1);
        QTRY_COMPARE(backgroundAt(translation, inTranslation), current);
        QTest::keyClick(window, Qt::Key_F3);
        QTRY_COMPARE(c->currentMatch(), 0);
        QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(c->currentMatch(), 1);

        // Escape in the box clears the search and its marks.
        field->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(c->matchCount(), 0);
        QCOMPARE(c->query(), QString());
        QTRY_COMPARE(backgroundAt(translation, inTranslation).alpha(), 0);
    }

    // Scrolled into the text by the reader, the header shrinks to one line
    // and the text takes the room; scrolling up, the focus on the page's
    // controls, or the top of the text brings it back. A jump leaves it.
    void headerShrinksWhileReading()
    {
        QQuickItem *page = open(13);
        QVERIFY(page && settled());
        QQuickItem *header = child(page, u"postHeader"_s);
        QQuickItem *view = list(page);
        QTRY_VERIFY(view->hasActiveFocus());
        const double tall = header->height();
        const double room = view->height();
        // Put there (as a restore or a jump does): the header stays.
        scrollTo(page, 600);
        QTest::qWait(100);
        QVERIFY(!header->property("compact").toBool());
        QTest::keyClick(window, Qt::Key_PageDown);
        QTRY_VERIFY(header->property("compact").toBool());
        QTRY_VERIFY(header->height() < tall - 30);
        QTRY_VERIFY(view->height() > room + 30);
        // A line up.
        QTest::keyClick(window, Qt::Key_Up);
        QTRY_VERIFY(!header->property("compact").toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(header->property("compact").toBool());
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(!header->property("compact").toBool());
        view->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_PageDown);
        QTRY_VERIFY(header->property("compact").toBool());
        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(header->height(), tall);
    }

    void nextReplacesThePage()
    {
        QQuickItem *page = open(11);
        QVERIFY(page);
        click(child(page, u"nextTopic"_s));
        QTRY_VERIFY(RootWindow::currentScreen(window) != page);
        QQuickItem *next = RootWindow::currentScreen(window);
        QCOMPARE(next->property("topicId").toInt(), 13);
        QCOMPARE(next->property("initialScrollPosition").toDouble(), 0.0);
        QCOMPARE(RootWindow::depth(window), 2);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).value(0).pageId, u"11"_s);
    }

    void arrowsStepThroughTheSection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Topic 13 lies between 11 (previous) and 14 (next).
        QTest::newRow("rtl, left is next") << u"fa"_s << int(Qt::Key_Left) << 14;
        QTest::newRow("rtl, right is previous") << u"fa"_s << int(Qt::Key_Right) << 11;
        QTest::newRow("ltr, right is next") << u"en"_s << int(Qt::Key_Right) << 14;
        QTest::newRow("ltr, left is previous") << u"en"_s << int(Qt::Key_Left) << 11;
    }
    void arrowsStepThroughTheSection()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        LocaleProvider::instance()->setLocale(language);
        QQuickItem *page = open(13);
        QVERIFY(page);
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(RootWindow::currentScreen(window) != page);
        QTEST(RootWindow::currentScreen(window)->property("topicId").toInt(), "expected");
        QCOMPARE(RootWindow::depth(window), 2);
    }

    void pageKeysScroll()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_PageDown);
        const double afterPage = offsetOf(page);
        QVERIFY(afterPage > 300);
        QTest::keyClick(window, Qt::Key_End);
        QTRY_VERIFY(offsetOf(page) > afterPage);
        QTest::keyClick(window, Qt::Key_Home);
        QTRY_COMPARE(offsetOf(page), 0.0);
    }

    // A long topic comes in two steps (its first rows, then the rest): in
    // the end every row is there, for the list, the selection and the copy.
    void longTopicComesWhole()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        MafatihContentController *c = controllerOf(page);
        QTRY_VERIFY(c->loaded());
        QCOMPARE(c->rows().size(), 80);
        // A line and its translation each.
        QCOMPARE(list(page)->property("count").toInt(), 160);
        QVERIFY(c->_generateFullText().endsWith(
            u"سطر 80 از دعایی بلند\nترجمه‌ی سطر 80\n\n"_s));
    }

    // The rest of a long topic is joined into its text on a worker; the
    // translations switched meanwhile win: the text made late for the old
    // switch is dropped.
    void translationsSwitchedWhileTheRestIsJoined()
    {
        QQuickItem *page = open(13);
        QVERIFY(page);
        MafatihContentController *c = controllerOf(page);
        QTRY_COMPARE(c->rows().size(), 80); // every row read; the text may still be in the making
        c->setShowTranslations(!c->showTranslations());
        QVERIFY(c->loaded()); // made whole at once
        // Whatever the worker made comes back now, and must change nothing.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
        const bool shown = c->showTranslations();
        QCOMPARE(list(page)->property("count").toInt(), shown ? 160 : 80);
        // The text the search runs over is the one shown.
        c->_searchInText(u"ترجمه‌ی سطر 80"_s);
        QCOMPARE(c->matchCount(), shown ? 1 : 0);
        c->setShowTranslations(true);
    }

    void failedLoadLogsAndKeepsAWayBack_data()
    {
        QTest::addColumn<int>("topicId");
        QTest::addColumn<QString>("extraSql");
        QTest::newRow("no such topic") << 99 << QString();
        // Past the first rows shown while the rest is read: the first rows go too.
        QTest::newRow("a bad row late in a long topic")
            << 13 << u"INSERT INTO MafatihContent VALUES (999, 13, NULL, NULL, 90, 1);"_s;
    }
    void failedLoadLogsAndKeepsAWayBack()
    {
        QFETCH(int, topicId);
        QFETCH(QString, extraSql);
        if (!extraSql.isEmpty())
            FixtureDatabase::install(env->path(), fixtureSql() + extraSql);
        ConsoleLog::Capture log;
        QQuickItem *page = open(topicId);
        QVERIFY(page);
        QTRY_COMPARE(log.countStartingWith(u"Error loading topic: "_s), 1);
        QVERIFY(!controllerOf(page)->loaded());
        QVERIFY(!controllerOf(page)->hasRows());
        QVERIFY(shown(child(page, u"noContentText"_s)));
        QVERIFY(!shown(child(page, u"postHeader"_s)));
        QVERIFY(!shown(child(page, u"nextTopic"_s)));
        click(child(page, u"noContentBack"_s));
        QTRY_COMPARE(RootWindow::depth(window), 1);
        QTest::qWait(100);
        QVERIFY(HistoryManager::readList(HistoryManager::kHistoryKey).isEmpty());
    }

    void translationSwitchIsRemembered()
    {
        QQuickItem *page = open(20);
        QVERIFY(page);
        const QString full = controllerOf(page)->_generateFullText();
        QTRY_COMPARE(paragraphsOf(page).size(), 2);
        click(child(page, u"translationToggle"_s));
        QVERIFY(!controllerOf(page)->showTranslations());
        QTRY_COMPARE(paragraphsOf(page).size(), 1);
        QCOMPARE(controllerOf(page)->_generateFullText(), full);
        QCOMPARE(Preferences::value(MafatihContentController::kShowTranslationsKey).toBool(), false);

        QQuickItem *again = open(20);
        QVERIFY(again);
        QVERIFY(!controllerOf(again)->showTranslations());
        QTRY_COMPARE(paragraphsOf(again).size(), 1);
    }

    // One selection runs across rows: from the middle of a line down to
    // the middle of a translation three rows on, whichever way it is made.
    void selectionAcrossRowsCopiesExactly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("drag down") << u"drag down"_s;
        QTest::newRow("drag up") << u"drag up"_s;
        QTest::newRow("shift+click") << u"shift+click"_s;
    }
    void selectionAcrossRowsCopiesExactly()
    {
        QFETCH(QString, how);
        QQuickItem *page = open(13);
        QVERIFY(page && settled());
        // Each row is a line and its translation.
        QTRY_VERIFY(paragraphsOf(page).size() >= 8);
        const auto edit = [&](int row, const char *name) {
            return paragraph(page, 2 * row + (qstrcmp(name, "mafatihTranslation") == 0 ? 1 : 0));
        };
        // A point inside the text of an edit (window coordinates, whole
        // pixels) and the place in its text that point stands for.
        const auto pointIn = [](QQuickItem *e, int at, int *offset) {
            QRectF r;
            QMetaObject::invokeMethod(e, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, at));
            const QPoint p = e->mapToScene(QPointF(r.x(), r.y() + r.height() / 2)).toPoint();
            const QPointF local = e->mapFromScene(QPointF(p));
            QMetaObject::invokeMethod(e, "positionAt", Q_RETURN_ARG(int, *offset), Q_ARG(qreal, local.x()),
                Q_ARG(qreal, local.y()));
            return p;
        };
        // Taken once the rows hold still (the same points on two looks in a
        // row): rows still being measured, slowly in a sanitizer build, move
        // a point taken early a word away from the character meant.
        int from = 0, to = 0;
        QPoint a, c;
        const auto still = [&] {
            const QPoint pa = pointIn(edit(1, "mafatihLine"), 4, &from);
            const QPoint pc = pointIn(edit(3, "mafatihTranslation"), 5, &to);
            const bool same = pa == a && pc == c;
            a = pa;
            c = pc;
            return same;
        };
        QTRY_VERIFY(still());
        QVERIFY(from > 0 && to > 0);
        const auto text = [&](int row, const char *name) { return plainText(edit(row, name)); };
        const QString expected = text(1, "mafatihLine").mid(from) + u'\n' + text(1, "mafatihTranslation")
            + u'\n' + text(2, "mafatihLine") + u'\n' + text(2, "mafatihTranslation") + u'\n'
            + text(3, "mafatihLine") + u'\n' + text(3, "mafatihTranslation").left(to);

        if (how == u"shift+click"_s) {
            QTest::mouseClick(window, Qt::LeftButton, {}, a);
            QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, c);
        } else {
            const QPoint start = how == u"drag down"_s ? a : c;
            const QPoint end = how == u"drag down"_s ? c : a;
            QTest::mousePress(window, Qt::LeftButton, {}, start);
            for (int step = 1; step <= 8; ++step)
                QTest::mouseMove(window, start + (end - start) * step / 8);
            QTest::mouseRelease(window, Qt::LeftButton, {}, end);
        }
        // Each row draws its share: the middle row wholly, the ends in part.
        QTRY_COMPARE(edit(2, "mafatihLine")->property("selectedText").toString(), text(2, "mafatihLine"));
        QCOMPARE(edit(2, "mafatihTranslation")->property("selectedText").toString(),
            text(2, "mafatihTranslation"));
        QCOMPARE(
            edit(1, "mafatihLine")->property("selectedText").toString(), text(1, "mafatihLine").mid(from));
        QCOMPARE(edit(0, "mafatihLine")->property("selectedText").toString(), QString());

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // A selection is copied without the snack bar of the whole topic.
        QVERIFY(!window->findChild<QQuickItem *>(u"snackBar"_s)->isVisible());
    }

    // A quick click then Shift+click extends the selection from the first
    // point; the pair counts as a double click, which must not take a word.
    void quickShiftClickExtends()
    {
        QQuickItem *page = open(11);
        QVERIFY(page && settled());
        QTRY_COMPARE(paragraphsOf(page).size(), 4);
        QQuickItem *line = paragraphsOf(page).at(2); // "Line three"
        QRectF r;
        QMetaObject::invokeMethod(line, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, 1));
        const QPoint a = line->mapToScene(QPointF(r.x() + 1, r.y() + r.height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, a);
        // The second press of a double click, with Shift held.
        QTest::mouseDClick(window, Qt::LeftButton, Qt::ShiftModifier, a + QPoint(3, 0));
        QObject *selection = page->property("selection").value<QObject *>();
        // Anchored where the first click was, not at the start of a word.
        QCOMPARE(selection->property("anchorOffset").toInt(), 1);
        QVERIFY(line->property("selectedText").toString() != u"Line"_s);
    }

    // Ctrl+A and the right button's menu; translations that are empty,
    // absent or hidden add no line.
    void selectAllAndTheCopyMenu()
    {
        QQuickItem *page = open(11);
        QVERIFY(page && settled());
        QTRY_COMPARE(paragraphsOf(page).size(), 4);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            QGuiApplication::clipboard()->text(), u"بِسْمِ اللَّهِ\nLine two\nLine three\nTranslation three"_s);

        // Hidden translations: the paragraphs are new, and so is the selection.
        click(child(page, u"translationToggle"_s));
        QTRY_COMPARE(paragraphsOf(page).size(), 3);
        QVERIFY(!page->property("selection").value<QObject *>()->property("hasSelection").toBool());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QQuickItem *line = paragraphsOf(page).at(2);
        QTest::mouseClick(
            window, Qt::RightButton, {}, line->mapToScene(QPointF(line->width() / 2, 4)).toPoint());
        QObject *menu = page->findChild<QObject *>(u"textCopyMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(page->findChild<QObject *>(u"textCopyItem"_s), "triggered");
        QCOMPARE(QGuiApplication::clipboard()->text(), u"بِسْمِ اللَّهِ\nLine two\nLine three"_s);

        // "Select all" from the menu, then a click clears the selection:
        // Ctrl+C copies the whole topic again.
        QMetaObject::invokeMethod(page->findChild<QObject *>(u"textSelectAllItem"_s), "triggered");
        QVERIFY(page->property("selection").value<QObject *>()->property("hasSelection").toBool());
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("opened").toBool());
        QTest::mouseClick(
            window, Qt::LeftButton, {}, line->mapToScene(QPointF(line->width() / 2, 4)).toPoint());
        QVERIFY(!page->property("selection").value<QObject *>()->property("hasSelection").toBool());
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), controllerOf(page)->_generateFullText());
    }
};

QTEST_MAIN(TestMafatihContent)
#include "tst_mafatih_content.moc"
