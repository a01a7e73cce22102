#pragma once

#include "data/mafatih_search_keeper.h"
#include "search_results_model.h"
#include "services/search_service.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The state of the search screen: the field's text (at most
// SearchQuery::kMaxLength characters), the 500 ms wait after the last
// change, the running search, the three filters and the hits, and the last
// searches made. Hits arrive as they are found; a search that a newer one
// replaces is cancelled (and stopped on the database worker), and its hits
// never reach the list.
class SearchController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY preparingChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool showArticles READ showArticles WRITE setShowArticles NOTIFY filtersChanged)
    Q_PROPERTY(bool showBooks READ showBooks WRITE setShowBooks NOTIFY filtersChanged)
    Q_PROPERTY(bool showPrayerBook READ showPrayerBook WRITE setShowPrayerBook NOTIFY filtersChanged)
    // The hits of each kind, whatever the filters, in the interface's digits.
    Q_PROPERTY(QString articleCountText READ articleCountText NOTIFY countsChanged)
    Q_PROPERTY(QString bookCountText READ bookCountText NOTIFY countsChanged)
    Q_PROPERTY(QString prayerBookCountText READ prayerBookCountText NOTIFY countsChanged)
    // A failure that trying again could mend (not one of the query's own text).
    Q_PROPERTY(bool retryable READ retryable NOTIFY failedChanged)
    // The longest text the field takes, and whether the text has reached it.
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(QString maxLengthText READ maxLengthText CONSTANT)
    Q_PROPERTY(bool atMaxLength READ atMaxLength NOTIFY textChanged)
    // The last searches made, newest first, kept in the preferences.
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged)
    Q_PROPERTY(SearchResultsModel *results READ results CONSTANT)
    Q_PROPERTY(int allCount READ allCount NOTIFY countsChanged)
    // The number of shown hits in the digits of the interface language.
    Q_PROPERTY(QString countText READ countText NOTIFY countsChanged)
    // The side index is being built: the search answers by scan meanwhile.
    Q_PROPERTY(bool indexPreparing READ indexPreparing NOTIFY indexChanged)
    Q_PROPERTY(QString indexProgressText READ indexProgressText NOTIFY indexChanged)
    // The wait after the last keystroke (500 ms).
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
public:
    explicit SearchController(QObject *parent = nullptr);
    ~SearchController() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool preparing() const { return m_preparing; }
    bool searching() const { return m_searching; }
    bool failed() const { return m_failed; }
    bool showArticles() const { return m_showArticles; }
    void setShowArticles(bool on);
    bool showBooks() const { return m_showBooks; }
    void setShowBooks(bool on);
    bool showPrayerBook() const { return m_showPrayerBook; }
    void setShowPrayerBook(bool on);
    QString articleCountText() const;
    QString bookCountText() const;
    QString prayerBookCountText() const;
    bool retryable() const { return m_failed && m_retryable; }
    int maxLength() const { return SearchQuery::kMaxLength; }
    QString maxLengthText() const;
    bool atMaxLength() const { return m_text.size() >= SearchQuery::kMaxLength; }
    QStringList recentSearches() const { return m_recent; }
    SearchResultsModel *results() { return &m_results; }
    int allCount() const { return m_results.allCount(); }
    QString countText() const;
    bool indexPreparing() const;
    QString indexProgressText() const;
    int delay() const { return m_timer.interval(); }
    void setDelay(int ms);

    const QString &languageCode() const { return m_languageCode; }

    // Every change of the field: the search runs once the wait is over.
    Q_INVOKABLE void _onSearchTextChanged(const QString &text);
    // The search button and Enter: at once (an empty field clears).
    Q_INVOKABLE void searchNow();
    // "Retry" after a failure: the field's text again (never for a failure
    // of the query's own text, which can only fail again).
    Q_INVOKABLE void retry();
    // The field's text, trimmed, becomes the newest recent search (the
    // search button, Enter, opening a hit).
    Q_INVOKABLE void rememberSearch();
    // A recent search searched again at once.
    Q_INVOKABLE void openRecent(const QString &text);
    Q_INVOKABLE void removeRecent(const QString &text);
    Q_INVOKABLE void clearRecent();
    // Where a shown hit opens: {url, properties}, or an empty map when it
    // opens nothing (another kind, or a reader that is not there).
    Q_INVOKABLE QVariantMap navigationFor(int row) const;

    void _performSearch(const QString &text);

signals:
    void textChanged();
    void preparingChanged();
    void searchingChanged();
    void failedChanged();
    void filtersChanged();
    void countsChanged();
    void indexChanged();
    void delayChanged();
    void recentSearchesChanged();
    // A search was started for `text` (as typed).
    void searchStarted(const QString &text);

private:
    void _initializeSearchSystem();
    void _applyFilters();
    void clearResults();
    void setSearching(bool on);
    void setFailed(bool on);
    void onBatches(int begin, int end);
    void onFinished();
    void fetchSnippets(int allIndex);
    void saveRecent(const QStringList &list);

    QString m_text;
    QString m_languageCode;
    bool m_preparing = false;
    std::unique_ptr<SearchService> m_service;
    bool m_searching = false;
    bool m_failed = false;
    bool m_showArticles = true;
    bool m_showBooks = true;
    bool m_showPrayerBook = true;
    bool m_retryable = true;
    QStringList m_recent;
    // The prayer book's text stays in memory while the screen searches it.
    MafatihSearchHold m_prayerBookHold;
    SearchResultsModel m_results;
    QList<SearchResultsModel::Item> m_lastGood; // the hits of the last completed search
    QTimer m_timer;
    QString m_pendingText;

    quint64 m_generation = 0;
    QString m_runningText;
    QFuture<QList<SearchResult>> m_running;
    QFutureWatcher<QList<SearchResult>> *m_watcher = nullptr;
    bool m_gotFirstBatch = false;
    int m_streamed = 0;
};
