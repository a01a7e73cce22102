#pragma once

#include "rss_items_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state of the feed screen: the address in its field, whether a fetch
// is running, and the outcome of the last fetch (its items or its failure).
class RssFeedController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(FetchState fetchState READ fetchState NOTIFY fetchStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY fetchStateChanged)
    Q_PROPERTY(RssItemsModel *items READ items CONSTANT)
    // Lets "file:" addresses load. Only the program sets it (tests and the
    // screenshot tool); a feed opened from a link never has it.
    Q_PROPERTY(bool allowLocalFile READ allowLocalFile WRITE setAllowLocalFile NOTIFY allowLocalFileChanged)
public:
    enum FetchState {
        NotStarted,
        Running,
        Failed,
        Finished, // the items, possibly none
    };
    Q_ENUM(FetchState)

    explicit RssFeedController(QObject *parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    bool loading() const { return m_loading; }
    FetchState fetchState() const { return m_state; }
    QString errorText() const { return m_errorText; }
    RssItemsModel *items() { return &m_items; }
    bool allowLocalFile() const { return m_allowLocalFile; }
    void setAllowLocalFile(bool allow);

    // Puts the screen's address into the field and loads it.
    Q_INVOKABLE void start(const QString &feedAddress);
    // Fetches the field's text as typed; the previous outcome is dropped.
    Q_INVOKABLE void _loadRssFeed();
    // The refresh, search and "Retry" buttons.
    Q_INVOKABLE void _refreshFeed();
    // Opens an item's link with the system's handler (web and mail addresses
    // only); otherwise emits linkCannotBeOpened. True when it was opened.
    Q_INVOKABLE bool _launchUrl(const QString &link);

    // "2024/03/05" for an ISO 8601 date or date-time (in UTC when it has a
    // zone or offset); any other text unchanged.
    Q_INVOKABLE static QString _formatDate(const QString &text);
    // The text without tags, its white space runs made single blanks, trimmed.
    Q_INVOKABLE static QString _cleanHtml(const QString &text);

signals:
    void addressChanged();
    void loadingChanged();
    void fetchStateChanged();
    void allowLocalFileChanged();
    void linkCannotBeOpened();

private:
    void setLoading(bool loading);
    void finish(FetchState state, const QList<RssItem> &items, const QString &errorText);

    QString m_address;
    bool m_loading = false;
    FetchState m_state = NotStarted;
    QString m_errorText;
    RssItemsModel m_items;
    bool m_allowLocalFile = false;
    quint64 m_generation = 0; // a fetch whose number is not the latest is dropped
};
