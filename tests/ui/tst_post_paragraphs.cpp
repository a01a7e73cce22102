#include "app_startup.h"
#include "app_theme.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "held_workers.h"
#include "pages/post_detail_controller.h"
#include "pages/post_paragraphs.h"
#include "providers/theme_provider.h"
#include "test_env.h"
#include "widgets/styled_text_model.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

using Matches = QList<std::pair<int, int>>;
using Entities = std::optional<QList<TextEntity>>;
Q_DECLARE_METATYPE(Entities)

namespace {

TextEntity entity(
    const QString &type, qint64 offset, qint64 length, std::optional<QString> url = std::nullopt)
{
    TextEntity e;
    e.Type = type;
    e.Offset = offset;
    e.Length = length;
    e.Url = std::move(url);
    return e;
}

StyleTheme theme()
{
    StyleTheme t;
    t.primary = QColor(0x1565c0);
    t.onPrimary = Qt::white;
    t.secondaryContainer = QColor(0xffe082);
    t.onSecondaryContainer = QColor(0x3e2723);
    t.surface = Qt::white;
    t.onSurface = QColor(0x212121);
    t.onSurfaceVariant = QColor(0x555555);
    t.bodyMediumSize = 14;
    return t;
}

QString roles(const StyledTextModel &m, int row)
{
    const QModelIndex i = m.index(row);
    return QStringList{m.data(i, StyledTextModel::KindRole).toString(),
        m.data(i, StyledTextModel::UrlRole).toString(), m.data(i, StyledTextModel::HasUrlRole).toString(),
        m.data(i, StyledTextModel::RightToLeftRole).toString(),
        m.data(i, StyledTextModel::BlockHeightRole).toString()}
        .join(u'|');
}

// A long body (over the length whose folded words are made on a worker).
QString longBody()
{
    QString body;
    for (int i = 0; body.size() < 100 * 1024; ++i)
        body += u"Line %1 holds some words; the river runs here.\n"_s.arg(i);
    return body + u"a rare phrase at the end"_s;
}

} // namespace

class TestPostParagraphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppStartup::prepare(); }

    // The rows the view asks for one at a time add up to the rendering of
    // the whole body at once: the same rows (pictures and chips included),
    // per row the same text, runs, formats and taps, and the same anchors.
    void rowsMatchTheWholeRendering_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<Entities>("entities");
        QTest::addColumn<Matches>("matches");
        QTest::addColumn<int>("current");
        const QString lines = u"One two\nthree four five\n\nsix seven\n"_s;
        QTest::newRow("lines, no annotations") << lines << Entities() << Matches() << -1;
        QTest::newRow("an empty body") << QString() << Entities(QList<TextEntity>{}) << Matches() << -1;
        // Listed out of order, overlapping, one over a line feed: the
        // list's order decides the colour without a search, the offsets'
        // with one.
        const QList<TextEntity> styled{entity(u"link"_s, 4, 12, u"https://example.org/feed"_s),
            entity(u"blockquote"_s, 0, 20), entity(u"bold"_s, 2, 3), entity(u"code"_s, 25, 500),
            entity(u"italic"_s, -1, 4)};
        QTest::newRow("annotations over line feeds, listed out of order")
            << lines << Entities(styled) << Matches() << -1;
        QTest::newRow("the same with matches") << lines << Entities(styled) << Matches{{4, 7}, {14, 19}} << 1;
        QTest::newRow("a match across a line feed, current")
            << lines << Entities(styled) << Matches{{0, 3}, {4, 13}} << 1;
        QTest::newRow("matches at a row's start and end")
            << lines << Entities() << Matches{{8, 13}, {19, 23}, {25, 28}} << 0;
        // "Intro\n[image]\nAfter": the picture takes its line, and the line
        // break after its text adds an empty row, as the whole rendering has it.
        QTest::newRow("a picture between paragraphs")
            << u"Intro line\n[image]\nAfter it\n"_s
            << Entities(QList<TextEntity>{
                   entity(u"image"_s, 11, 7, u"https://example.org/a.png"_s), entity(u"bold"_s, 0, 25)})
            << Matches{{6, 10}, {19, 24}} << 0;
        QTest::newRow("pictures and a chip inside right-to-left lines")
            << u"سلام [i] دنیا\nمتن [j]\n[k] بعد"_s
            << Entities(QList<TextEntity>{entity(u"image"_s, 5, 3, u"https://example.org/b.png"_s),
                   entity(u"inlineframe"_s, 18, 3), entity(u"image"_s, 18, 3),
                   entity(u"inlineframe"_s, 22, 3, u"https://example.org/v"_s)})
            << Matches{{0, 4}} << 0;
        // The picture's run is left out up to the next cut (the bold's
        // start); the rest of its text is shown in its style.
        QTest::newRow("a picture over more text than its run")
            << u"abc[image]def\nnext"_s
            << Entities(QList<TextEntity>{entity(u"image"_s, 3, 7, u"x"_s), entity(u"bold"_s, 5, 2)})
            << Matches() << -1;
        QTest::newRow("a chip at the very start, no text before it")
            << u"[v]\n\nText after"_s << Entities(QList<TextEntity>{entity(u"inlineframe"_s, 0, 3, u"u"_s)})
            << Matches{{5, 9}} << 0;
    }
    void rowsMatchTheWholeRendering()
    {
        QFETCH(QString, body);
        QFETCH(Entities, entities);
        QFETCH(Matches, matches);
        QFETCH(int, current);
        auto paragraphs
            = std::make_shared<PostParagraphs>(PostText::make(body, entities), theme(), matches, current);
        StyledTextModel rows, whole;
        rows.showParagraphs(paragraphs);
        whole.render(paragraphs->wholePieces());
        QCOMPARE(rows.rowCount(), std::max(1, whole.rowCount()));
        QTextDocument a, b;
        for (int row = 0; row < whole.rowCount(); ++row) {
            QCOMPARE(roles(rows, row), roles(whole, row));
            QCOMPARE(rows.rowText(row), whole.rowText(row));
            rows.writeDocument(row, &a);
            whole.writeDocument(row, &b);
            QCOMPARE(a.toHtml(), b.toHtml());
        }
        for (int i = 0; i < matches.size(); ++i) {
            const QString key = u"match-"_s + QString::number(i);
            QVERIFY(whole.anchorRow(key) >= 0);
            QCOMPARE(rows.anchorRow(key), whole.anchorRow(key));
            QCOMPARE(rows.anchorOffset(key), whole.anchorOffset(key));
        }
    }

    // The first lines shown while a long post is read are its first rows:
    // the whole post adds rows after them and the view keeps those it has;
    // anything else replaces them.
    void openingIsExtendedByTheWholePost_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<Entities>("entities");
        QTest::addColumn<int>("opening");
        QTest::addColumn<bool>("extends");
        const QString body = u"first line\n[image]\nthird line\nfourth"_s;
        const Entities picture(
            QList<TextEntity>{entity(u"image"_s, 11, 7, u"p"_s), entity(u"bold"_s, 0, 40)});
        QTest::newRow("lines") << body << Entities() << 29 << true;
        QTest::newRow("a picture well inside") << body << picture << 29 << true;
        // Its line break after the picture lies beyond: the rows so far stay.
        QTest::newRow("a picture at the start's end") << body << picture << 18 << true;
        QTest::newRow("not at a line's end") << body << Entities() << 5 << false;
    }
    void openingIsExtendedByTheWholePost()
    {
        QFETCH(QString, body);
        QFETCH(Entities, entities);
        QFETCH(int, opening);
        QFETCH(bool, extends);
        auto start = std::make_shared<PostParagraphs>(PostText::make(body.left(opening), entities), theme());
        auto whole = std::make_shared<PostParagraphs>(PostText::make(body, entities), theme());
        QCOMPARE(whole->extends(*start), extends);
        StyledTextModel model;
        model.showParagraphs(start);
        // A view lays out the first rows (without one, nothing shown is lost
        // by a reset, and the model resets).
        QVERIFY(model.rowCount() > 0);
        model.data(model.index(0), Qt::DisplayRole);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.showParagraphs(whole);
        QCOMPARE(reset.size(), extends ? 0 : 1);
        QCOMPARE(inserted.size(), extends ? 1 : 0);
        QCOMPARE(model.rowCount(), whole->count());
    }

    // A theme switch while a long post's first lines are shown (the rest
    // still on its way) gives them the new look at once; the whole post
    // keeps it.
    void themeSwitchWhileTheOpeningIsShown()
    {
        TestEnv env;
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Light);
        FixtureDatabase::install(env.path(),
            FixtureDatabase::languages()
                + u"INSERT INTO Post VALUES (1, 'Long', 10, '%1', '2024-03-05', "
                  "NULL, 1, 0, 1, 1, 0);"_s.arg(longBody()));
        {
            PostDetailController c;
            c.setProperty("postId", 1);
            c.componentComplete();
            // The neighbours are read once the worker is let go: the whole
            // post waits for them.
            HeldWorkers worker = HeldWorkers::databaseWorker();
            QTRY_VERIFY(!c.loading());
            QVERIFY(!c.post());
            const QColor light = AppTheme::instance()->current().colorScheme.onSurface;
            QCOMPARE(c.postParagraphs()->pieces(0).first().style.color, std::optional<QColor>(light));
            ThemeProvider::instance()->toggleTheme(ThemeProvider::Dark);
            QTRY_VERIFY(!AppTheme::instance()->isAnimating());
            const QColor dark = AppTheme::instance()->current().colorScheme.onSurface;
            QVERIFY(dark != light);
            QTRY_COMPARE(c.postParagraphs()->pieces(0).first().style.color, std::optional<QColor>(dark));
            QVERIFY(!c.post());
            worker.release();
            QTRY_VERIFY(c.post());
            QCOMPARE(c.postParagraphs()->pieces(0).first().style.color, std::optional<QColor>(dark));
        }
        ThemeProvider::instance()->toggleTheme(ThemeProvider::Light);
        FixtureDatabase::uninstall();
    }

    // A new search reports the rows of the old and the new matches alone;
    // moving the current match, its two rows; a theme, every row.
    void restyleReportsTheRowsOfTheMatches()
    {
        QString body;
        for (int i = 0; i < 40; ++i)
            body += u"row %1 text\n"_s.arg(i, 2, 10, QChar(u'0'));
        auto text = PostText::make(body, std::nullopt);
        const int rowLength = 12; // "row NN text\n"
        const Matches first{{3 * rowLength, 3 * rowLength + 3}, {10 * rowLength + 8, 11 * rowLength + 3}};
        const Matches second{{20 * rowLength, 20 * rowLength + 3}};
        StyledTextModel model;
        model.showParagraphs(std::make_shared<PostParagraphs>(text, theme()));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        auto reported = [&] {
            QList<int> rows;
            for (const QList<QVariant> &signal : std::as_const(changed))
                for (int r = signal[0].toModelIndex().row(); r <= signal[1].toModelIndex().row(); ++r)
                    rows << r;
            changed.clear();
            return rows;
        };
        model.showParagraphs(std::make_shared<PostParagraphs>(text, theme(), first, 0));
        QVERIFY(model.lastRenderWasRestyle());
        QCOMPARE(reported(), (QList<int>{3, 10, 11})); // the second match crosses a line feed
        model.showParagraphs(std::make_shared<PostParagraphs>(text, theme(), first, 1));
        QCOMPARE(reported(), (QList<int>{3, 10, 11}));
        model.showParagraphs(std::make_shared<PostParagraphs>(text, theme(), second, 0));
        QCOMPARE(reported(), (QList<int>{3, 10, 11, 20}));
        StyleTheme dark = theme();
        dark.onSurface = QColor(0xeeeeee);
        model.showParagraphs(std::make_shared<PostParagraphs>(text, dark, second, 0));
        QCOMPARE(reported().size(), model.rowCount());
        QCOMPARE(model.lastChangedRows(), model.rowCount());
    }

    // A long post's folded words are made on a worker: a query typed
    // meanwhile waits for them (the last one typed wins, a cleared field
    // stays clear), then is searched; nothing is searched on this thread
    // before.
    void queryTypedWhileALongPostIsPreparedWaits_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("openingOnly"); // typed while only the first lines are in
        QTest::addColumn<int>("matches");
        QTest::newRow("one query") << QStringList{u"river"_s} << false << 2000;
        QTest::newRow("the last one wins") << QStringList{u"river"_s, u"rare phrase"_s} << false << 1;
        QTest::newRow("cleared before the words are in") << QStringList{u"river"_s, QString()} << false << 0;
        QTest::newRow("typed over the first lines") << QStringList{u"river"_s} << true << 2000;
        QTest::newRow("typed over the first lines, the last one wins")
            << QStringList{u"river"_s, u"rare phrase"_s} << true << 1;
        QTest::newRow("cleared over the first lines") << QStringList{u"river"_s, QString()} << true << 0;
    }
    void queryTypedWhileALongPostIsPreparedWaits()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, openingOnly);
        QFETCH(int, matches);
        TestEnv env;
        const QString body = longBody();
        FixtureDatabase::install(env.path(),
            FixtureDatabase::languages()
                + u"INSERT INTO Post VALUES (1, 'Long', 10, '%1', '2024-03-05', "
                  "NULL, 1, 0, 1, 1, 0);"_s.arg(body));
        {
            PostDetailController c;
            c.setProperty("postId", 1);
            // Every worker busy: the folded words wait.
            HeldWorkers pool = HeldWorkers::globalPool();
            c.componentComplete();
            // The neighbours are read once the database worker is let go:
            // until then only the first lines are in.
            std::optional<HeldWorkers> worker;
            if (openingOnly)
                worker.emplace(HeldWorkers::databaseWorker());
            QTRY_VERIFY(!c.loading());
            if (openingOnly)
                QVERIFY(!c.post());
            QVERIFY(!c.searchReady());
            for (const QString &q : typed) {
                c._searchInPost(q);
                QCOMPARE(c.matchCount(), 0);
            }
            worker.reset();
            QTRY_VERIFY(c.post());
            QCOMPARE(c.matchCount(), 0);
            QVERIFY(!c.searchReady());
            // The whole post is shown while its words are folded.
            QVERIFY(c.postParagraphs());
            QCOMPARE(c.postParagraphs()->post().text, body);
            pool.release();
            QTRY_VERIFY(c.searchReady());
            QCOMPARE(c.query(), typed.last());
            if (matches > 1)
                QVERIFY(c.matchCount() >= matches);
            else
                QCOMPARE(c.matchCount(), matches);
            QCOMPARE(c.currentMatch(), matches ? 0 : -1);
            // The rows the view shows carry the matches.
            const auto paragraphs = c.postParagraphs();
            QVERIFY(paragraphs);
            if (matches)
                QCOMPARE(paragraphs->anchor(c.highlightKey(0)).first,
                    paragraphs->post().rowAt(c.matches().first().first));
        }
        FixtureDatabase::uninstall();
    }

    // A long post opened with a query (from the search results) shows its
    // whole text while its folded words are made; the query is searched
    // when they are in. Its first line is too long to be shown first.
    void queryHandedInShowsTheTextWhileTheWordsAreFolded()
    {
        TestEnv env;
        const QString body = u"word "_s.repeated(8000) + u'\n' + longBody();
        FixtureDatabase::install(env.path(),
            FixtureDatabase::languages()
                + u"INSERT INTO Post VALUES (1, 'Long', 10, '%1', '2024-03-05', "
                  "NULL, 1, 0, 1, 1, 0);"_s.arg(body));
        {
            PostDetailController c;
            c.setProperty("postId", 1);
            c.setProperty("searchQuery", u"river"_s);
            HeldWorkers pool = HeldWorkers::globalPool();
            c.componentComplete();
            QTRY_VERIFY(c.post());
            QVERIFY(!c.searchReady());
            QVERIFY(c.postParagraphs());
            QCOMPARE(c.postParagraphs()->post().text, body);
            QCOMPARE(c.matchCount(), 0);
            pool.release();
            QTRY_VERIFY(c.searchReady());
            QCOMPARE(c.query(), u"river"_s);
            QVERIFY(c.matchCount() >= 2000);
        }
        FixtureDatabase::uninstall();
    }
};

QTEST_MAIN(TestPostParagraphs)
#include "tst_post_paragraphs.moc"
