#include "app_startup.h"
#include "category_fixture.h"
#include "data/search_index.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "root_window.h"
#include "services/download_folder.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <utility>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// One fixture for every screen: categories and posts (one with an
// attachment), the library, a book with text, the prayer book, a search
// index row.
// (A quoted address kept out of the raw text below, which moc misreads.)
const QString kLink = u"\"https://example.org/\""_s;

QString fixtureSql()
{
    return FixtureDatabase::languages() + CategoryFixture::sql() + uR"(
INSERT INTO Post VALUES (120, 'Three paragraphs', 3,
 'First paragraph here.
Second paragraph with a <a href=)"_s
        + kLink + uR"(>link</a>.
Third paragraph, the last.', '2024-01-01T00:00:00', NULL, 3, 0, 1, 1, 0);
INSERT INTO PostFile VALUES (1, 120, 1, 'Recitation', 'http://127.0.0.1:9/files/a.mp3'),
 (2, 120, 2, 'Scan', 'http://127.0.0.1:9/files/b.pdf');
INSERT INTO BookCategory VALUES (1, 'Tafsir', NULL, 1, NULL, 2), (2, 'History', NULL, 1, NULL, 1);
INSERT INTO Author VALUES
  (1, 'Ali', 'Ahmadi', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, 1, 1, NULL);
INSERT INTO Book VALUES
  (10, 1, 'Book A', 'About A', '2024-01-01', NULL, '2020', 1, 1, 2, NULL),
  (11, 1, 'Book B', 'About B', '2024-01-01', NULL, '2021', 1, 0, 1, '');
INSERT INTO CategoryBook VALUES (10, 1, 2), (11, 2, 1);
INSERT INTO BookContent VALUES (200, 'Long', 10, '2024-01-01', NULL, 1,
  'Intro
A first line with a note [1].
Closing', '["Intro","Closing"]', '["[1] The note"]', 'v1');
INSERT INTO BookFile VALUES (1, 'Scan', '2024-01-01', NULL, 1, 10, 'PDF', 'http://127.0.0.1:9/b.pdf', NULL);
INSERT INTO MafatihSection VALUES (1, 'Daily', 1), (2, 'Night', 1);
INSERT INTO MafatihTopic VALUES (21, 'Morning prayer', 1, 1, 1), (20, 'Heading', 1, 2, 2),
  (11, 'Night prayer', 2, 1, 1);
INSERT INTO MafatihContent VALUES (1, 21, 'light upon light', 'morning light', 1, 1),
  (2, 21, 'second line', 'its translation', 2, 1);
INSERT INTO NormalizedContent (Id, EntityId, EntityName, Content, CreatedOn, EditedOn, LanguageId)
  VALUES (1, 120, 'Post', 'first paragraph here.', '2024-03-05', NULL, 1),
  (2, 120, 'Post', 'first paragraph here.', '2024-03-05', NULL, 3);
)"_s;
}

// A feed of two items, served by the test's server at /feed.
const QByteArray kFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>News</title>
<item><title>First news</title><link>https://example.org/1</link><description>The first.</description>
<pubDate>Tue, 05 Mar 2024 08:00:00 GMT</pubDate></item>
<item><title>Second news</title><link>https://example.org/2</link><description>The second.</description>
<pubDate>Mon, 04 Mar 2024 08:00:00 GMT</pubDate></item></channel></rss>)";

// How each screen is reached: the file pushed on the home page, its
// properties (a script object; %1 is the test server's address), and a script run on it once it has loaded
// (`s` is the screen) to open a sheet or a menu; "popup:name" opens the
// screen's popup of that object name.
struct Screen
{
    const char *name;
    QString file;
    QString properties;
    QString then;
    // An item that must be shown (the state the row is about), if any.
    QString shows = {};
};
const QList<Screen> kScreens{
    {"home", {}, {}, {}},
    {"home drawer", {}, {}, u"s.openDrawer()"_s},
    {"category", u"CategoryDetailScreen.qml"_s,
        u"{category: {Id: 2, Name: 'ب', Description: '', ParentId: 1, UrlAddress: null}}"_s, {}},
    {"post", u"PostDetailScreen.qml"_s, u"{postId: 120, pageType: 'Post', initialScrollPosition: 0}"_s, {}},
    {"post attachments", u"PostDetailScreen.qml"_s,
        u"{postId: 120, pageType: 'Post', initialScrollPosition: 0}"_s, u"s._showAttachmentsModal()"_s},
    {"post copy menu", u"PostDetailScreen.qml"_s,
        u"{postId: 120, pageType: 'Post', initialScrollPosition: 0}"_s,
        u"s.styledText.selection.selectAll(); s.styledText.copyMenu(); popup:textCopyMenu"_s},
    {"search", u"SearchScreen.qml"_s, u"{}"_s, {}},
    {"search results", u"SearchScreen.qml"_s, u"{}"_s,
        u"s.searchField.text = 'paragraph'; s.controller.searchNow()"_s, u"searchResultCard"_s},
    {"library", u"LibraryScreen.qml"_s, u"{}"_s, {}},
    {"library categories", u"LibraryScreen.qml"_s, u"{}"_s, u"s.showCategories()"_s},
    {"book", u"BookDetailsPage.qml"_s, u"{bookId: 10, pageType: 'Book', initialScrollPosition: 0}"_s, {}},
    {"book subjects", u"BookDetailsPage.qml"_s, u"{bookId: 10, pageType: 'Book', initialScrollPosition: 0}"_s,
        u"s.openSubjectMenu()"_s},
    {"prayer book", u"MafatihPage.qml"_s, u"{}"_s, {}},
    {"prayer book search", u"MafatihPage.qml"_s, u"{}"_s, u"s._showSearch()"_s},
    {"prayer", u"MafatihContentPage.qml"_s, u"{topicId: 21, pageType: 'Mafatih', initialScrollPosition: 0}"_s,
        {}},
    {"history", u"HistoryBookmarkScreen.qml"_s, u"{}"_s, {}},
    {"settings", u"SettingsScreen.qml"_s, u"{}"_s, {}},
    {"feed", u"RssFeedScreen.qml"_s, u"{feedAddress: '', allowLocalFeed: false}"_s, {}},
    {"feed with items", u"RssFeedScreen.qml"_s, u"{feedAddress: '%1/feed', allowLocalFeed: true}"_s, {},
        u"rssItemCard"_s},
    {"audio viewer", u"AudioPlayerWidget.qml"_s, u"{}"_s, {}},
    {"video viewer", u"VideoPlayerWidget.qml"_s, u"{}"_s, {}},
    {"PDF viewer", u"PdfViewerWidget.qml"_s, u"{}"_s, {}},
    {"gallery", u"FullScreenGallery.qml"_s,
        u"{sources: [{file: '', title: 'A', subtitle: ''}], startIndex: 0}"_s, {}},
};

// A QML type's name without the engine's suffix ("FileCard_QMLTYPE_12").
QString typeName(const QObject *object)
{
    static const QRegularExpression suffix(u"_QMLTYPE_\\d+|_QML_\\d+"_s);
    QString name = QString::fromLatin1(object->metaObject()->className()).remove(suffix);
    if (name.startsWith(u"QQuick"))
        name = name.mid(6);
    return name;
}

// Where an item is, for the report: names (or types) from the window down.
QString pathOf(QQuickItem *item)
{
    QStringList parts;
    for (; item && item->parentItem(); item = item->parentItem())
        if (!item->objectName().isEmpty() || item->inherits("QQuickControl") || !parts.isEmpty())
            parts.prepend(item->objectName().isEmpty() ? typeName(item) : item->objectName());
    // Long anonymous chains say little: keep the named end of the path.
    while (parts.size() > 6)
        parts.removeFirst();
    return parts.join(u'/');
}

bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// The name a screen reader is given. Qt's controls take their text (a
// button's, a field's placeholder) as their name when an accessibility
// client is running, which an offscreen test does not have.
QString accessibleName(QQuickItem *item, QAccessibleInterface *iface)
{
    QString name = iface ? iface->text(QAccessible::Name).trimmed() : QString();
    if (name.isEmpty() && item->inherits("QQuickAbstractButton"))
        name = item->property("text").toString().trimmed();
    if (name.isEmpty() && item->inherits("QQuickTextField"))
        name = item->property("placeholderText").toString().trimmed();
    return name;
}

bool isInteractive(QQuickItem *item, QAccessibleInterface *iface)
{
    if (item->activeFocusOnTab())
        return true;
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField")
        || item->inherits("QQuickSlider") || item->inherits("QQuickComboBox")
        || item->inherits("QQuickSpinBox"))
        return true;
    return iface && isControlRole(iface->role());
}

// Shown and usable: visible, enabled, some of it inside the window.
bool isLive(QQuickItem *item, QQuickWindow *window)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() < 1 || item->height() < 1
        || item->opacity() <= 0.01)
        return false;
    const QRectF box = item->mapRectToScene(item->boundingRect());
    return box.intersects(QRectF(QPointF(0, 0), window->size()));
}

void collect(QQuickItem *item, QQuickWindow *window, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        // A screen itself is no control: it holds the focus for its keys.
        const bool screen = item->objectName() == u"stack";
        if (!screen && isLive(child, window))
            out.append(child);
        collect(child, window, out);
    }
}

// The top-most item that draws at a point of the scene, under `root`.
QQuickItem *drawnAt(QQuickItem *root, QPointF scenePoint)
{
    QList<QQuickItem *> children = root->childItems();
    std::stable_sort(
        children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *child = *it;
        if (!child->isVisible() || child->opacity() <= 0.01)
            continue;
        if (QQuickItem *found = drawnAt(child, scenePoint))
            return found;
        if ((child->flags() & QQuickItem::ItemHasContents)
            && child->contains(child->mapFromScene(scenePoint)))
            return child;
    }
    return nullptr;
}

// Whether something else (a sheet of the screen's own) lies over the
// item's centre.
bool isCovered(QQuickItem *item, QQuickItem *root)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem *top = drawnAt(root, centre);
    for (QQuickItem *up = top; up; up = up->parentItem())
        if (up == item)
            return false;
    return top != nullptr;
}

// How many pixels differ inside `box` (grown by a few pixels for rings
// drawn around the item).
int changedPixels(const QImage &a, const QImage &b, QRect box)
{
    box = box.adjusted(-4, -4, 4, 4).intersected(a.rect()).intersected(b.rect());
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++changed;
    return changed;
}

} // namespace

// Every screen of the program over a small fixture: an item the user can
// operate has an accessible name, and one the keyboard reaches shows that
// it has the focus. Offenders are listed with their screen and path.
class TestAccessibilityWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QVariant evaluate(const QString &js, QObject *scope = nullptr)
    {
        QQmlExpression expression(qmlContext(window), scope ? scope : window, js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << js << expression.error();
        return value;
    }
    QQuickItem *top() { return RootWindow::currentScreen(window); }

    // The window once it holds still: two grabs in a row alike, so that
    // ripples, colour changes and focus moves made a turn of the event
    // loop later (a sheet taking the keyboard back) are over whatever the
    // machine's speed; after 3 s the last grab stands. The window draws its
    // own frame first: a grab made before that can leave the software
    // renderer's picture without the change (a focus ring never drawn).
    QImage stillGrab()
    {
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        drawn.wait(3000);
        QImage last = window->grabWindow();
        for (QDeadlineTimer deadline(3000); !deadline.hasExpired();) {
            QTest::qWait(40);
            QImage now = window->grabWindow();
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }

    // Loaded: no controller still loading or searching.
    static bool settled(QQuickItem *page)
    {
        return QTest::qWaitFor(
            [page] {
                const QObject *c = page->property("controller").value<QObject *>();
                return !c || (!c->property("loading").toBool() && !c->property("searching").toBool());
            },
            5000);
    }
    QQuickItem *open(const Screen &screen)
    {
        QQuickItem *page = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        const QString properties = screen.properties.contains(u"%1")
            ? screen.properties.arg(server->url(u""_s).toString())
            : screen.properties;
        if (!screen.file.isEmpty())
            page = evaluate(u"app.stack.push('qrc:/qt/qml/Velorin/%1', %2, StackView.Immediate)"_s.arg(
                                screen.file, properties))
                       .value<QQuickItem *>();
        if (!page)
            return nullptr;
        if (!settled(page)) {
            qWarning() << "still loading after 5 s";
            return nullptr;
        }
        QTest::qWait(300);
        if (!screen.then.isEmpty()) {
            QString script = screen.then;
            QString popupName;
            if (const qsizetype at = script.indexOf(u"popup:"); at >= 0) {
                popupName = script.mid(at + 6);
                script.truncate(at);
            }
            QQmlExpression expression(qmlContext(page), page, u"(function(s) { "_s + script + u" })"_s);
            QJSValue function = expression.evaluate().value<QJSValue>();
            if (expression.hasError())
                qWarning() << expression.error();
            QJSValue result = function.call({engine->toScriptValue(static_cast<QObject *>(page))});
            if (result.isError())
                qWarning() << result.toString();
            // A popup may be made by the script (a menu made when first wanted).
            if (!popupName.isEmpty()) {
                QObject *popup = page->findChild<QObject *>(popupName);
                if (!popup)
                    qWarning() << "no popup" << popupName;
                else
                    QTimer::singleShot(0, popup, [popup] { QMetaObject::invokeMethod(popup, "open"); });
            }
            QTest::qWait(500); // opening transitions
            if (!settled(page)) {
                qWarning() << "still loading after 5 s";
                return nullptr;
            }
        }
        return page;
    }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        // Controls hand their text to the accessibility layer only once
        // something listens.
        QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
        QAccessible::setActive(true);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        server->routeText(u"/feed"_s, kFeed, "application/rss+xml");
        SearchIndex::setDirectory(env->filePath(u"search"_s));
        DownloadFolder::setPathOverride(env->filePath(u"Documents/Velorin"_s));
        FixtureDatabase::install(env->path(), fixtureSql());
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        DownloadFolder::setPathOverride({});
        SearchIndex::instance().resetForTesting();
        SearchIndex::setDirectory(QString());
        FixtureDatabase::uninstall();
        server.reset();
        env.reset();
        LocaleProvider::instance()->setLocale(u"fa"_s);
    }

    void everyControlIsNamedAndMarked_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("locale");
        for (int i = 0; i < kScreens.size(); ++i)
            for (const QString &locale : {u"fa"_s, u"en"_s})
                QTest::addRow("%s, %s", kScreens[i].name, qPrintable(locale)) << i << locale;
    }
    void everyControlIsNamedAndMarked()
    {
        QFETCH(int, screen);
        QFETCH(QString, locale);
        LocaleProvider::instance()->setLocale(locale);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
        QQuickItem *page = open(kScreens[screen]);
        QVERIFY2(page, "the screen did not open");
        QVERIFY2(
            kScreens[screen].file.isEmpty() || page->objectName() != u"homePage", "the screen did not open");

        // With a sheet, menu or drawer open, what it covers is out of reach:
        // the walk covers the popups.
        QList<QQuickItem *> live;
        QQuickItem *overlay = nullptr;
        for (QQuickItem *child : window->contentItem()->childItems())
            if (child->inherits("QQuickOverlay"))
                overlay = child;
        const bool popupOpen = overlay && !overlay->childItems().isEmpty()
            && std::any_of(overlay->childItems().cbegin(), overlay->childItems().cend(),
                [](QQuickItem *child) { return child->isVisible() && child->inherits("QQuickPopupItem"); });
        collect(popupOpen ? overlay : window->contentItem(), window, live);
        QStringList unnamed, unmarked;
        QSet<QString> seen;
        QList<QQuickItem *> focusable;
        for (QQuickItem *item : live) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            if (!isInteractive(item, iface))
                continue;
            const QString path = pathOf(item);
            if (item->activeFocusOnTab())
                focusable.append(item);
            if (!accessibleName(item, iface).isEmpty())
                continue;
            if (!seen.contains(path)) {
                seen.insert(path);
                unnamed << path;
            }
        }
        QVERIFY2(!live.isEmpty(), "nothing shown");
        if (!kScreens[screen].shows.isEmpty())
            QVERIFY2(std::any_of(live.cbegin(), live.cend(),
                         [&](QQuickItem *item) { return item->objectName() == kScreens[screen].shows; }),
                qPrintable(kScreens[screen].shows + u" not shown"_s));

        // The mark: the item looks different with the keyboard's focus.
        seen.clear();
        QQuickItem *neutral = window->contentItem();
        for (QQuickItem *item : std::as_const(focusable)) {
            const QString path = pathOf(item);
            if (seen.contains(path) || !item->isVisible()
                || isCovered(item, popupOpen ? overlay : window->contentItem()))
                continue;
            seen.insert(path);
            // Out of its scope's focus too, or the window hands it back.
            item->setFocus(false);
            neutral->forceActiveFocus(Qt::OtherFocusReason);
            const QImage before = stillGrab();
            const bool focusedBefore = item->hasActiveFocus();
            item->forceActiveFocus(Qt::TabFocusReason);
            const QImage after = stillGrab();
            const bool focusedAfter = item->hasActiveFocus();
            const QRect box = item->mapRectToScene(item->boundingRect()).toAlignedRect();
            const qreal ratio = after.devicePixelRatio();
            const QRect pixels(QPoint(int(box.x() * ratio), int(box.y() * ratio)), box.size() * ratio);
            if (changedPixels(before, after, pixels) < 12) {
                // Where the focus was, to tell a missing mark from a focus
                // that another item took.
                unmarked << path + (focusedBefore ? u" (focused before)"_s : QString())
                        + (focusedAfter ? QString() : u" (lost the focus)"_s);
                if (qEnvironmentVariableIsSet("DUMPWALK")) {
                    before.save(u"/tmp/walk-%1-before.png"_s.arg(unmarked.size()));
                    after.save(u"/tmp/walk-%1-after.png"_s.arg(unmarked.size()));
                }
            }
        }
        neutral->forceActiveFocus(Qt::OtherFocusReason);

        // Every offender on its own line (a failure message is cut short).
        for (const QString &path : std::as_const(unnamed))
            qWarning().noquote() << "no accessible name:" << path;
        for (const QString &path : std::as_const(unmarked))
            qWarning().noquote() << "no visible focus mark:" << path;
        QVERIFY2(unnamed.isEmpty() && unmarked.isEmpty(),
            qPrintable(
                u"%1 item(s) without a name, %2 without a focus mark (listed above)"_s.arg(unnamed.size())
                    .arg(unmarked.size())));
    }

    // A picture in the gallery is described by its caption.
    void pictureTakesItsCaption()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
        QQuickItem *gallery = open({"gallery", u"FullScreenGallery.qml"_s,
            u"{sources: [{url: 'http://127.0.0.1:9/dome.png', file: '', title: 'Dome at dawn', subtitle: ''}], startIndex: 0}"_s,
            {}});
        QVERIFY(gallery);
        QQuickItem *image = nullptr;
        const auto find = [](auto &&self, QQuickItem *root) -> QQuickItem * {
            for (QQuickItem *child : root->childItems()) {
                if (child->objectName() == u"galleryImage")
                    return child;
                if (QQuickItem *found = self(self, child))
                    return found;
            }
            return nullptr;
        };
        QTRY_VERIFY((image = find(find, gallery)));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(image);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Graphic);
        QCOMPARE(iface->text(QAccessible::Description), u"Dome at dawn"_s);
    }
};

QTEST_MAIN(TestAccessibilityWalk)
#include "tst_accessibility_walk.moc"
