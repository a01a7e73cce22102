/*
 * Keeps the hits in m_all and, in m_shown, the ascending m_all indexes of those that pass the
 * filters; a row is a position in m_shown. setAll and a changed filter rebuild m_shown in a model
 * reset, while append only adds rows at its end. Snippets come on demand: reading SnippetRole
 * emits snippetWanted, takeMissingSnippets hands out a run of indexes, and setSnippets stores the
 * texts and announces the shown rows among them. The counts per kind follow m_all, so filters
 * leave them alone.
 */
#include "search_results_model.h"

#include "helper/search_snippet.h"

#include <QRegularExpression>

SearchResultsModel::SearchResultsModel(QObject *parent) : QAbstractListModel(parent) { }

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    // snippetWanted carries this m_all index, not the row, so a filter change does not make it
    // point at another hit.
    const int at = m_shown.at(index.row());
    const Item &item = m_all.at(at);
    switch (role) {
    case EntityIdRole:
        return item.hit.entityId;
    case EntityNameRole:
        return item.hit.entityName;
    case IsPostRole:
        return item.hit.entityName == u"Post";
    case KindRole:
        switch (kindOf(item.hit)) {
        case Article:
            return QStringLiteral("post");
        case PrayerBook:
            return QStringLiteral("prayer");
        default:
            return QStringLiteral("book");
        }
    case SnippetMarksRole: {
        QVariantList marks;
        if (item.snippetReady)
            for (const auto &[start, end] : shownSnippet(item.hit.snippet, m_markQuery).second)
                marks.append(QVariant(QVariantList{start, end}));
        return marks;
    }
    case TitleRole:
        return item.hit.title;
    case SnippetRole:
        // Once takeMissingSnippets has marked the hit asked, repeated reads of this role no longer
        // emit.
        if (!item.snippetReady && !item.snippetAsked)
            emit snippetWanted(at);
        return shownSnippet(item.hit.snippet, m_markQuery).first;
    case SnippetReadyRole:
        return item.snippetReady;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    return {{EntityIdRole, "entityId"}, {EntityNameRole, "entityName"}, {IsPostRole, "isPost"},
        {TitleRole, "title"}, {SnippetRole, "snippet"}, {SnippetReadyRole, "snippetReady"}, {KindRole, "kind"},
        {SnippetMarksRole, "snippetMarks"}};
}

// The value also indexes m_counts, so a new kind needs a wider array; Other is counted, but
// passes() rejects it.
SearchResultsModel::Kind SearchResultsModel::kindOf(const SearchResult &hit)
{
    if (hit.entityName == u"Post")
        return Article;
    if (hit.entityName == u"BookContent")
        return BookText;
    if (hit.entityName == u"MafatihTopic")
        return PrayerBook;
    return Other;
}

QString SearchResultsModel::oneLine(const QString &snippet)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(snippet).replace(space, QStringLiteral(" "));
}

std::pair<QString, QList<SearchSnippet::Range>> SearchResultsModel::shownSnippet(
    const QString &snippet, const SearchQuery &query)
{
    // A card shows about three lines: the extract starts a little before
    // the first mark (at a word's start) so that the mark is among them.
    constexpr int kBefore = 40;
    // Marks are found after the white space is collapsed, since their positions must fit the shown
    // text.
    QString text = oneLine(snippet);
    QList<SearchSnippet::Range> marks = SearchSnippet::marks(text, query);
    if (marks.isEmpty() || marks.first().first <= kBefore + 20)
        return {text, marks};
    // With the first mark at 100, cut is 60; a space at 64 moves it to 65, and the mark lands at
    // 100 + 3 - 65 = 38, the 3 being the dots. Without a space before the mark the cut stays at
    // 60. A first mark at 60 or earlier leaves the text whole.
    qsizetype cut = marks.first().first - kBefore;
    const qsizetype space = text.indexOf(u' ', cut);
    if (space >= 0 && space < marks.first().first)
        cut = space + 1;
    text = QStringLiteral("...") + text.sliced(cut);
    for (auto &[start, end] : marks) {
        start += int(3 - cut);
        end += int(3 - cut);
    }
    return {text, marks};
}

bool SearchResultsModel::passes(const SearchResult &hit) const
{
    switch (kindOf(hit)) {
    case Article:
        return m_showArticles;
    case BookText:
        return m_showBooks;
    case PrayerBook:
        return m_showPrayerBook;
    default:
        return false;
    }
}

void SearchResultsModel::recount()
{
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    for (const Item &item : std::as_const(m_all))
        ++m_counts[kindOf(item.hit)];
}

void SearchResultsModel::setMarkQuery(const SearchQuery &query)
{
    // A new query can move the cut as well as the marks, so the text role is announced too.
    m_markQuery = query;
    if (!m_shown.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SnippetRole, SnippetMarksRole});
}

void SearchResultsModel::refilter()
{
    const int before = count();
    beginResetModel();
    m_shown.clear();
    // Walking m_all in order keeps m_shown ascending, which the binary searches in setSnippets
    // rely on.
    for (int i = 0; i < m_all.size(); ++i)
        if (passes(m_all.at(i).hit))
            m_shown.append(i);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void SearchResultsModel::setAll(const QList<Item> &items)
{
    m_all = items;
    recount();
    refilter();
    emit countsChanged();
}

void SearchResultsModel::append(const QList<Item> &items)
{
    QList<int> added;
    // The size is read before the batch joins m_all: with 10 hits held and a batch of 3 whose
    // first and third pass, added is 10 and 12.
    for (int i = 0; i < items.size(); ++i)
        if (passes(items.at(i).hit))
            added.append(int(m_all.size()) + i);
    m_all += items;
    for (const Item &item : items)
        ++m_counts[kindOf(item.hit)];
    emit countsChanged();
    if (added.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(added.size()) - 1);
    m_shown += added;
    endInsertRows();
    emit countChanged();
}

void SearchResultsModel::setFilters(bool showArticles, bool showBooks, bool showPrayerBook)
{
    if (showArticles == m_showArticles && showBooks == m_showBooks && showPrayerBook == m_showPrayerBook)
        return;
    m_showArticles = showArticles;
    m_showBooks = showBooks;
    m_showPrayerBook = showPrayerBook;
    refilter();
}

void SearchResultsModel::setSnippets(int first, const QStringList &snippets)
{
    for (int i = 0; i < snippets.size() && first + i < m_all.size(); ++i) {
        Item &item = m_all[first + i];
        item.hit.snippet = snippets.at(i);
        item.snippetReady = true;
    }
    // The shown rows among them.
    const auto lo = std::lower_bound(m_shown.cbegin(), m_shown.cend(), first);
    // With m_shown 2, 5, 9 and four snippets from index 4, lo is at 5 and hi at 9, so only row 1
    // is announced.
    const auto hi = std::lower_bound(m_shown.cbegin(), m_shown.cend(), first + int(snippets.size()));
    if (lo != hi)
        emit dataChanged(index(int(lo - m_shown.cbegin())), index(int(hi - m_shown.cbegin()) - 1),
            {SnippetRole, SnippetReadyRole, SnippetMarksRole});
}

// Returns one unbroken run, so the answer fits setSnippets as a first index and a list: if 0 is
// ready, 1 and 2 missing and 3 asked, a call from 0 gives 1 and 2. Hits hidden by the filters are
// included.
QList<int> SearchResultsModel::takeMissingSnippets(int from, int max)
{
    QList<int> out;
    for (int i = from; i < m_all.size() && out.size() < max; ++i) {
        Item &item = m_all[i];
        if (item.snippetReady || item.snippetAsked) {
            if (!out.isEmpty())
                break; // keep the run contiguous
            continue;
        }
        item.snippetAsked = true;
        out.append(i);
    }
    return out;
}
