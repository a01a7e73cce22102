#pragma once

#include "models/page_state.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// One list of the history screen (the history or the bookmarks), one row
// per page state, as the cards show them.
class PageStateListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by HistoryBookmarkController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        PageTypeRole = Qt::UserRole + 1,
        PageIdRole,
        TitleRole,
        SubtitleRole, // "" when absent
        HasSubtitleRole, // an empty subtitle still takes its line
        ScrollTextRole, // one decimal: "250.0"
        TimeTextRole, // in the calendar of the interface language
        IconNameRole, // "" for an unknown page type
        IconLetterRole, // the type's first character, upper-cased
    };

    explicit PageStateListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_states.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setStates(const QList<PageState> &states);
    const QList<PageState> &states() const { return m_states; }

    // The card's pieces, by the page's type.
    static QString iconName(const QString &pageType);
    static QString iconLetter(const QString &pageType);
    static QString scrollText(double scrollPosition);
    // The card's time: read the interface language now (no subscription).
    static QString timeText(const PageState &state);

signals:
    void countChanged();

private:
    QList<PageState> m_states;
};
