/*
 * Tests the category page's controller at two levels. Its static path and row builders get
 * hand-made lists from data tables, while whole controllers run against a fixture database. For
 * the latter, open() reads the stored categories, gives the controller its record and the full
 * list, and completes it; the tests then wait for the asynchronous loads before they compare.
 * init() and cleanup() run around every test function and data row, so no case sees the database
 * of another.
 */
#include "category_detail_controller.h"
#include "category_fixture.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "test_env.h"

#include <QtTest>

// The data tables carry their columns as QVariant, which needs the type known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(PostCategory)
Q_DECLARE_METATYPE(Post)

namespace {

// An empty name becomes "c" and the id, so cat(3, 2) is c3 under category 2. Passing {} as the
// parent makes a root.
PostCategory cat(
    qint64 id, std::optional<qint64> parent, const QString &name = {}, std::optional<QString> url = {})
{
    PostCategory c;
    c.Id = id;
    c.Name = name.isEmpty() ? QStringLiteral("c%1").arg(id) : name;
    c.ParentId = parent;
    c.UrlAddress = url;
    return c;
}

// Keeps the order of the list, so comparing the result checks which categories are there and their
// sequence, but none of their other fields.
QList<qint64> ids(const QList<PostCategory> &list)
{
    QList<qint64> out;
    for (const PostCategory &c : list)
        out << c.Id;
    return out;
}

using Kind = CategoryRowsModel::Kind;

// The kinds become int to match the QList<int> columns and the expected lists, into which the enum
// values convert by themselves.
QList<int> kinds(const QList<CategoryRowsModel::RowData> &rows)
{
    QList<int> out;
    for (const auto &r : rows)
        out << int(r.kind);
    return out;
}

Post post(qint64 id, const QString &title)
{
    Post p;
    p.Id = id;
    p.Title = title;
    p.Body = QStringLiteral(" ");
    return p;
}

} // namespace

// A category page: the breadcrumb path, what its list shows, its lists
// and its picture with the topmost ancestor's as fallback.
class TestCategoryDetail : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // Waits for the category list but not for the page's own loads, so callers must still wait for
    // postsLoading() to turn false. The id has to exist in the fixture, because the iterator found
    // is dereferenced.
    std::unique_ptr<CategoryDetailController> open(qint64 id)
    {
        auto all = DatabaseHelper::instance().getAllCategories(QStringLiteral("fa"));
        all.waitForFinished();
        const QList<PostCategory> list = all.result();
        const auto found
            = std::find_if(list.cbegin(), list.cend(), [id](const PostCategory &c) { return c.Id == id; });
        Q_ASSERT(found != list.cend());
        auto page = std::make_unique<CategoryDetailController>();
        // Both inputs are set before componentComplete(), as QML does it: a declared item gets its
        // initial properties first and the completion call afterwards.
        page->setCategory(CategoryView::toVariant(*found));
        page->setAllCategories(CategoryList::of(list).toVariant());
        page->componentComplete();
        return page;
    }

private slots:
    void init()
    {
        // The environment comes first because the database is installed under its path.
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql());
    }
    void cleanup()
    {
        // The database goes before the environment whose directory it was installed in.
        FixtureDatabase::uninstall();
        env.reset();
    }

    void breadcrumb_data()
    {
        QTest::addColumn<PostCategory>("category");
        QTest::addColumn<QList<PostCategory>>("all");
        QTest::addColumn<QList<qint64>>("expected");
        // 1 is the root, 2 and 4 are its children, and 3 lies under 2.
        const QList<PostCategory> tree{cat(1, {}), cat(2, 1), cat(3, 2), cat(4, 1)};
        QTest::newRow("root alone") << cat(1, {}) << tree << QList<qint64>{1};
        QTest::newRow("A > B > C") << cat(3, 2) << tree << QList<qint64>{1, 2, 3};
        QTest::newRow("A > D") << cat(4, 1) << tree << QList<qint64>{1, 4};
        // An ancestor missing from the list ends the path there.
        QTest::newRow("missing ancestor")
            << cat(3, 2) << QList<PostCategory>{cat(2, 1), cat(3, 2)} << QList<qint64>{2, 3};
        // A cycle stops at a category already on the path.
        QTest::newRow("cycle of two")
            << cat(5, 6) << QList<PostCategory>{cat(5, 6), cat(6, 5)} << QList<qint64>{6, 5};
        // The parent of 7 is 7 itself, which is on the path from the start, so it appears once.
        QTest::newRow("own parent") << cat(7, 7) << QList<PostCategory>{cat(7, 7)} << QList<qint64>{7};
        // From 8 the walk reaches 9 and then 10. The parent of 10 is 9 again, already on the path,
        // so it ends there, and root-first order gives 10, 9, 8.
        QTest::newRow("cycle above") << cat(8, 9) << QList<PostCategory>{cat(8, 9), cat(9, 10), cat(10, 9)}
                                     << QList<qint64>{10, 9, 8};
        // The first category with the parent's id is taken.
        QTest::newRow("first of equal ids")
            << cat(3, 2) << QList<PostCategory>{cat(2, 1, QStringLiteral("first")), cat(2, {}), cat(1, {})}
            << QList<qint64>{1, 2, 3};
    }
    void breadcrumb()
    {
        QFETCH(PostCategory, category);
        QFETCH(QList<PostCategory>, all);
        // Ids are enough to tell which of two equal categories was taken: in the last row the
        // first 2 has parent 1 and gives 1, 2, 3, whereas the second is a root and would give 2,
        // 3.
        QTEST(ids(CategoryDetailController::_buildBreadcrumbPath(category, all)), "expected");
    }

    // The rows fix the whole sequence of kinds. A heading appears only with items below it, Empty
    // only when there is nothing to show and nothing on its way, and EndSpace closes the list in
    // each case.
    void rows_data()
    {
        QTest::addColumn<QList<PostCategory>>("subcategories");
        QTest::addColumn<QList<Post>>("posts");
        QTest::addColumn<bool>("postsLoading");
        QTest::addColumn<QList<int>>("expected");
        const QList<PostCategory> subs{cat(2, 1), cat(4, 1)};
        const QList<Post> posts{post(100, QStringLiteral("p"))};
        QTest::newRow("subcategories, no posts")
            << subs << QList<Post>{} << false
            << QList<int>{Kind::SubcategoriesHeading, Kind::Subcategory, Kind::Subcategory, Kind::EndSpace};
        QTest::newRow("neither") << QList<PostCategory>{} << QList<Post>{} << false
                                 << QList<int>{Kind::Empty, Kind::EndSpace};
        QTest::newRow("both") << subs << posts << false
                              << QList<int>{Kind::SubcategoriesHeading, Kind::Subcategory, Kind::Subcategory,
                                     Kind::ContentsHeading, Kind::PostItem, Kind::EndSpace};
        QTest::newRow("posts only") << QList<PostCategory>{} << posts << false
                                    << QList<int>{Kind::ContentsHeading, Kind::PostItem, Kind::EndSpace};
        // The inputs equal those of "neither" except for the flag: while posts are still loading,
        // the page must not claim to be empty.
        QTest::newRow("posts loading") << QList<PostCategory>{} << QList<Post>{} << true
                                       << QList<int>{Kind::PostsLoading, Kind::EndSpace};
    }
    void rows()
    {
        QFETCH(QList<PostCategory>, subcategories);
        QFETCH(QList<Post>, posts);
        QFETCH(bool, postsLoading);
        QTEST(kinds(CategoryRowsModel::build(subcategories, posts, postsLoading)), "expected");
    }

    void loadsListsPathAndFallbackPicture()
    {
        auto page = open(3); // ج under ب under الف
        // The path is complete at once; the lists come later.
        QCOMPARE(ids(page->breadcrumbPath()), (QList<qint64>{1, 2, 3}));
        // Read straight after open(), before the event loop that QTRY_VERIFY runs can deliver the
        // posts.
        QVERIFY(page->postsLoading());
        QTRY_VERIFY(!page->postsLoading());
        QVERIFY(!page->pageLoading());
        QVERIFY(page->subcategories().isEmpty());
        // Published, live posts in display order.
        QCOMPARE(page->posts().size(), 2);
        // 101 stands before 100, so the order cannot come from ascending ids.
        QCOMPARE(page->posts()[0].Id, 101);
        QCOMPARE(page->posts()[1].Id, 100);
        QCOMPARE(kinds(page->rows()->rows()),
            (QList<int>{Kind::ContentsHeading, Kind::PostItem, Kind::PostItem, Kind::EndSpace}));
        // No picture of its own: the root's, an asset (no download).
        QTRY_COMPARE(page->imagePath(), QStringLiteral("assets/images/cat-quran.png"));
        QVERIFY(page->isAsset());
        // An asset path becomes a resource URL by putting "qrc:/" in front of it.
        QCOMPARE(page->imageSource(), QStringLiteral("qrc:/assets/images/cat-quran.png"));
    }

    void emptyCategory()
    {
        auto page = open(4);
        QTRY_VERIFY(!page->postsLoading());
        QCOMPARE(kinds(page->rows()->rows()), (QList<int>{Kind::Empty, Kind::EndSpace}));
        // The root and the category itself make two entries.
        QCOMPARE(page->breadcrumb().size(), 2);
    }

    void subcategoriesWithoutPosts()
    {
        auto page = open(1);
        QTRY_VERIFY(!page->postsLoading());
        QCOMPARE(ids(page->subcategories()), (QList<qint64>{2, 4}));
        QCOMPARE(kinds(page->rows()->rows()),
            (QList<int>{Kind::SubcategoriesHeading, Kind::Subcategory, Kind::Subcategory, Kind::EndSpace}));
        // The index counts from zero, so 1 is the second subcategory, the one with id 4.
        QCOMPARE(page->subcategoryAt(1).value(QStringLiteral("Name")).toString(), QStringLiteral("خالی"));
        // A root category shows its own picture; it has a one-entry path.
        QTRY_COMPARE(page->imagePath(), QStringLiteral("assets/images/cat-quran.png"));
        QCOMPARE(page->breadcrumb().size(), 1);
    }

    void noPictureAnywhereKeepsTheIcon()
    {
        auto page = open(6); // ه under د, neither has a picture
        QTRY_VERIFY(!page->pageLoading());
        QTRY_VERIFY(!page->postsLoading());
        // A picture that never comes cannot be waited for as a condition. The fixed 100 ms gives a
        // wrong one time to turn up before the empty values are checked.
        QTest::qWait(100);
        QCOMPARE(page->imagePath(), QString());
        QCOMPARE(page->imageSource(), QString());
        QCOMPARE(ids(page->breadcrumbPath()), (QList<qint64>{5, 6}));
    }

    void breadcrumbEntriesForTheBar()
    {
        auto page = open(3);
        const QVariantList bar = page->breadcrumb();
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0].toMap().value(QStringLiteral("Name")).toString(), QStringLiteral("الف"));
        QCOMPARE(bar[2].toMap().value(QStringLiteral("Name")).toString(), QStringLiteral("ج"));
        QCOMPARE(page->breadcrumbAt(0).value(QStringLiteral("Id")).toLongLong(), 1);
        // With three entries the last index is 2, so 3 is just past the end and must give an empty
        // map.
        QVERIFY(page->breadcrumbAt(3).isEmpty());
    }
};

QTEST_MAIN(TestCategoryDetail)
#include "tst_category_detail.moc"
