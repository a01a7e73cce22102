/*
 * Turns a list of page states into rows for the cards and keeps the view's rows in step when a new
 * list arrives. data() hands out stored fields as they are and has the static helpers format the
 * icon, scroll and time texts. setStates() is the one place the list changes, and it reports
 * removals and insertions instead of a reset.
 */
#include "page_state_list_model.h"

#include "helper/app_utils.h"
#include "locale_provider.h"

#include <algorithm>

QVariant PageStateListModel::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index, or one of another model, ends here, before at() is
    // reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PageState &s = m_states.at(index.row());
    switch (role) {
    case PageTypeRole:
        return s.pageType;
    case PageIdRole:
        return s.pageId;
    case TitleRole:
        return s.title;
    case SubtitleRole:
        return s.subtitle.value_or(QString());
    case HasSubtitleRole:
        return s.subtitle.has_value();
    case ScrollTextRole:
        return scrollText(s.scrollPosition);
    case TimeTextRole:
        return timeText(s);
    case IconNameRole:
        return iconName(s.pageType);
    case IconLetterRole:
        return iconLetter(s.pageType);
    default:
        return {};
    }
}

QHash<int, QByteArray> PageStateListModel::roleNames() const
{
    return {{PageTypeRole, "pageType"}, {PageIdRole, "pageId"}, {TitleRole, "title"},
        {SubtitleRole, "subtitle"}, {HasSubtitleRole, "hasSubtitle"}, {ScrollTextRole, "scrollText"},
        {TimeTextRole, "timeText"}, {IconNameRole, "iconName"}, {IconLetterRole, "iconLetter"}};
}

// Finds the equal entries at both ends and replaces what lies between. From A B C D to A C D the
// prefix is 1 and the suffix 2, so removedLast is 1 and insertedLast is 0: row 1 is removed and
// nothing is inserted.
void PageStateListModel::setStates(const QList<PageState> &states)
{
    // A reload usually differs from what is shown by one removed or one
    // added entry: change only that stretch, so the cards around it stay
    // (and a list of a thousand bookmarks is not built again).
    const qsizetype oldSize = m_states.size();
    const qsizetype newSize = states.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_states.at(prefix) == states.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix stops where the prefix ended, so no entry is counted twice. From A A to A the
    // prefix takes the one new entry and the suffix stays 0.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
        && m_states.at(oldSize - 1 - suffix) == states.at(newSize - 1 - suffix))
        ++suffix;
    const int removedLast = int(oldSize - suffix - 1);
    const int insertedLast = int(newSize - suffix - 1);
    if (removedLast >= prefix) {
        beginRemoveRows({}, int(prefix), removedLast);
        m_states.remove(prefix, removedLast - prefix + 1);
        endRemoveRows();
    }
    if (insertedLast >= prefix) {
        beginInsertRows({}, int(prefix), insertedLast);
        // The gap is opened with default states and filled before endInsertRows(), so the view is
        // told of the new rows once they hold their values.
        m_states.insert(prefix, insertedLast - prefix + 1, PageState());
        std::copy(states.begin() + prefix, states.begin() + insertedLast + 1, m_states.begin() + prefix);
        endInsertRows();
    }
    // An entry replaced by another changes rows but not the count.
    if (newSize != oldSize)
        emit countChanged();
}

QString PageStateListModel::iconName(const QString &pageType)
{
    if (pageType == u"Book")
        return QStringLiteral("library_books");
    if (pageType == u"Post")
        return QStringLiteral("article");
    if (pageType == u"Mafatih")
        return QStringLiteral("eco");
    return {};
}

QString PageStateListModel::iconLetter(const QString &pageType)
{
    if (pageType.isEmpty())
        return {};
    // A whole code point, so a type that starts outside the BMP keeps its letter.
    const qsizetype n = pageType.at(0).isHighSurrogate() && pageType.size() > 1 ? 2 : 1;
    return pageType.left(n).toUpper();
}

QString PageStateListModel::scrollText(double scrollPosition)
{
    return QString::number(scrollPosition, 'f', 1);
}

QString PageStateListModel::timeText(const PageState &state)
{
    const LocaleProvider *locale = LocaleProvider::instance();
    // Without a locale provider the date is written in the default language.
    const QString code = locale ? locale->languageCode() : LocaleProvider::kDefault;
    QDateTime when = state.timestamp.dateTime;
    // A time not marked as UTC is shown as stored.
    if (state.timestamp.utc)
        when = when.toLocalTime();
    return AppUtils::getLocalizedDate(when, code);
}
