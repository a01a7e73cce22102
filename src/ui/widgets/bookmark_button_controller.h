#pragma once

#include "models/page_state.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The state behind BookmarkButton: whether the page is bookmarked (false
// until the store answers) and the toggle.
class BookmarkButtonController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString pageType MEMBER m_pageType NOTIFY pageChanged)
    Q_PROPERTY(QString pageId MEMBER m_pageId NOTIFY pageChanged)
    // The page state to bookmark: pageType, pageId, scrollPosition, title,
    // subtitle (absent or null for none) and timestamp (now when absent).
    Q_PROPERTY(QVariantMap pageState MEMBER m_pageState NOTIFY pageChanged)
    Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY bookmarkedChanged)
public:
    explicit BookmarkButtonController(QObject *parent = nullptr) : QObject(parent) {}

    bool bookmarked() const { return m_bookmarked; }
    Q_INVOKABLE void toggle();

    static PageState pageStateFromMap(const QVariantMap &map);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void pageChanged();
    void bookmarkedChanged();
    // The change could not be saved; `message` says why.
    void failed(const QString &message);

private:
    void setBookmarked(bool value);

    QString m_pageType;
    QString m_pageId;
    QVariantMap m_pageState;
    bool m_bookmarked = false;
};
