#pragma once

#include "data/mafatih_search_keeper.h"
#include "models/mafatih_topic.h"

#include <QFuture>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The prayer-book search sheet: a text of three characters or more is
// looked up 300 ms after it was typed, by title and by the text and
// translation of the rows, with the text exactly as typed. Shorter texts
// clear the results at once and query nothing.
//
// Searches are neither cancelled nor awaited, but the results of an older
// text never replace those of a newer one: a reply is applied only when no
// later search has been applied (or cleared) before it.
class MafatihSearchController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    // MafatihTopicView maps, in the order received.
    Q_PROPERTY(QVariantList results READ results NOTIFY stateChanged)
    // What the result area shows: "searching", "results", "none" or "hint".
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)
public:
    static constexpr int kMinimumLength = 3;
    static constexpr int kWaitMs = 300;
    using SearchFunction = std::function<QFuture<QList<MafatihTopic>>(const QString &)>;

    explicit MafatihSearchController(QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool searching() const { return m_searching; }
    QVariantList results() const { return m_results; }
    QString view() const;
    const QList<MafatihTopic> &resultList() const { return m_resultList; }

    // Tests and benchmarks look up through a function of their own.
    void setSearchFunction(SearchFunction search) { m_search = std::move(search); }

    // The field's text changed.
    Q_INVOKABLE void _onSearchChanged(const QString &text);
    // The topic the user chose, as a MafatihTopicView map.
    Q_INVOKABLE QVariantMap resultAt(int index) const;
    // The sheet closed: replies still to come change nothing.
    Q_INVOKABLE void close();

signals:
    void textChanged();
    void stateChanged();
    // A reply was applied (results or none), for the views that wait on it.
    void resultsApplied();
    // The query of a search leaves now, its wait over.
    void querySent(const QString &query);

private:
    void _performSearch(const QString &query);

    // The book's text stays in memory while the sheet is open.
    MafatihSearchHold m_hold;
    void finish(int sequence, const std::optional<QList<MafatihTopic>> &topics);

    SearchFunction m_search;
    QString m_text;
    bool m_searching = false;
    bool m_closed = false;
    int m_issued = 0; // searches started
    int m_applied = 0; // the latest search applied, or cleared past
    QList<MafatihTopic> m_resultList;
    QVariantList m_results;
};
