#include "app_startup.h"
#include "book_details_controller.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "held_workers.h"
#include "helper/app_utils.h"
#include "helper/text_search_normalizer.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "post_detail_controller.h"
#include "root_window.h"
#include "services/history_manager.h"
#include "test_env.h"
#include "text_pieces.h"
#include "widgets/styled_text_model.h"
#include "reader/theme_restyle.h"

#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {

// Book 10: a long text with the subject "Intro" twice (first in paragraph
// 0), the subject "Closing" near the end, five footnotes whose markers [n]
// stand in the last paragraphs, "sun" in several paragraphs, two files.
// Book 11: one footnote. Book 12: files only. Book 13: neither. Book 14:
// Persian lines (two bytes a letter in the database).
QString bookText()
{
    QString text = u"Intro\nThe sun rose [1] over the hills.\n"_s;
    for (int i = 0; i < 120; ++i)
        text += u"Paragraph %1 of a long book with many words in it to fill the screen, line after line.\n"_s
                    .arg(i);
    text += u"Intro again, and the sun again.\nClosing\n"_s;
    for (int n = 1; n <= 5; ++n)
        text += u"Note marker [%1] near the end, with the sun.\n"_s.arg(n);
    for (int i = 0; i < 40; ++i)
        text += u"Tail paragraph %1 so that the end can be scrolled to its place.\n"_s.arg(i);
    return text;
}

QString persianText()
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += u"سطر %1 از یک کتاب فارسی\n"_s.arg(i);
    return text + u"پایان"_s;
}

// Book 15: long enough that its markers and folded words are made on the
// workers after the text shows.
QString longerText()
{
    return bookText() + bookText() + bookText();
}

// Book 16: a footnote of a megabyte without a space or any other break
// opportunity, and a short one.
QString hugeNote()
{
    return u"[1] "_s + QString(u"کتاب"_s).repeated(250000);
}

QString fixtureSql()
{
    QString notes = u"["_s;
    for (int n = 1; n <= 5; ++n)
        notes += (n > 1 ? u","_s : QString()) + u"\"[%1] Footnote number %1\""_s.arg(n);
    notes += u"]"_s;
    return FixtureDatabase::languages() + uR"(
INSERT INTO Book VALUES
  (10, 1, 'Long Book', 'D', '2024-01-01', NULL, '2020', 3, 0, 1, NULL),
  (11, 1, 'One Note', 'D', '2024-01-01', NULL, '2020', 3, 0, 2, NULL),
  (12, 1, 'Files Only', 'D', '2024-01-01', NULL, '2020', 3, 0, 3, NULL),
  (13, 1, 'Empty', 'D', '2024-01-01', NULL, '2020', 3, 0, 4, NULL),
  (14, 1, 'Persian', 'D', '2024-01-01', NULL, '2020', 3, 0, 5, NULL),
  (15, 1, 'Longer', 'D', '2024-01-01', NULL, '2020', 3, 0, 6, NULL),
  (16, 1, 'Long Note', 'D', '2024-01-01', NULL, '2020', 3, 0, 7, NULL);
INSERT INTO BookContent VALUES
  (100, 'Long', 10, '2024-01-01', NULL, 1, ')"_s
        + bookText() + uR"(', '["Intro","Closing"]', ')"_s + notes + uR"(', 'v1'),
  (101, 'Short', 11, '2024-01-01', NULL, 1, 'Only one note [7] here.', '[]', '["[7] The only note"]', 'v1'),
  (102, 'Persian', 14, '2024-01-01', NULL, 1, ')"_s
        + persianText() + uR"(', '[]', '[]', 'v1'),
  (103, 'Longer', 15, '2024-01-01', NULL, 1, ')"_s
        + longerText() + uR"(', '[]', '[]', 'v1'),
  (104, 'Long Note', 16, '2024-01-01', NULL, 1, 'A long note [1] and a short one [2].', '[]', '[")"_s
        + hugeNote() + uR"(","[2] Short"]', 'v1');
INSERT INTO BookFile VALUES
  (1, 'Scan', '2024-01-01', NULL, 1, 10, 'PDF', 'file:///etc/passwd', NULL),
  (2, 'Web', '2024-01-01', NULL, 2, 10, 'epub', 'https://files.example/book.epub', NULL),
  (3, 'Audio', '2024-01-01', NULL, 1, 12, 'mp3', 'https://files.example/a.mp3', NULL),
  (4, 'Video', '2024-01-01', NULL, 2, 12, NULL, 'https://files.example/a.mp4', NULL);
)"_s;
}

// Catches what the reader hands to the system instead of opening it.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestBookDetails : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    UrlCatcher catcher;

    QQuickItem *open(int bookId, double scroll = 0, const QString &query = QString())
    {
        QQuickItem *page = RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/BookDetailsPage.qml"_s,
            {{u"bookId"_s, bookId}, {u"pageType"_s, u"Book"_s}, {u"initialScrollPosition"_s, scroll},
                {u"searchQuery"_s, query}});
        if (page)
            QTest::qWaitFor([&] { return !controllerOf(page)->loading(); }, 5000);
        return page;
    }
    static BookDetailsController *controllerOf(QQuickItem *page)
    {
        return page->property("controller").value<BookDetailsController *>();
    }
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        if (QQuickItem *found = root->findChild<QQuickItem *>(name))
            return found;
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                return item;
            if (QQuickItem *found = child(item, name))
                return found;
        }
        return nullptr;
    }
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    static QQuickItem *text(QQuickItem *page) { return page->property("styledText").value<QQuickItem *>(); }
    static StyledTextModel *model(QQuickItem *page)
    {
        return text(page)->property("blocks").value<StyledTextModel *>();
    }
    // Where an anchor stands in the text view, as a share of its height.
    static double anchorShare(QQuickItem *page, const QString &key)
    {
        QVariant y;
        QMetaObject::invokeMethod(text(page), "anchorViewY", Q_RETURN_ARG(QVariant, y), Q_ARG(QVariant, key));
        return y.toDouble() < 0 ? -1 : y.toDouble() / text(page)->height();
    }
    // At `share` of the view's height, or above it with the text at its top.
    static bool landedAt(QQuickItem *page, const QString &key, double share)
    {
        const double at = anchorShare(page, key);
        const double top
            = text(page)->property("contentY").toDouble() - text(page)->property("originY").toDouble();
        return at >= 0 && (qAbs(at - share) < 0.01 || (top < 1 && at < share));
    }
    static void call(QQuickItem *item, const char *method, const QVariant &arg = QVariant())
    {
        QVariant ignored;
        if (arg.isValid())
            QMetaObject::invokeMethod(item, method, Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, arg));
        else
            QMetaObject::invokeMethod(item, method, Q_RETURN_ARG(QVariant, ignored));
    }
    // The text of the single-footnote sheet, its pieces put together.
    static QString sheetText(QQuickItem *page)
    {
        const FootnotePiecesModel *pieces = controllerOf(page)->footnotePieces();
        QString text;
        for (int row = 0; row < pieces->rowCount(); ++row)
            text += pieces->pieceText(row);
        return text;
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
    // Matches carry an anchor before their first run.
    static int highlightRuns(const BookDetailsController *c)
    {
        int anchors = 0;
        for (const StyledPiece &p : c->pieceList())
            anchors += p.kind == StyledPiece::Anchor && p.key.startsWith(u"match-");
        return anchors;
    }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
        QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        FixtureDatabase::install(env->path(), fixtureSql());
        LocaleProvider::instance()->setLocale(u"en"_s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
        catcher.opened.clear();
    }
    void cleanup()
    {
        engine.reset();
        QTest::qWait(50);
        FixtureDatabase::uninstall();
        env.reset();
        LocaleProvider::instance()->setLocale(u"fa"_s);
    }

    void whatTheBookShows_data()
    {
        QTest::addColumn<int>("bookId");
        QTest::addColumn<bool>("textShown");
        QTest::addColumn<int>("fileCards");
        QTest::addColumn<bool>("fileManager");
        QTest::addColumn<bool>("noContent");
        QTest::addColumn<QString>("footnoteButton"); // "" when hidden
        QTest::newRow("content with files and five footnotes")
            << 10 << true << 2 << false << false << u"Show Footnotes (5)"_s;
        QTest::newRow("content, one footnote, no files")
            << 11 << true << 0 << false << false << u"Show Footnotes (1)"_s;
        QTest::newRow("files only") << 12 << false << 0 << true << false << QString();
        QTest::newRow("neither") << 13 << false << 0 << false << true << QString();
    }
    void whatTheBookShows()
    {
        QFETCH(int, bookId);
        QFETCH(QString, footnoteButton);
        QQuickItem *page = open(bookId);
        QVERIFY(!shown(child(page, u"bookProgress"_s)));
        QTEST(shown(text(page)), "textShown");
        QTEST(shown(child(page, u"bookSearchField"_s)), "textShown");
        QTEST(shown(child(page, u"bookFileManager"_s)), "fileManager");
        QTEST(shown(child(page, u"bookNoContent"_s)), "noContent");
        QQuickItem *cards = child(page, u"bookFileCards"_s);
        QTEST(shown(cards) ? cards->property("count").toInt() : 0, "fileCards");
        QQuickItem *button = child(page, u"showFootnotes"_s);
        QCOMPARE(shown(button) ? button->property("text").toString() : QString(), footnoteButton);
        if (shown(child(page, u"bookFileManager"_s)))
            QCOMPARE(child(page, u"bookFileManager"_s)->property("files").toList().size(), 2);
    }

    void aMissingBookShowsTheHeaderAndAMessage()
    {
        QQuickItem *page = open(99);
        QVERIFY(controllerOf(page)->notFound());
        QVERIFY(!shown(child(page, u"bookProgress"_s)));
        QVERIFY(shown(child(page, u"bookHeader"_s)));
        QVERIFY(shown(child(page, u"categoryHeaderBack"_s)));
        QCOMPARE(child(page, u"bookNotFound"_s)->property("text").toString(),
            LocalizationScope::instance()->translate(u"Book not found"_s));
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QTest::qWait(100);
        QVERIFY(HistoryManager::readList(HistoryManager::kHistoryKey).isEmpty());
    }

    void searchStartsAtThreeLetters()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        QSignalSpy scrolls(c, &BookDetailsController::scrollToMatchRequested);
        QQuickItem *field = child(page, u"bookSearchField"_s);
        const int suns = int(bookText().count(u" sun "_s) + bookText().count(u" sun."_s));
        const QList<std::pair<QString, int>> typing{{u"s"_s, 0}, {u"su"_s, 0}, {u"sun"_s, suns}};
        for (const auto &[typed, count] : typing) {
            field->setProperty("text", typed);
            QCOMPARE(c->matchCount(), count);
            QCOMPARE(c->currentMatch(), count ? 1 : 0);
            QCOMPARE(shown(child(page, u"bookMatchCounter"_s)), count > 0);
            QCOMPARE(highlightRuns(c), count);
        }
        QCOMPARE(scrolls.size(), 1);
        QCOMPARE(child(page, u"bookMatchCounter"_s)->property("text").toString(), u"1 From %1"_s.arg(suns));
        // The first match comes to rest at 30 % of the view.
        QTRY_VERIFY(landedAt(page, c->highlightKey(0), 0.3));
    }

    void steppingStopsAtTheEnds()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        child(page, u"bookSearchField"_s)->setProperty("text", u"sun"_s);
        const int n = c->matchCount();
        QVERIFY(n > 2);
        QQuickItem *up = child(page, u"bookPreviousMatch"_s), *down = child(page, u"bookNextMatch"_s);
        QVERIFY(!up->isEnabled());
        QVERIFY(down->isEnabled());
        c->_navigateToMatch(-1);
        QCOMPARE(c->currentMatch(), 1);
        for (int i = 2; i <= n; ++i) {
            c->_navigateToMatch(1);
            QCOMPARE(c->currentMatch(), i);
        }
        QVERIFY(up->isEnabled());
        QVERIFY(!down->isEnabled());
        c->_navigateToMatch(1);
        QCOMPARE(c->currentMatch(), n);
        QVERIFY(model(page)->anchorRow(c->highlightKey(n - 1)) > model(page)->anchorRow(c->highlightKey(0)));
    }

    void theCloseButtonClearsTheSearch()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        child(page, u"bookSearchField"_s)->setProperty("text", u"sun"_s);
        QVERIFY(highlightRuns(c) > 0);
        QMetaObject::invokeMethod(child(page, u"clearBookSearch"_s), "clicked");
        QCOMPARE(child(page, u"bookSearchField"_s)->property("text").toString(), QString());
        QCOMPARE(c->matchCount(), 0);
        QCOMPARE(c->currentMatch(), 0);
        QCOMPARE(highlightRuns(c), 0);
        QVERIFY(!shown(child(page, u"bookMatchCounter"_s)));
        QVERIFY(!shown(child(page, u"clearBookSearch"_s)));
    }

    // A query handed in stands in the search field whatever its length, and
    // is highlighted from three letters on.
    void aQueryHandedInIsShownAndHighlighted_data()
    {
        QTest::addColumn<int>("bookId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("one letter") << 10 << u"s"_s << false;
        QTest::newRow("two letters") << 10 << u"su"_s << false;
        QTest::newRow("three letters") << 10 << u"sun"_s << true;
        QTest::newRow("two letters, a long book") << 15 << u"su"_s << false;
        QTest::newRow("three letters, a long book") << 15 << u"sun"_s << true;
    }
    void aQueryHandedInIsShownAndHighlighted()
    {
        QFETCH(int, bookId);
        QFETCH(QString, query);
        QFETCH(bool, highlighted);
        QQuickItem *page = open(bookId, 0, query);
        BookDetailsController *c = controllerOf(page);
        QTRY_VERIFY(c->wholeTextShown() && c->searchReady());
        QCOMPARE(child(page, u"bookSearchField"_s)->property("text").toString(), query);
        QCOMPARE(c->matchCount() > 0, highlighted);
        QCOMPARE(c->currentMatch(), highlighted ? 1 : 0);
        QCOMPARE(highlightRuns(c), c->matchCount());
        QCOMPARE(shown(child(page, u"bookMatchCounter"_s)), highlighted);
    }

    // A query typed while a long text is still being prepared on the
    // workers (its markers, its folded words) is searched once they are in:
    // the last one typed, and none when it was cleared.
    void aQueryTypedWhileTheTextIsPreparedWaits_data()
    {
        QTest::addColumn<QString>("handedIn");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("searched");
        QTest::newRow("a word") << QString() << QStringList{u"su"_s, u"sun"_s} << u"sun"_s;
        QTest::newRow("a word, then another") << QString() << QStringList{u"sun"_s, u"hills"_s} << u"hills"_s;
        QTest::newRow("typed, then cleared") << QString() << QStringList{u"sun"_s, QString()} << QString();
        QTest::newRow("handed in") << u"hills"_s << QStringList{} << u"hills"_s;
        QTest::newRow("handed in, then cleared") << u"hills"_s << QStringList{QString()} << QString();
        QTest::newRow("handed in, then another") << u"hills"_s << QStringList{u"sun"_s} << u"sun"_s;
    }
    void aQueryTypedWhileTheTextIsPreparedWaits()
    {
        QFETCH(QString, handedIn);
        QFETCH(QStringList, typed);
        QFETCH(QString, searched);
        // Nothing is drawn meanwhile: drawing uses the same workers.
        window->hide();
        BookDetailsController c;
        c.setProperty("bookId", 15);
        c.setProperty("searchQuery", handedIn);
        // Every worker busy: the markers and the folded words wait.
        HeldWorkers pool = HeldWorkers::globalPool();
        c._loadData();
        QTRY_VERIFY(!c.loading());
        QVERIFY(c.hasContent());
        QVERIFY(!c.searchReady());
        QVERIFY(!c.wholeTextShown());
        for (const QString &text : std::as_const(typed))
            c._performSearch(text);
        QCOMPARE(c.matchCount(), 0);
        pool.release();
        QTRY_VERIFY(c.searchReady() && c.wholeTextShown());
        const int expected = searched.isEmpty()
            ? 0
            : int(TextSearchNormalizer().searchNormalizedDirect(longerText(), searched).size());
        QVERIFY(searched.isEmpty() || expected >= 3);
        QCOMPARE(c.query(), searched);
        QCOMPARE(c.matchCount(), expected);
        QCOMPARE(c.currentMatch(), expected ? 1 : 0);
        QCOMPARE(highlightRuns(&c), expected);
    }

    void jumpsLandAtTheirAlignment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("row"); // where the anchor stands
        QTest::addColumn<double>("share"); // < 0: the anchor's place only
        // "Intro" occurs twice: the anchor stands before the first one.
        QTest::newRow("subject that occurs twice") << u"subject"_s << u"Intro"_s << 0 << 0.1;
        // Far ones (never laid out before the jump) land exactly as well.
        QTest::newRow("subject near the end") << u"subject"_s << u"Closing"_s << 123 << 0.1;
        // [1] occurs in paragraph 1 before the notes near the end.
        QTest::newRow("footnote 1, first marker") << u"footnote"_s << u"1"_s << 1 << 0.3;
        QTest::newRow("footnote 4") << u"footnote"_s << u"4"_s << 127 << 0.3;
    }
    void jumpsLandAtTheirAlignment()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(int, row);
        QFETCH(double, share);
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        const QString key = kind == u"subject" ? c->subjectKey(target) : c->footnoteKey(target.toLongLong());
        QVERIFY(!key.isEmpty());
        QCOMPARE(model(page)->anchorRow(key), row);
        if (share < 0)
            return;
        if (kind == u"subject")
            call(page, "_scrollToSubject", target);
        else
            call(page, "_openFootnoteEntry", target.toInt());
        // At its alignment, or as near as the top of the text allows.
        QTRY_VERIFY_WITH_TIMEOUT(landedAt(page, key, share), 3000);
    }

    // The start of a long book is read alone: whole lines within the bound
    // (counted in the database's bytes, never more UTF-16 units), nothing
    // when the first line is longer, the whole text when it fits.
    void openingReadsWholeLinesWithinTheBound_data()
    {
        QTest::addColumn<int>("bookId");
        QTest::addColumn<int>("maxUnits");
        QTest::addColumn<bool>("whole");
        QTest::newRow("cut after a line") << 10 << 100 << false;
        QTest::newRow("first line longer than the bound") << 10 << 3 << false;
        QTest::newRow("all of it") << 10 << 1000000 << true;
        QTest::newRow("two bytes a letter") << 14 << 100 << false;
        QTest::newRow("no text") << 13 << 100 << true;
    }
    void openingReadsWholeLinesWithinTheBound()
    {
        QFETCH(int, bookId);
        QFETCH(int, maxUnits);
        QFETCH(bool, whole);
        const BookOpening opening = DatabaseHelper::instance().getBookOpening(bookId, maxUnits).result();
        QCOMPARE(opening.book.Id, qint64(bookId));
        QCOMPARE(opening.wholeText, whole);
        const QString text = bookId == 10 ? bookText() : bookId == 14 ? persianText() : QString();
        if (whole) {
            QCOMPARE(opening.text, text);
            return;
        }
        // Whole lines from the start, within the bound, and the next line
        // would not have fitted.
        QVERIFY(text.startsWith(opening.text));
        QVERIFY(opening.text.isEmpty() || text.at(opening.text.size()) == u'\n');
        QVERIFY(opening.text.toUtf8().size() <= maxUnits);
        const qsizetype next = text.indexOf(u'\n', opening.text.isEmpty() ? 0 : opening.text.size() + 1);
        QVERIFY(text.left(next).toUtf8().size() > maxUnits);
    }

    // Paragraphs that carry on the ones shown (the rest of a text read
    // after its first lines) are added after them; the rows shown stay.
    void moreOfTheSameTextAddsRows()
    {
        const QString full = bookText();
        const QString start = full.left(full.indexOf(u"Paragraph 3 "_s) - 1);
        StyledTextModel m;
        const StyleTheme theme = currentStyleTheme();
        m.showParagraphs(std::make_shared<BookParagraphs>(BookText::make(start, {}, {}, {}, {}), theme));
        const int shown = m.rowCount();
        QCOMPARE(shown, 5);
        // A view lays out the first rows.
        QCOMPARE(m.data(m.index(0), StyledTextModel::KindRole).toString(), u"text"_s);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        m.showParagraphs(std::make_shared<BookParagraphs>(BookText::make(full, {}, {}, {}, {}), theme));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), shown);
        QCOMPARE(m.rowCount(), full.count(u'\n') + 1);
        QCOMPARE(m.rowText(shown),
            u"Paragraph 3 of a long book with many words in it to fill the screen, line after line."_s);
        // Another text replaces the rows.
        m.showParagraphs(
            std::make_shared<BookParagraphs>(BookText::make(u"Other\ntext"_s, {}, {}, {}, {}), theme));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m.rowCount(), 2);
    }

    // Before any view has laid out a row, more of the same text replaces
    // the rows: a list without rows made would put rows added at the end at
    // its top.
    void moreOfTheSameTextBeforeAnyRowIsShownResets()
    {
        const QString full = bookText();
        const QString start = full.left(full.indexOf(u"Paragraph 3 "_s) - 1);
        StyledTextModel m;
        const StyleTheme theme = currentStyleTheme();
        m.showParagraphs(std::make_shared<BookParagraphs>(BookText::make(start, {}, {}, {}, {}), theme));
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        m.showParagraphs(std::make_shared<BookParagraphs>(BookText::make(full, {}, {}, {}, {}), theme));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m.rowCount(), full.count(u'\n') + 1);
    }

    // A book longer than its first lines opens at its first line: the rest
    // of the text arrives before the list has laid out the first lines, and
    // must not land at the top of the view in their place.
    void aLongBookOpensAtItsFirstLine()
    {
        QQuickItem *page = open(15);
        BookDetailsController *c = controllerOf(page);
        QTRY_VERIFY(c->wholeTextShown());
        QQuickItem *view = text(page);
        QVERIFY(model(page)->rowCount() > 400);
        for (int frame = 0; frame < 3; ++frame) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(20);
            const double top = view->property("contentY").toDouble();
            int row = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, view->width() / 2),
                Q_ARG(qreal, top + 16 + 1));
            QCOMPARE(row, 0);
            // Nothing above: the list's idea of its start is the header.
            QCOMPARE(top - view->property("originY").toDouble(), 0.0);
            QCOMPARE(view->property("scrollOffset").toDouble(), 0.0);
        }
    }

    // The subject menu makes its entries when opened; Return on one closes
    // the menu and brings the subject to 10 % from the top.
    void subjectMenuJumpsFromTheKeyboard()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        auto *menu = page->property("subjectMenu").value<QObject *>();
        auto *list = menu->property("contentItem").value<QQuickItem *>();
        QCOMPARE(list->property("count").toInt(), 0);
        call(page, "openSubjectMenu");
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(list->property("count").toInt(), 2);
        QTRY_VERIFY(list->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(landedAt(page, c->subjectKey(u"Closing"_s), 0.1), 3000);
    }

    // The paragraphs the view asks for one at a time add up to the
    // rendering of the whole text at once: per row the same text, runs,
    // formats and taps, and the same anchors.
    void paragraphsMatchTheWholeRendering_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("steps");
        QTest::newRow("no search") << QString() << 0;
        QTest::newRow("a word in many paragraphs") << u"sun"_s << 0;
        QTest::newRow("the current match moved on") << u"sun"_s << 2;
        QTest::newRow("a phrase across two paragraphs") << u"hills paragraph"_s << 0;
    }
    void paragraphsMatchTheWholeRendering()
    {
        QFETCH(QString, query);
        QFETCH(int, steps);
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        if (!query.isEmpty()) {
            c->_performSearch(query);
            QVERIFY(c->matchCount() > steps);
        }
        for (int i = 0; i < steps; ++i)
            c->_navigateToMatch(1);
        QCOMPARE(c->currentMatch(), query.isEmpty() ? 0 : 1 + steps);
        StyledTextModel *paragraphs = model(page);
        QVERIFY(paragraphs->paragraphMode());
        StyledTextModel whole;
        whole.render(c->pieceList());
        QCOMPARE(paragraphs->rowCount(), whole.rowCount());
        QTextDocument a, b;
        for (int row = 0; row < whole.rowCount(); ++row) {
            QCOMPARE(paragraphs->rowText(row), whole.rowText(row));
            paragraphs->writeDocument(row, &a);
            whole.writeDocument(row, &b);
            QCOMPARE(a.toHtml(), b.toHtml());
        }
        QStringList keys{c->subjectKey(u"Intro"_s), c->subjectKey(u"Closing"_s)};
        for (int n = 1; n <= 5; ++n)
            keys << c->footnoteKey(n);
        for (int i = 0; i < c->matchCount(); ++i)
            keys << c->highlightKey(i);
        for (const QString &key : std::as_const(keys)) {
            QVERIFY(whole.anchorRow(key) >= 0);
            QCOMPARE(paragraphs->anchorRow(key), whole.anchorRow(key));
            QCOMPARE(paragraphs->anchorOffset(key), whole.anchorOffset(key));
        }
    }

    // A search restyles the paragraphs in place (no new rows) and makes the
    // runs of the paragraphs the view lays out, not of the whole book.
    void aSearchRestylesWhatIsShown()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        StyledTextModel *paragraphs = model(page);
        const int rows = paragraphs->rowCount();
        QVERIFY(rows > 150);
        QSignalSpy resets(paragraphs, &QAbstractItemModel::modelReset);
        c->_performSearch(u"sun"_s);
        QVERIFY(paragraphs->lastRenderWasRestyle());
        QCOMPARE(paragraphs->rowCount(), rows);
        // The last match is near the end: the way there is measured, not kept.
        for (int i = 1; i < c->matchCount(); ++i)
            c->_navigateToMatch(1);
        QTRY_VERIFY_WITH_TIMEOUT(landedAt(page, c->highlightKey(c->matchCount() - 1), 0.3), 3000);
        QCOMPARE(resets.count(), 0);
        QVERIFY2(paragraphs->styledRowsKept() < rows / 2,
            qPrintable(QString::number(paragraphs->styledRowsKept())));
    }

    // The places of every subject, found in one pass over the text: the
    // same annotations (ids included), in the same order, as a search per
    // subject.
    void subjectMarkersInOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("a subject's places do not overlap") << u"aaaaa"_s << QStringList{u"aa"_s};
        QTest::newRow("one subject inside another")
            << u"abc ab abcd"_s << QStringList{u"abc"_s, u"ab"_s, u"b"_s};
        QTest::newRow("one unit and longer at one place") << u"xab a ab"_s << QStringList{u"ab"_s, u"a"_s};
        QTest::newRow("a subject twice in the list")
            << u"Intro, Intro"_s << QStringList{u"Intro"_s, u"x"_s, u"Intro"_s};
        QTest::newRow("empty, longer than the text, at the end")
            << u"fin"_s << QStringList{QString(), u"final words"_s, u"in"_s};
        QTest::newRow("Persian") << u"فصل اول\nمتن فصل دوم\nفصل"_s << QStringList{u"فصل"_s, u"فصل دوم"_s};
    }
    void subjectMarkersInOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, subjects);
        QList<TextEntity> expected;
        qint64 id = 0;
        for (const QString &subject : subjects) {
            if (subject.isEmpty())
                continue;
            for (qsizetype at = text.indexOf(subject); at >= 0;
                 at = text.indexOf(subject, at + subject.size())) {
                TextEntity e;
                e.Id = id++;
                e.EntityName = u"subject_marker"_s;
                e.EntityId = subjects.indexOf(subject);
                e.Type = u"subject"_s;
                e.Offset = at;
                e.Length = subject.size();
                expected.append(e);
            }
        }
        std::stable_sort(expected.begin(), expected.end(),
            [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; });
        QVERIFY(!expected.isEmpty());
        QCOMPARE(AppUtils::addSubjectsAndFootnotesToEntities({}, {}, subjects, text), expected);
    }

    void footnoteSheets()
    {
        QQuickItem *page = open(10);
        QQuickItem *single = child(page, u"footnoteSheet"_s), *all = child(page, u"footnotesSheet"_s);
        // A marker's tap opens its footnote.
        QMetaObject::invokeMethod(
            text(page), "footnoteTapped", Q_ARG(int, 3), Q_ARG(QString, u"[3] Footnote number 3"_s));
        QTRY_VERIFY(single->property("opened").toBool());
        QCOMPARE(child(page, u"footnoteSheetTitle"_s)->property("text").toString(), u"Footnote 3"_s);
        QCOMPARE(sheetText(page), u"[3] Footnote number 3"_s);
        QVERIFY(shown(child(page, u"viewAllFootnotes"_s)));
        QMetaObject::invokeMethod(child(page, u"viewAllFootnotes"_s), "clicked");
        QVERIFY(!single->property("opened").toBool());
        QVERIFY(all->property("opened").toBool());
        QQuickItem *list = child(page, u"footnoteList"_s);
        QTRY_COMPARE(list->property("count").toInt(), 5);
        // The close button, then the window's back action, close it.
        QMetaObject::invokeMethod(child(page, u"closeFootnotes"_s), "clicked");
        QVERIFY(!all->property("opened").toBool());
        call(page, "_showFootnotesModal");
        QVariant handled;
        QMetaObject::invokeMethod(page, "back", Q_RETURN_ARG(QVariant, handled));
        QVERIFY(handled.toBool());
        QVERIFY(!all->property("opened").toBool());
    }

    // A footnote of a megabyte without a break opportunity opens at once:
    // the sheet lays out a few pieces of a bounded length, never the whole
    // text in one item, and the pieces put together are the footnote.
    void aHugeFootnoteOpensInPieces()
    {
        QQuickItem *page = open(16);
        QQuickItem *list = child(page, u"footnoteSheetText"_s);
        QMetaObject::invokeMethod(text(page), "footnoteTapped", Q_ARG(int, 1), Q_ARG(QString, hugeNote()));
        QTRY_VERIFY(child(page, u"footnoteSheet"_s)->property("opened").toBool());
        QCOMPARE(child(page, u"footnoteSheetTitle"_s)->property("text").toString(), u"Footnote 1"_s);
        const int rows = controllerOf(page)->footnotePieces()->rowCount();
        QVERIFY(rows >= hugeNote().size() / FootnotePiecesModel::kPieceLength);
        QCOMPARE(list->property("count").toInt(), rows);
        QCOMPARE(sheetText(page), hugeNote());
        // The first piece is laid out at the top of the sheet; only a
        // screenful of pieces is made, none longer than the bound.
        QTRY_VERIFY(!children(list, u"footnotePiece"_s).isEmpty());
        const QList<QQuickItem *> made = children(list, u"footnotePiece"_s);
        QVERIFY(made.size() < 20);
        bool firstShown = false;
        for (QQuickItem *piece : made) {
            QVERIFY(piece->property("text").toString().size() <= FootnotePiecesModel::kPieceLength);
            firstShown |= piece->property("text").toString() == hugeNote().left(piece->property("text").toString().size())
                && piece->height() > 0;
        }
        QVERIFY(firstShown);
        QVERIFY(list->height() > 0 && list->height() < window->height());

        // The list of all footnotes shows the start of it, and "More" opens it whole.
        QMetaObject::invokeMethod(child(page, u"viewAllFootnotes"_s), "clicked");
        QQuickItem *all = child(page, u"footnoteList"_s);
        QTRY_COMPARE(all->property("count").toInt(), 2);
        auto *model = all->property("model").value<QAbstractItemModel *>();
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 2);
        QTRY_COMPARE(children(all, u"footnoteEntry"_s).size(), 2);
        const QString start = model->data(model->index(0, 0), FootnoteListModel::TextRole).toString();
        QVERIFY(start.size() <= FootnoteListModel::kFirstPartLength + 1);
        QVERIFY(start.endsWith(QChar(0x2026)));
        QVERIFY(hugeNote().startsWith(start.chopped(1)));
        QCOMPARE(model->data(model->index(1, 0), FootnoteListModel::TextRole).toString(), u"[2] Short"_s);
        QList<QQuickItem *> more = children(all, u"footnoteMore"_s);
        QCOMPARE(more.size(), 2);
        QVERIFY(more[0]->isVisible() != more[1]->isVisible());
        QQuickItem *shownMore = more[0]->isVisible() ? more[0] : more[1];
        controllerOf(page)->showFootnoteAt(1);
        QCOMPARE(sheetText(page), u"[2] Short"_s);
        QMetaObject::invokeMethod(shownMore, "clicked");
        QTRY_VERIFY(child(page, u"footnoteSheet"_s)->property("opened").toBool());
        QVERIFY(!child(page, u"footnotesSheet"_s)->property("opened").toBool());
        QCOMPARE(sheetText(page), hugeNote());
    }

    // A long text is cut into pieces of at most the bound, in order and
    // covering it, each ending at a paragraph break, else at a break
    // opportunity in the last half of the bound, else at the bound between
    // whole characters.
    void textPiecesEndAtBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bound");
        QTest::addColumn<QList<int>>("ends");
        QTest::newRow("empty") << QString() << 10 << QList<int>{};
        QTest::newRow("within the bound") << u"short"_s << 10 << QList<int>{5};
        QTest::newRow("at the bound exactly") << u"0123456789"_s << 10 << QList<int>{10};
        QTest::newRow("after the last blank") << u"aaa bb cc dddd"_s << 10 << QList<int>{10, 14};
        QTest::newRow("a break right at the bound") << u"aaaa bbbb cccc"_s << 10 << QList<int>{10, 14};
        QTest::newRow("a paragraph break first") << u"aaa bbb\ncc dd eeee"_s << 10 << QList<int>{8, 18};
        QTest::newRow("a paragraph break too early") << u"a\nbbbbbbbbbbbb"_s << 10 << QList<int>{10, 14};
        QTest::newRow("no break opportunity") << u"abcdefghijklmnopqrstuvwxyz"_s << 10 << QList<int>{10, 20, 26};
        QTest::newRow("a blank too early") << u"a bcdefghijklmn"_s << 10 << QList<int>{10, 15};
        // A surrogate pair and a letter with its vowel mark stay whole.
        QTest::newRow("a surrogate pair at the bound") << u"abcdefghi\U0001F600xyz"_s << 10 << QList<int>{9, 14};
        QTest::newRow("a mark at the bound") << u"بببببببببب\u064Eب"_s << 10 << QList<int>{9, 12};
        QTest::newRow("Persian words") << u"این متن کوتاه است"_s << 10 << QList<int>{8, 17};
    }
    void textPiecesEndAtBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, bound);
        QFETCH(QList<int>, ends);
        const QList<std::pair<int, int>> pieces = TextPieces::cut(text, bound);
        QList<int> found;
        int at = 0;
        for (const auto &[start, length] : pieces) {
            QCOMPARE(start, at);
            QVERIFY(length > 0 && length <= bound);
            at += length;
            found.append(at);
        }
        QCOMPARE(found, ends);
    }

    void oneFootnoteHasNoViewAllButton()
    {
        QQuickItem *page = open(11);
        call(page, "showFirstFootnote");
        QTRY_VERIFY(child(page, u"footnoteSheet"_s)->property("opened").toBool());
        QCOMPARE(sheetText(page), u"[7] The only note"_s);
        QVERIFY(!shown(child(page, u"viewAllFootnotes"_s)));
        // A number without a footnote gets an empty text.
        QCOMPARE(controllerOf(page)->footnote(9).value(u"text"_s).toString(), QString());
    }

    void fileIcons_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pdf") << u"pdf"_s << u"picture_as_pdf"_s;
        QTest::newRow("PDF in capitals") << u"PDF"_s << u"picture_as_pdf"_s;
        QTest::newRow("doc") << u"doc"_s << u"description"_s;
        QTest::newRow("DOCX") << u"DOCX"_s << u"description"_s;
        QTest::newRow("epub") << u"epub"_s << u"menu_book"_s;
        QTest::newRow("other") << u"mp3"_s << u"insert_drive_file"_s;
        QTest::newRow("none") << QString() << u"insert_drive_file"_s;
    }
    void fileIcons()
    {
        QFETCH(QString, type);
        QTEST(BookDetailsController::_getFileIcon(type), "icon");
    }

    void openingAFile_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a local file is never handed over")
            << 0 << u"Displaying PDF files is not supported"_s << QString();
        QTest::newRow("a web address opens") << 1 << QString() << u"https://files.example/book.epub"_s;
        QTest::newRow("out of range") << 5 << QString() << QString();
    }
    void openingAFile()
    {
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        QQuickItem *page = open(10);
        QCOMPARE(controllerOf(page)->_openFile(index), message);
        QCOMPARE(catcher.opened.isEmpty() ? QString() : catcher.opened.first().toString(), opened);
    }

    // The markers of each footnote, found in one pass over the text: the
    // same annotations, in the same order, as a search per footnote.
    void footnoteMarkersInOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::newRow("neighbours and longer numbers")
            << u"[1][12] x [1] [121]"_s << QList<qint64>{1, 12, 121};
        QTest::newRow("leading zero, blank, empty") << u"[01] [1 ] [] [0] [1]"_s << QList<qint64>{1, 0};
        QTest::newRow("a number twice in the list") << u"a [3] b [3]"_s << QList<qint64>{3, 3};
        QTest::newRow("unclosed at the end") << u"see [2] and [2"_s << QList<qint64>{2};
        QTest::newRow("no footnotes") << u"[5]"_s << QList<qint64>{};
    }
    void footnoteMarkersInOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, numbers);
        QList<Footnote> notes;
        for (qint64 n : numbers)
            notes.append(Footnote{n, u"note"_s});
        QList<TextEntity> expected;
        qint64 id = 0;
        for (const Footnote &f : notes) {
            const QString marker = u'[' + QString::number(f.number) + u']';
            for (qsizetype at = text.indexOf(marker); at >= 0;
                 at = text.indexOf(marker, at + marker.size())) {
                TextEntity e;
                e.Id = id++;
                e.EntityName = u"footnote_marker"_s;
                e.EntityId = f.number;
                e.Type = u"footnote"_s;
                e.Offset = at;
                e.Length = marker.size();
                expected.append(e);
            }
        }
        std::stable_sort(expected.begin(), expected.end(),
            [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; });
        QCOMPARE(AppUtils::addSubjectsAndFootnotesToEntities(notes, {}, {}, text), expected);
    }

    void fromBookFilesKeepsOrderAndFields()
    {
        BookFile a;
        a.Id = 4;
        a.Name = u"Scan"_s;
        a.DisplayOrder = 2;
        a.BookId = 10;
        a.UrlAddress = u"https://f/a.pdf"_s;
        BookFile b;
        b.Name = u"No id"_s;
        b.DisplayOrder = 1;
        b.BookId = 10;
        const QList<PostFile> files = AppUtils::fromBookFiles({a, b});
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].Id, 4);
        QCOMPARE(files[0].PostId, 10);
        QCOMPARE(files[0].DisplayOrder, 2);
        QCOMPARE(files[0].Title, u"Scan"_s);
        QCOMPARE(files[0].UrlAddress, u"https://f/a.pdf"_s);
        QCOMPARE(files[1].Id, 0);
        QCOMPARE(files[1].UrlAddress, QString());
    }

    // A press in the margin beside the column starts the selection at the
    // nearest line; a drag from there into the text selects what it passes.
    void selectionStartsInTheMargin()
    {
        QQuickItem *page = open(10);
        QQuickItem *view = text(page);
        QQuickItem *edit = nullptr;
        QTRY_VERIFY([&] {
            for (QQuickItem *e : children(view, u"styledTextEdit"_s))
                if (e->isVisible() && e->property("length").toInt() > 40 && e->mapToScene(QPointF()).y() > 200)
                    return (edit = e) != nullptr;
            return false;
        }());
        const QPointF inText = edit->mapToScene(QPointF(edit->width() / 2, 12));
        const QPointF inMargin(edit->mapToScene(QPointF()).x() - 30, inText.y());
        QVERIFY(inMargin.x() > 0);
        QTest::mousePress(window, Qt::LeftButton, {}, inMargin.toPoint());
        QTest::mouseMove(window, inText.toPoint());
        QTest::mouseRelease(window, Qt::LeftButton, {}, inText.toPoint());
        QObject *selection = view->property("selection").value<QObject *>();
        QTRY_VERIFY(selection->property("hasSelection").toBool());
        QVERIFY(edit->property("selectedText").toString().size() > 5);
    }

    // A bookmark keeps the place on screen when it is pressed, as the
    // history keeps the place on leaving: here after a search re-rendered
    // the text at another place.
    void aBookmarkKeepsThePlaceOnScreen()
    {
        QQuickItem *page = open(10);
        BookDetailsController *c = controllerOf(page);
        QMetaObject::invokeMethod(text(page), "scrollTo", Q_ARG(QVariant, 1200.0));
        QTRY_VERIFY(qAbs(c->lastScrollOffset() - 1200) < 1);
        c->_performSearch(u"sun"_s);
        QVERIFY(c->matchCount() > 0);
        QTRY_VERIFY(landedAt(page, c->highlightKey(0), 0.3));
        QMetaObject::invokeMethod(text(page), "scrollTo", Q_ARG(QVariant, 3100.0));
        QTRY_VERIFY(qAbs(c->lastScrollOffset() - 3100) < 1);
        const double onScreen = text(page)->property("scrollOffset").toDouble();
        QMetaObject::invokeMethod(child(page, u"bookmarkButton"_s), "clicked");
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kBookmarksKey).size(), 1);
        const PageState saved = HistoryManager::readList(HistoryManager::kBookmarksKey).first();
        QCOMPARE(saved.pageId, u"10"_s);
        QCOMPARE(saved.scrollPosition, onScreen);
        // Leaving records the same place in the history.
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        QCOMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).first().scrollPosition, onScreen);
    }

    void leavingRecordsAndReopeningRestores()
    {
        QQuickItem *page = open(10);
        QMetaObject::invokeMethod(text(page), "scrollTo", Q_ARG(QVariant, 2500.0));
        QTRY_VERIFY(qAbs(controllerOf(page)->lastScrollOffset() - 2500) < 1);
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
        QTRY_COMPARE(HistoryManager::readList(HistoryManager::kHistoryKey).size(), 1);
        const PageState saved = HistoryManager::readList(HistoryManager::kHistoryKey).first();
        QCOMPARE(saved.pageType, u"Book"_s);
        QCOMPARE(saved.pageId, u"10"_s);
        QVERIFY(qAbs(saved.scrollPosition - 2500) < 1);
        QVERIFY(saved.title.endsWith(u" Long Book"_s));
        QVERIFY(!saved.subtitle.has_value());

        page = open(10, saved.scrollPosition);
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(text(page)->property("scrollOffset").toDouble() - saved.scrollPosition) < 1, 3000);
    }
};

QTEST_MAIN(TestBookDetails)

#include "tst_book_details.moc"
