#pragma once

#include "data/database_worker.h"
#include "models/author.h"
#include "models/book.h"
#include "models/book_category.h"
#include "models/book_content.h"
#include "models/book_details.h"
#include "models/book_file.h"
#include "models/mafatih_content.h"
#include "models/mafatih_section.h"
#include "models/mafatih_topic.h"
#include "models/mafatih_topic_page.h"
#include "models/post.h"
#include "models/post_link.h"
#include "models/post_category.h"
#include "models/post_file.h"
#include "models/search_query.h"
#include "models/text_entity.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

struct sqlite3;
struct NormalizedContent;
struct SearchResult;

// The one access object of the content database. The connection is opened
// on first use (copying the packaged database when it is missing) and kept
// for the life of the process. Every operation returns a future; its
// statements run on the database worker in the order the operations were
// called, and a failure arrives as AppError carrying the message.
class DatabaseHelper
{
public:
    static DatabaseHelper &instance();

    // The open connection, opening it first when needed. Callers that ask
    // while the first opening is under way share that one opening.
    QFuture<sqlite3 *> database();

    // Runs `work` on the database worker with the open connection.
    template<class T>
    QFuture<T> run(std::function<T(sqlite3 *)> work)
    {
        QFuture<sqlite3 *> db = database();
        // The worker runs one task at a time in queue order, so the opening
        // queued before (or already done) has finished when this runs;
        // result() rethrows its failure.
        return DatabaseWorker::run([db, work = std::move(work)]() -> T { return work(db.result()); });
    }

    // Post catalogue.
    QFuture<QList<PostCategory>> getRootCategories(const QString &languageCode);
    QFuture<QList<PostCategory>> getAllCategories(const QString &languageCode);
    QFuture<QList<PostCategory>> getSubcategories(qint64 parentId);
    QFuture<QList<Post>> getPostsByCategory(qint64 categoryId);
    QFuture<std::optional<Post>> getPostDetailsById(qint64 postId);
    QFuture<std::optional<Post>> getNextPost(qint64 postId, qint64 categoryId);
    QFuture<std::optional<Post>> getPreviousPost(qint64 postId, qint64 categoryId);
    // The same neighbours, reading only their id and title.
    QFuture<std::optional<PostLink>> getNextPostLink(qint64 postId, qint64 categoryId);
    QFuture<std::optional<PostLink>> getPreviousPostLink(qint64 postId, qint64 categoryId);
    // The title, the annotations and the first whole lines of a post's body
    // (at most `maxUnits` UTF-16 units), without reading the rest of it.
    QFuture<PostOpening> getPostOpening(qint64 postId, int maxUnits);
    QFuture<QList<TextEntity>> getTextEntitiesForPost(qint64 postId);
    QFuture<QList<PostFile>> getPostFiles(qint64 postId);

    // Library catalogue.
    QFuture<BookDetails> getBookDetails(qint64 bookId);
    QFuture<std::optional<BookContent>> getBookContent(qint64 bookId);
    // The book and the first whole lines of its text within `maxUnits`
    // UTF-16 units (none when its first line is longer), reading no more
    // of the text than that. Fails as getBookDetails does without a book.
    QFuture<BookOpening> getBookOpening(qint64 bookId, int maxUnits);
    QFuture<QList<BookFile>> getBookFiles(qint64 bookId);
    QFuture<QList<Book>> getBooksByCategory(qint64 bookCategoryId);
    QFuture<QList<Book>> getBooksByAuthor(qint64 authorId);
    QFuture<QList<BookCategory>> getParentBookCategoriesByLanguageCode(const QString &languageCode);
    QFuture<QList<Author>> getAuthorsByLanguageCode(const QString &languageCode);

    // Prayer-book catalogue.
    QFuture<QList<MafatihSection>> getAllMafatihSections();
    QFuture<QList<MafatihTopic>> getTopicsBySectionId(qint64 sectionId);
    QFuture<std::optional<MafatihTopic>> getMafatihTopicById(qint64 topicId);
    QFuture<std::optional<MafatihTopic>> getNextTopic(const MafatihTopic &topic);
    QFuture<std::optional<MafatihTopic>> getPreviousTopic(const MafatihTopic &topic);
    QFuture<QList<MafatihContent>> getContentsByTopicId(qint64 topicId);
    // The four reads above for one topic as one task: the reader gets its
    // page with one hop back to the interface thread instead of four.
    QFuture<MafatihTopicPage> getMafatihTopicPage(qint64 topicId);
    // The same in two results when the topic has more than `firstRows`
    // rows: the topic, its neighbours and its first rows (complete false),
    // then a page holding only the rest of the rows. One statement on the
    // worker, so both come from the same read.
    QFuture<MafatihTopicPage> getMafatihTopicPageInSteps(qint64 topicId, int firstRows);

    // Global search over the index (database_helper_search.cpp).
    // Which way the matching index rows are found: the side trigram index
    // when it is ready and the pattern allows it, else the scan; or always
    // the scan (the reference the index path is checked against).
    enum class SearchPath { Best, Scan };
    QFuture<QList<SearchResult>> search(const QString &normalizedQuery, const QString &languageCode,
                                        SearchPath path = SearchPath::Best);
    // The same hits as they are found: each result of the future is the
    // next batch, in index order. The first kInlineSnippets hits carry
    // their snippets; the later ones come with an empty snippet, which
    // searchSnippets() makes when a screen needs it. Cancelling the future
    // stops the work on the worker, inside a running statement too.
    static constexpr int kInlineSnippets = 20;
    QFuture<QList<SearchResult>> searchStream(const QString &normalizedQuery, const QString &languageCode,
                                              SearchPath path = SearchPath::Best);
    // The snippets of `hits` (their entityName and entityId), in order.
    QFuture<QStringList> searchSnippets(const QList<SearchResult> &hits, const QString &normalizedQuery);

    // The search of the search screen, over everything: the query as typed,
    // folded on the worker (SearchQuery, cut to its longest). First the
    // groups of the index, each in index order and every index row once:
    // the rows holding the whole query, then the classic rule's rows, then
    // those holding every remaining word; then, with `prayerBook`, the
    // prayer book's topics that searchMafatihTopics finds for the typed
    // text, as hits of kind "MafatihTopic". In batches as searchStream
    // gives them (snippets centred by SearchSnippet). A query whose own
    // text SQLite cannot take fails with SearchQueryError.
    QFuture<QList<SearchResult>> searchEverything(const QString &typedQuery, const QString &languageCode,
                                                  SearchPath path = SearchPath::Best, bool prayerBook = true);
    // The snippets of hits of searchEverything (any kind), in order.
    QFuture<QStringList> searchEverythingSnippets(const QList<SearchResult> &hits, const QString &typedQuery,
                                                  const QString &languageCode);

    // Prayer-book search.
    // Topics whose title, row text or translation holds `text` as LIKE
    // '%text%' matches it. Best: from the prayer book's text in memory
    // (built on the first search or by prepareMafatihSearch()) when the
    // text has no wildcard; Scan: always the statement.
    QFuture<QList<MafatihTopic>> searchMafatihTopics(const QString &text, SearchPath path = SearchPath::Best);
    // Builds that text in memory ahead of the first search (when the search
    // sheet opens); the first search then waits for it behind the queue.
    QFuture<void> prepareMafatihSearch();
    // Lets that text go (MafatihSearchKeeper decides when), after the work
    // already queued; the next search reads it again.
    QFuture<void> releaseMafatihSearch();
    // Whether the text is in memory now, after the work already queued.
    QFuture<bool> isMafatihSearchLoaded();

    // The same reads on the worker, for work that already holds the connection.
    static QList<PostFile> readPostFiles(sqlite3 *db, qint64 postId);
    static QList<TextEntity> readTextEntitiesForPost(sqlite3 *db, qint64 postId);
    static std::optional<BookContent> readBookContent(sqlite3 *db, qint64 bookId);
    static QList<BookFile> readBookFiles(sqlite3 *db, qint64 bookId);

    // Tests and benchmarks: forget the connection (closing it) so that the
    // next operation starts again from the existence test.
    static void resetForTesting();

private:
    DatabaseHelper() = default;
    // Drops the prayer book's text in memory (with the connection it came from).
    static void forgetMafatihSearch();
    static sqlite3 *openOnWorker();

    // The steps of search(), run on the worker (database_helper_search.cpp).
    static QList<NormalizedContent> _searchNormalizedContent(sqlite3 *db, const QString &normalizedQuery,
                                                             const QString &languageCode);
    // The hit of an index row with its title and additional data; the
    // snippet only when `withSnippet`.
    static std::optional<SearchResult> _processPost(sqlite3 *db, const NormalizedContent &indexRow,
                                                    const QString &normalizedQuery, bool withSnippet = true);
    static std::optional<SearchResult> _processBookContent(sqlite3 *db, const NormalizedContent &indexRow,
                                                           const QString &normalizedQuery,
                                                           bool withSnippet = true);
    static QString _extractSnippet(const QString &text, const QString &normalizedQuery);
    // Every hit in order to `each` (false stops); snippets only for the
    // first `inlineSnippets` hits. `cancelled` is polled between rows and
    // inside statements.
    static void _runSearch(sqlite3 *db, const QString &normalizedQuery, const QString &languageCode,
                           SearchPath path, int inlineSnippets, const std::function<bool()> &cancelled,
                           const std::function<bool(SearchResult &&)> &each);
    static QString _snippetOf(sqlite3 *db, const SearchResult &hit, const QString &normalizedQuery);
    // searchEverything's work on the worker (database_helper_search.cpp).
    static void _runEverything(sqlite3 *db, const SearchQuery &query, const QString &languageCode,
                               SearchPath path, bool prayerBook, int inlineSnippets,
                               const std::function<bool()> &cancelled,
                               const std::function<bool(SearchResult &&)> &each);
    static QString _snippetFor(sqlite3 *db, const SearchResult &hit, const SearchQuery &query,
        SearchQuery::Group group = SearchQuery::WholeGroup);
    // The topics searchMafatihTopics gives, on the worker (database_helper_mafatih.cpp).
    static QList<MafatihTopic> _findMafatihTopics(sqlite3 *db, const QString &text);
    friend class DatabaseSearchProbe; // tests and benchmarks time and check the steps apart

    std::atomic<sqlite3 *> m_slot{nullptr};
    QMutex m_openingMutex;
    QFuture<sqlite3 *> m_opening;
};
