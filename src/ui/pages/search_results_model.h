#pragma once

#include "helper/search_snippet.h"
#include "models/search_query.h"
#include "models/search_result.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The hits of the search screen: every hit of the search on screen ("all
// results"), and the rows shown, those that pass the three filters
// (articles, book texts, prayer-book topics), in the same order. Hits
// arrive in batches and are appended, so the list grows at its end and
// never jumps. A hit's snippet may come later than the hit; it is shown on
// one line of words (line breaks as spaces) with the query's places in it.
class SearchResultsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        EntityIdRole = Qt::UserRole + 1,
        EntityNameRole,
        IsPostRole, // "Post"; any other kind shows as a book content
        TitleRole,
        SnippetRole,
        SnippetReadyRole,
        KindRole, // "post", "book" or "prayer"
        // The query's places in the snippet: a list of [start, end].
        SnippetMarksRole,
    };
    enum Kind { Article, BookText, PrayerBook, Other };

    struct Item
    {
        SearchResult hit;
        bool snippetReady = false;
        bool snippetAsked = false;
    };

    explicit SearchResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_shown.size()); }
    int allCount() const { return int(m_all.size()); }
    const QList<Item> &all() const { return m_all; }
    const SearchResult &shownAt(int row) const { return m_all.at(m_shown.at(row)).hit; }
    int allIndexOf(int row) const { return m_shown.at(row); }

    void setAll(const QList<Item> &items);
    void append(const QList<Item> &items);
    void setFilters(bool showArticles, bool showBooks, bool showPrayerBook = true);
    // What the snippets mark (the folded query of the hits on screen).
    void setMarkQuery(const SearchQuery &query);
    // All results of one kind, whatever the filters.
    int countOf(Kind kind) const { return m_counts[kind]; }
    static Kind kindOf(const SearchResult &hit);
    // The text shown for a snippet: runs of white space as one space.
    static QString oneLine(const QString &snippet);
    // What a card shows of a snippet (on one line, starting shortly before
    // the first of the query's places) and those places in it.
    static std::pair<QString, QList<SearchSnippet::Range>> shownSnippet(
        const QString &snippet, const SearchQuery &query);
    // Snippets for all-results indexes first..first+n-1.
    void setSnippets(int first, const QStringList &snippets);
    // The all-results indexes, from `from` on, of up to `max` hits whose
    // snippet is neither there nor asked for; marks them asked.
    QList<int> takeMissingSnippets(int from, int max);

signals:
    void countChanged();
    // The counts per kind changed.
    void countsChanged();
    // A shown row's snippet is wanted and not there yet.
    void snippetWanted(int allIndex) const;

private:
    bool passes(const SearchResult &hit) const;
    void refilter();

    void recount();

    QList<Item> m_all;
    QList<int> m_shown;
    bool m_showArticles = true;
    bool m_showBooks = true;
    bool m_showPrayerBook = true;
    int m_counts[4] = {0, 0, 0, 0};
    SearchQuery m_markQuery;
};
