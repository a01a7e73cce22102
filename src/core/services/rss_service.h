#pragma once

#include "models/rss_item.h"

#include <QFuture>
#include <QList>
#include <QString>

class QNetworkAccessManager;
class QXmlStreamReader;

// Fetches an RSS feed and reads its items. Keeps nothing between calls.
class RssService
{
public:
    RssService() = delete;

    struct Options
    {
        // The client to send the request with; the program's shared one when null.
        QNetworkAccessManager *manager = nullptr;
        // Also read "file:" addresses. Only the program itself (tests, the
        // screenshot tool) asks for this; addresses from content never do.
        bool allowLocalFile = false;
    };

    // The items of the feed at `address`, in document order (an empty list
    // for a feed without `item` elements). Every failure (unusable address,
    // no connection, a status other than 200, a body that cannot be decoded,
    // malformed XML) ends the future with an AppError whose message is
    // "Connection error: " and the cause, e.g.
    // "Connection error: Exception: Error receiving feed: 404".
    static QFuture<QList<RssItem>> fetchRssFeed(const QString &address, const Options &options);
    static QFuture<QList<RssItem>> fetchRssFeed(const QString &address) { return fetchRssFeed(address, {}); }

    // Reads a response body. A character set named by `contentType` decodes
    // it when Qt knows that set; otherwise the document itself decides (byte
    // order mark, XML declaration, UTF-8 by default). Throws AppError with the
    // cause (without the "Connection error: " prefix).
    static QList<RssItem> parseBody(const QByteArray &body, const QByteArray &contentType);

    // Every `item` element of the document, at any depth, in document order.
    // Throws AppError when the document is not well-formed: a feed yields all
    // of its items or none.
    static QList<RssItem> _parseRss(QXmlStreamReader &document);

    static inline const QString kConnectionError = QStringLiteral("Connection error: ");
};
