#pragma once

#include "models/row.h"

#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

// A trigram index over the texts of the search index (NormalizedContent),
// kept in a database of the program's own in its data folder; the content
// database is never written. It is built in the background at a lowered
// priority, one builder per folder, tied to the version of the content
// database it was built from, and checked whenever it is opened (SQLite's
// and FTS5's checks, its counts, a checksum of what it holds); it is
// rebuilt when the content changes or on any doubt. Until it is ready the
// global search scans, so it only ever makes a search faster.
//
// It finds candidates only: every candidate row is matched again with the
// exact LIKE of the scan, and candidates come in the scan's order (rowid
// order within the language), so hits are the same whichever way they are
// found. Long texts are indexed in overlapping pieces, so that a match of
// bounded length is confirmed by reading one piece, not a whole book.
class SearchIndex : public QObject
{
    Q_OBJECT
public:
    enum State { Absent, Building, Ready, Failed };
    Q_ENUM(State)

    static SearchIndex &instance();

    // Checks the side database against the content database and builds it
    // when it is missing, old or damaged. Safe to call again; does nothing
    // while a build runs. The content database must be openable (it is
    // opened read-only, apart from the search's own connection).
    void ensure();

    State state() const { return m_state.load(); }
    // While building: 0..100.
    int progress() const { return m_progress.load(); }

    // The folder that holds the side database (default: <app data>/search).
    static void setDirectory(const QString &path);
    static QString directory();
    static QString indexPath();
    // Held by the one process that builds in the folder.
    static QString lockPath();

    // On the database worker, for the search: when the index is ready for
    // `contentDb` and the pattern "%query%" has three literal characters
    // in a row, hands every index row of the language that matches, in
    // scan order, to `each` (selecting `columns` of `NormalizedContent nc`)
    // and returns true. Returns false, having handed nothing, when the
    // caller must scan instead. A failure of the side database marks it
    // damaged (a rebuild follows) and also returns false.
    static bool forEachCandidate(sqlite3 *contentDb, const QString &normalizedQuery,
        const QString &languageCode, const std::function<bool()> &cancelled, const QString &columns,
        const std::function<bool(const Row &)> &each);

    // Hands `each` the rows of the language that hold every one of `words`
    // the index can answer for, by rowid ascending (scan order), one at a
    // time as they are found, until it returns false: each such word is
    // matched as LIKE "%word%" inside the pieces of the row that may hold
    // it, the texts not read whole. A row whose piece could not be read is
    // handed unchecked, for the caller to match whole. The words the index
    // cannot answer for (too short, too common, or longer than a piece's
    // overlap) are put in `unanswered`, before the first row, for the
    // caller to match in every row. Returns false, having handed nothing,
    // when it answers for none of them (the caller scans).
    struct WordRow
    {
        qint64 id;
        bool checked;
    };
    static bool forEachRowWithWords(sqlite3 *contentDb, const QStringList &words, const QString &languageCode,
        const std::function<bool()> &cancelled, QStringList &unanswered,
        const std::function<bool(const WordRow &)> &each);

    // How many searches the index has answered so far (tests, benchmarks).
    static int answeredByIndex();

    // The literal runs of "%query%" that LIKE matches character for
    // character (what lies between the wildcards "%" and "_").
    static QStringList literalRuns(const QString &normalizedQuery);

    // A key that changes whenever the content database at `path` does.
    static QString contentVersion(const QString &path);

    // Stops a running build (within a few milliseconds: every statement of
    // the build looks for the stop) and waits for it; the program calls
    // it on quitting.
    void stop();

    // Tests: waits until no build runs; forgets the state and the search's
    // connection (on the worker) so that the next ensure() starts over.
    void waitForIdle();
    void resetForTesting();
    // Screenshots: a build that starts while `percent` is 0..100 reports
    // that progress and waits until this is called again with -1.
    static void holdBuildForTesting(int percent);
    // Benchmarks: while paused, a running build waits between two pieces
    // of text; buildWaitingForTesting() says it does. The priority is the
    // one the next build starts with (default: LowPriority, a normal thread
    // with a higher niceness).
    static void pauseBuildForTesting(bool pause);
    static bool buildWaitingForTesting();
    static void setBuildPriorityForTesting(QThread::Priority priority);
    // The pieces [start, start + length) of a UTF-8 text that is indexed in
    // pieces of about `pieceBytes` bytes sharing `overlap` characters; none
    // when it is indexed whole (it fits in one, or holds a NUL or ill-formed
    // UTF-8, or `pieceBytes` is under 4 * overlap + 4).
    static QList<std::pair<int, int>> pieces(QByteArrayView utf8, int pieceBytes, int overlap);
    // Tests: builds from now on cut long texts into pieces of about
    // `bytes` bytes overlapping by `overlap` characters (0, 0: as shipped).
    static void setPiecesForTesting(int bytes, int overlap);

signals:
    void stateChanged();
    void progressChanged();

private:
    SearchIndex();
    ~SearchIndex() override;
    void build(const QString &contentPath, QThread::Priority priority);
    struct Filled
    {
        bool usable = false;
        int overlap = 0;
        QList<qint64> languages;
    };
    // The steps of a build: the texts into the tables, then the tables
    // merged; progress goes 0..90 through the first, on to 99 through the
    // second.
    Filled fill(sqlite3 *contentDb, sqlite3 *sideDb);
    void merge(sqlite3 *sideDb, const QList<qint64> &languages);
    void reportProgress(int percent);
    void setState(State state);
    void markDamaged();
    // The first step of an answer: the index rows that may match (pieces
    // of texts), in scan order. False when the caller must scan instead.
    struct Gathered;
    static bool gather(sqlite3 *contentDb, const QString &normalizedQuery, const QString &languageCode,
        const std::function<bool()> &cancelled, Gathered &out);

    std::atomic<State> m_state{Absent};
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_stop{false};
    QMutex m_threadMutex;
    QThread *m_thread = nullptr;
    // The content version the ready index belongs to.
    QString m_readyVersion;
    mutable QMutex m_versionMutex;
};
