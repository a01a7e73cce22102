#include "config/preferences.h"
#include "services/history_manager.h"
#include "test_env.h"
#include "widgets/bookmark_button_controller.h"

#include <QSignalSpy>
#include <QtTest>

// The bookmark toggle: starts clear, learns the stored answer, flips on
// each completed change without reading the store again.
class TestBookmarkButton : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    static QVariantMap bookState(const QString &id, double scroll)
    {
        return {{QStringLiteral("pageType"), QStringLiteral("Book")}, {QStringLiteral("pageId"), id},
            {QStringLiteral("scrollPosition"), scroll},
            {QStringLiteral("title"), QStringLiteral("Page Title x")},
            {QStringLiteral("subtitle"), QVariant()}};
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void startsClearThenLearnsAndToggles()
    {
        HistoryManager::addBookmark(
            BookmarkButtonController::pageStateFromMap(bookState(QStringLiteral("9"), 5)));
        BookmarkButtonController c;
        c.setProperty("pageType", QStringLiteral("Book"));
        c.setProperty("pageId", QStringLiteral("9"));
        c.setProperty("pageState", bookState(QStringLiteral("9"), 42.5));
        c.componentComplete();
        QCOMPARE(c.bookmarked(), false); // the answer comes later
        QTRY_COMPARE(c.bookmarked(), true);

        c.toggle(); // removes
        QTRY_COMPARE(c.bookmarked(), false);
        QVERIFY(HistoryManager::readList(HistoryManager::kBookmarksKey).isEmpty());

        c.toggle(); // adds the page state it was given
        QTRY_COMPARE(c.bookmarked(), true);
        const QList<PageState> b = HistoryManager::readList(HistoryManager::kBookmarksKey);
        QCOMPARE(b.size(), 1);
        QCOMPARE(b.first().scrollPosition, 42.5);
        QCOMPARE(b.first().subtitle, std::nullopt);
    }

    // The preferences cannot be written: the button stays as it was and
    // reports the failure (the screen shows it in the snack bar).
    void unsavedBookmarkIsReported()
    {
        const QString blocker = env->filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Preferences::useFile(blocker + QStringLiteral("/prefs.ini"));
        BookmarkButtonController c;
        c.setProperty("pageType", QStringLiteral("Book"));
        c.setProperty("pageId", QStringLiteral("9"));
        c.setProperty("pageState", bookState(QStringLiteral("9"), 1));
        QSignalSpy failed(&c, &BookmarkButtonController::failed);
        c.toggle();
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY2(
            failed.first().first().toString().startsWith(QStringLiteral("Error saving page_bookmarks: ")),
            qPrintable(failed.first().first().toString()));
        QCOMPARE(c.bookmarked(), false);
    }
};

QTEST_MAIN(TestBookmarkButton)
#include "tst_bookmark_button.moc"
