/*
 * Turns typed text into a list of hits that fills while the search still runs. Typing restarts a
 * timer whose end leads to _performSearch; searchNow skips the wait. Hits arrive in batches
 * through a watcher at onBatches, and onFinished either keeps them as the last good list or puts
 * the previous good list back. Replies arrive later on the event loop, so they carry the value of
 * m_generation they were asked under; a new search or a clearing raises it, and replies with an
 * older value are dropped.
 */
#include "search_controller.h"

#include "data/database_helper.h"
#include "data/search_index.h"
#include "helper/console_log.h"
#include "config/preferences.h"
#include "helper/when_finished.h"
#include "locale_provider.h"

#include <QFile>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kPostScreen = QStringLiteral("qrc:/qt/qml/Velorin/PostDetailScreen.qml");
const QString kBookScreen = QStringLiteral("qrc:/qt/qml/Velorin/BookDetailsPage.qml");
const QString kPrayerTopicScreen = QStringLiteral("qrc:/qt/qml/Velorin/MafatihContentPage.qml");

// Picks the locale whose digits and percent sign the count texts use; a code other than "fa" or
// "ar" falls back to English.
QLocale localeFor(const QString &code)
{
    if (code == u"fa")
        return QLocale(QLocale::Persian, QLocale::Iran);
    if (code == u"ar")
        return QLocale(QLocale::Arabic, QLocale::SaudiArabia);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Snippets are asked for a few cards at a time, ahead of the one shown.
constexpr int kSnippetsPerRequest = 20;

} // namespace

SearchController::SearchController(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    // Runs when typing has paused. An emptied field clears the list instead of searching for
    // nothing.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_pendingText.isEmpty())
            _performSearch(m_pendingText);
        else
            clearResults();
    });
    // Both signals of the model are passed on as one, so the count texts are read again whichever
    // of them fires.
    connect(&m_results, &SearchResultsModel::countChanged, this, &SearchController::countsChanged);
    connect(&m_results, &SearchResultsModel::countsChanged, this, &SearchController::countsChanged);
    m_recent = Preferences::recentSearches();
    // Asked from inside the view's reading of a row: answered after it.
    connect(&m_results, &SearchResultsModel::snippetWanted, this, &SearchController::fetchSnippets,
        Qt::QueuedConnection);
    SearchIndex &index = SearchIndex::instance();
    connect(&index, &SearchIndex::stateChanged, this, &SearchController::indexChanged);
    connect(&index, &SearchIndex::progressChanged, this, &SearchController::indexChanged);
    _initializeSearchSystem();
}

SearchController::~SearchController()
{
    // Closing the screen stops its search; nothing of it arrives later.
    m_timer.stop();
    m_running.cancel();
}

// m_preparing covers only the set-up done here, not the building of the index, which
// indexPreparing reports. The language code is read once and goes into the service, the folding of
// queries and the number texts, so the three agree.
void SearchController::_initializeSearchSystem()
{
    m_preparing = true;
    emit preparingChanged();
    m_languageCode = LocaleProvider::instance()->languageCode();
    m_service = std::make_unique<SearchService>(DatabaseHelper::instance(), m_languageCode);
    // The side index is built (or checked) in the background once the
    // content database is open; until it is ready the search scans.
    whenFinished(
        this, DatabaseHelper::instance().database(), [](sqlite3 *) { SearchIndex::instance().ensure(); });
    m_preparing = false;
    emit preparingChanged();
}

void SearchController::setText(const QString &typed)
{
    // The field takes no more than this; a longer text set from elsewhere
    // is cut the same way.
    const QString text = SearchQuery::bounded(typed);
    // Compared after the cut, so a text that differs only beyond the limit starts no new wait.
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    _onSearchTextChanged(text);
}

void SearchController::setDelay(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit delayChanged();
}

void SearchController::_onSearchTextChanged(const QString &text)
{
    // The timer's handler reads this when the wait ends, so of several quick changes only the last
    // one is searched.
    m_pendingText = text;
    m_timer.start(); // a running wait starts over
}

void SearchController::searchNow()
{
    // A wait still running would otherwise start the same search again a moment later.
    m_timer.stop();
    if (m_text.isEmpty()) {
        clearResults();
    } else {
        // The timer's path goes straight to _performSearch, so text that was merely typed is not
        // added to the recent searches.
        rememberSearch();
        _performSearch(m_text);
    }
}

void SearchController::retry()
{
    // Blocks only after a failure marked as not retryable; without a failure this acts as
    // searchNow.
    if (m_failed && !m_retryable)
        return;
    searchNow();
}

void SearchController::rememberSearch()
{
    const QString text = m_text.trimmed();
    if (text.isEmpty())
        return;
    QStringList list = m_recent;
    // Removed before it is put in front, so a repeated search moves up instead of appearing twice:
    // a, b, c with "c" searched again gives c, a, b. The cut to the limit then drops the oldest.
    list.removeAll(text);
    list.prepend(text);
    saveRecent(list.mid(0, Preferences::kRecentSearchesLimit));
}

void SearchController::openRecent(const QString &text)
{
    // A changed text starts the wait, which searchNow stops at once. If the field already holds
    // this text, setText does nothing and the search still runs.
    setText(text);
    searchNow();
}

void SearchController::removeRecent(const QString &text)
{
    // Works on a copy, because saveRecent compares the new list with m_recent to see whether there
    // is anything to save.
    QStringList list = m_recent;
    if (list.removeAll(text) > 0)
        saveRecent(list);
}

void SearchController::clearRecent()
{
    if (!m_recent.isEmpty())
        saveRecent({});
}

void SearchController::saveRecent(const QStringList &list)
{
    if (list == m_recent)
        return;
    // The list in memory changes before the write, so the screen keeps it even if storing fails.
    m_recent = list;
    emit recentSearchesChanged();
    Preferences::setRecentSearches(list); // a failed write is logged there
}

void SearchController::setShowArticles(bool on)
{
    if (m_showArticles == on)
        return;
    m_showArticles = on;
    emit filtersChanged();
    _applyFilters();
}

void SearchController::setShowBooks(bool on)
{
    if (m_showBooks == on)
        return;
    m_showBooks = on;
    emit filtersChanged();
    _applyFilters();
}

void SearchController::setShowPrayerBook(bool on)
{
    if (m_showPrayerBook == on)
        return;
    m_showPrayerBook = on;
    emit filtersChanged();
    _applyFilters();
}

void SearchController::_applyFilters()
{
    // Changing a filter starts no search; the model only gets the three switches.
    m_results.setFilters(m_showArticles, m_showBooks, m_showPrayerBook);
    emit countsChanged();
}

QString SearchController::countText() const
{
    // The locale writes the digits: 12 reads "۱۲" when the code is "fa".
    return localeFor(m_languageCode).toString(m_results.count());
}

QString SearchController::articleCountText() const
{
    return localeFor(m_languageCode).toString(m_results.countOf(SearchResultsModel::Article));
}

QString SearchController::bookCountText() const
{
    return localeFor(m_languageCode).toString(m_results.countOf(SearchResultsModel::BookText));
}

QString SearchController::prayerBookCountText() const
{
    return localeFor(m_languageCode).toString(m_results.countOf(SearchResultsModel::PrayerBook));
}

QString SearchController::maxLengthText() const
{
    return localeFor(m_languageCode).toString(SearchQuery::kMaxLength);
}

bool SearchController::indexPreparing() const
{
    const SearchIndex::State state = SearchIndex::instance().state();
    return state == SearchIndex::Building;
}

QString SearchController::indexProgressText() const
{
    const QLocale locale = localeFor(m_languageCode);
    // The sign comes from the same locale as the digits, so a progress of 40 reads "40%" in
    // English.
    return locale.toString(SearchIndex::instance().progress()) + locale.percent();
}

void SearchController::setSearching(bool on)
{
    if (m_searching == on)
        return;
    m_searching = on;
    emit searchingChanged();
}

void SearchController::setFailed(bool on)
{
    if (m_failed == on)
        return;
    m_failed = on;
    emit failedChanged();
}

void SearchController::clearResults()
{
    // Whatever still runs is dropped with the lists.
    ++m_generation;
    m_running.cancel();
    if (m_watcher) {
        // deleteLater leaves the watcher alive until the event loop gets to it, so it is cut off
        // first.
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    // Emptied too, or a later search that fails would bring back hits from before the clearing.
    m_lastGood.clear();
    m_results.setAll({});
    setFailed(false);
    setSearching(false);
    emit countsChanged();
}

void SearchController::_performSearch(const QString &text)
{
    // The search this one replaces stops on the worker and its hits are
    // never shown: its watcher goes, and the generation moves on.
    const quint64 generation = ++m_generation;
    m_running.cancel();
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
    }
    setFailed(false);
    // The list on screen is left alone here: the old hits stay until the first batch or the end of
    // this search, so it does not flash empty between two searches.
    setSearching(true);
    // Snippets are fetched later with this text, since by then the field may hold another one.
    m_runningText = text;
    m_gotFirstBatch = false;
    m_streamed = 0;
    emit searchStarted(text);
    // What the snippets mark, folded on a pool thread like the query itself.
    whenFinished(this, QtConcurrent::run(&SearchQuery::fold, text, m_languageCode),
        [this, generation](const SearchQuery &query) {
            if (generation == m_generation)
                m_results.setMarkQuery(query);
        });

    m_running = m_service->stream(text); // the field's text, untrimmed
    m_watcher = new QFutureWatcher<QList<SearchResult>>(this);
    connect(m_watcher, &QFutureWatcherBase::resultsReadyAt, this, [this, generation](int begin, int end) {
        if (generation == m_generation)
            onBatches(begin, end);
    });
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this, generation] {
        if (generation == m_generation)
            onFinished();
    });
    // Set only after both connections stand: a future that already has results reports them from
    // here on, and none is missed.
    m_watcher->setFuture(m_running);
}

void SearchController::onBatches(int begin, int end)
{
    // The range is half open, so the result at end belongs to a later call. m_streamed runs on
    // across batches: were the limit 20 and each batch 15 hits long, the whole first batch and the
    // first 5 hits of the second would count as ready.
    QList<SearchResultsModel::Item> items;
    for (int i = begin; i < end; ++i) {
        for (const SearchResult &hit : m_running.resultAt(i)) {
            // The stream makes the snippets of its first hits itself.
            const bool ready = m_streamed < DatabaseHelper::kInlineSnippets;
            items.append({hit, ready, ready});
            ++m_streamed;
        }
    }
    // The first hits of the new search replace the old list at once; the
    // rest is appended below them.
    if (!m_gotFirstBatch) {
        m_gotFirstBatch = true;
        m_results.setAll(items);
    } else {
        m_results.append(items);
    }
    emit countsChanged();
}

void SearchController::onFinished()
{
    QFutureWatcher<QList<SearchResult>> *watcher = m_watcher;
    // Cleared so that the next search does not touch a watcher on its way out. It is released with
    // deleteLater because this runs inside its own finished signal.
    m_watcher = nullptr;
    if (watcher)
        watcher->deleteLater();
    QString failure;
    bool retryable = true;
    // A future that carries an exception also counts as canceled. Waiting on it rethrows that
    // exception; if nothing is thrown it was a plain cancel, and the text "Canceled" stands.
    if (m_running.isCanceled()) {
        try {
            m_running.waitForFinished(); // throws the failure the search carries
            failure = QStringLiteral("Canceled");
        } catch (const SearchQueryError &e) {
            failure = e.message();
            // Only this kind of failure bars retry(); the handlers below leave it open.
            retryable = false;
        } catch (const AppError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Unknown failure");
        }
    }
    if (!failure.isEmpty()) {
        // Said to the user, with a retry; the last good hits stay.
        ConsoleLog::write(QStringLiteral("Search failed: ") + failure);
        // This also removes the hits the failed search had already streamed into the list.
        m_results.setAll(m_lastGood);
        // Set before setFailed, so that handlers of failedChanged read the value that belongs to
        // this failure.
        m_retryable = retryable;
        setFailed(true);
        emit failedChanged(); // retryable may change alone
        setSearching(false);
        emit countsChanged();
        return;
    }
    // Without a batch nothing has replaced the previous search's hits yet, so they are removed
    // here.
    if (!m_gotFirstBatch)
        m_results.setAll({});
    // Kept for the case that the next search fails.
    m_lastGood = m_results.all();
    setSearching(false);
    emit countsChanged();
}

void SearchController::fetchSnippets(int allIndex)
{
    // Asks for the missing snippets from allIndex on, at most kSnippetsPerRequest of them; an
    // empty answer means there is nothing to fetch.
    const QList<int> wanted = m_results.takeMissingSnippets(allIndex, kSnippetsPerRequest);
    if (wanted.isEmpty())
        return;
    QList<SearchResult> hits;
    // These indexes count in the full list of hits, not in the rows left by the filters.
    for (int i : wanted)
        hits.append(m_results.all().at(i).hit);
    // Read but not raised: a snippet request belongs to the running search, and several may be
    // under way together. A new search makes them all stale.
    const quint64 generation = m_generation;
    const int first = wanted.first();
    whenFinished(this, m_service->snippets(hits, m_runningText),
        [this, generation, first](const QStringList &snippets) {
            if (generation == m_generation)
                m_results.setSnippets(first, snippets);
        });
}

// Gives the screen to open for a shown row, as its address and start properties; an empty map
// means there is nothing to open. The row counts the hits as filtered, unlike the index in
// fetchSnippets.
QVariantMap SearchController::navigationFor(int row) const
{
    if (row < 0 || row >= m_results.count())
        return {};
    const SearchResult &hit = m_results.shownAt(row);
    const QString query = m_text.trimmed();
    if (hit.entityName == u"Post") {
        return {{QStringLiteral("url"), kPostScreen},
            {QStringLiteral("properties"),
                QVariantMap{{QStringLiteral("postId"), hit.entityId},
                    {QStringLiteral("pageType"), QStringLiteral("Post")},
                    {QStringLiteral("initialScrollPosition"), 0}, {QStringLiteral("searchQuery"), query}}}};
    }
    if (hit.entityName == u"MafatihTopic") {
        // The topic opens as the prayer book's search sheet opens it, with
        // the query highlighted in its text.
        const QVariantMap properties{{QStringLiteral("topicId"), hit.entityId},
            {QStringLiteral("pageType"), QStringLiteral("Mafatih")}, {QStringLiteral("initialScrollPosition"), 0},
            {QStringLiteral("searchQuery"), query}};
        return {{QStringLiteral("url"), kPrayerTopicScreen}, {QStringLiteral("properties"), properties}};
    }
    // For the check, mid(3) cuts "qrc" from the address and leaves ":/qt/...", the form in which
    // QFile finds resources.
    if (hit.entityName == u"BookContent") {
        // Until the book reader is part of the program, a book hit opens nothing.
        if (!QFile::exists(kBookScreen.mid(3)))
            return {};
        // bookId() can throw; such a hit then opens nothing instead of letting the exception reach
        // the caller.
        qint64 bookId = 0;
        try {
            bookId = hit.bookId();
        } catch (const AppError &) {
            return {};
        }
        return {{QStringLiteral("url"), kBookScreen},
            {QStringLiteral("properties"),
                QVariantMap{{QStringLiteral("bookId"), bookId},
                    {QStringLiteral("pageType"), QStringLiteral("Book")},
                    {QStringLiteral("initialScrollPosition"), 0}, {QStringLiteral("searchQuery"), query}}}};
    }
    // A hit of another kind has no screen here.
    return {};
}
