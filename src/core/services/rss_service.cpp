#include "rss_service.h"

#include "helper/app_error.h"
#include "services/network.h"
#include "services/transfer.h"

#include <QFutureInterface>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent>
#include <optional>
#include <vector>

namespace {

// Named entities other than the five of XML stay in the text as written
// ("&nbsp;") instead of failing the whole feed.
class KeepUndeclaredEntities : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        return QStringLiteral("&amp;") + name + u';';
    }
};

// The value of the "charset" parameter of a Content-Type header, if any.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return {};
}

// The item being read: its place in the result and the children seen so far.
struct OpenItem
{
    qsizetype slot = 0;
    int depth = 0;
    QVariantMap map;
    int childDepth = -1; // depth of the direct child being read, -1 between children
    QString childName;
    QString childText;
    QXmlStreamAttributes childAttributes;
    bool atom = false; // an Atom <entry> rather than an RSS <item>
};

// An Atom entry's <link>: the page it stands for (rel "alternate" or none)
// becomes the item's link, a picture enclosure its enclosure; the first of
// each counts.
void takeAtomLink(OpenItem &item)
{
    const QXmlStreamAttributes &a = item.childAttributes;
    const QString rel = a.value(QStringLiteral("rel")).toString();
    const QString href = a.value(QStringLiteral("href")).toString();
    if ((rel.isEmpty() || rel == u"alternate") && !item.map.contains(QStringLiteral("link")))
        item.map.insert(QStringLiteral("link"), href);
    else if (rel == u"enclosure" && !item.map.contains(QStringLiteral("enclosure")))
        item.map.insert(QStringLiteral("enclosure"),
            QVariantMap{{QStringLiteral("@url"), href},
                {QStringLiteral("@type"), a.value(QStringLiteral("type")).toString()}});
}

// An Atom entry read into the fields of an RSS item: the summary (or the
// content) as the description, the content's pictures as content:encoded's,
// the updated (or published) date as pubDate.
QVariantMap asRssItem(QVariantMap map)
{
    const QVariant summary = map.take(QStringLiteral("summary"));
    const QVariant content = map.take(QStringLiteral("content"));
    if (summary.isValid() || content.isValid())
        map.insert(QStringLiteral("description"), summary.isValid() ? summary : content);
    if (content.isValid())
        map.insert(QStringLiteral("content:encoded"), content);
    const QVariant updated = map.take(QStringLiteral("updated"));
    const QVariant published = map.take(QStringLiteral("published"));
    if (updated.isValid() || published.isValid())
        map.insert(QStringLiteral("pubDate"), updated.isValid() ? updated : published);
    return map;
}

QVariant childValue(const OpenItem &item)
{
    if (item.childName != QLatin1String("enclosure"))
        return item.childText;
    QVariantMap attributes;
    if (item.childAttributes.hasAttribute(QStringLiteral("url")))
        attributes.insert(
            QStringLiteral("@url"), item.childAttributes.value(QStringLiteral("url")).toString());
    if (item.childAttributes.hasAttribute(QStringLiteral("type")))
        attributes.insert(
            QStringLiteral("@type"), item.childAttributes.value(QStringLiteral("type")).toString());
    return attributes;
}

} // namespace

QList<RssItem> RssService::_parseRss(QXmlStreamReader &document)
{
    static KeepUndeclaredEntities keepEntities;
    // Names are compared as written ("content:encoded"), whether or not the
    // feed declares the prefix.
    document.setNamespaceProcessing(false);
    document.setEntityResolver(&keepEntities);

    std::vector<std::optional<QVariantMap>> found;
    std::vector<OpenItem> open; // items inside items are rare but allowed
    int depth = 0;
    bool atomFeed = false; // the document is an Atom <feed>, whose items are <entry>
    while (!document.atEnd()) {
        switch (document.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            // Only the innermost open item can be this element's parent.
            if (!open.empty()) {
                OpenItem &item = open.back();
                if (item.childDepth < 0 && depth == item.depth + 1) {
                    item.childDepth = depth;
                    item.childName = document.qualifiedName().toString();
                    item.childText.clear();
                    item.childAttributes = document.attributes();
                }
            }
            if (depth == 1)
                atomFeed = document.qualifiedName() == QLatin1String("feed");
            const bool entry = atomFeed && document.qualifiedName() == QLatin1String("entry");
            if (entry || document.qualifiedName() == QLatin1String("item")) {
                OpenItem item;
                item.slot = qsizetype(found.size());
                item.depth = depth;
                item.atom = entry;
                found.emplace_back();
                open.push_back(std::move(item));
            }
            break;
        }
        case QXmlStreamReader::Characters: // text and CDATA alike
            // Text belongs to the innermost item only: giving it to every
            // open item made a feed of nested items cost quadratic memory.
            if (!open.empty() && open.back().childDepth >= 0)
                open.back().childText += document.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.empty() && open.back().depth == depth) {
                OpenItem &done = open.back();
                found[size_t(done.slot)] = done.atom ? asRssItem(std::move(done.map)) : std::move(done.map);
                open.pop_back();
            }
            if (!open.empty()) {
                OpenItem &item = open.back();
                if (item.childDepth == depth) {
                    if (item.atom && item.childName == u"link")
                        takeAtomLink(item);
                    else
                        item.map.insert(item.childName, childValue(item)); // a later duplicate wins
                    item.childDepth = -1;
                }
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (document.hasError()) {
        throw AppError(QStringLiteral("XML error at line %1, column %2: %3")
                           .arg(document.lineNumber())
                           .arg(document.columnNumber())
                           .arg(document.errorString()));
    }

    QList<RssItem> items;
    items.reserve(qsizetype(found.size()));
    for (const std::optional<QVariantMap> &map : found)
        items.append(RssItem::fromXml(map.value_or(QVariantMap())));
    return items;
}

QList<RssItem> RssService::parseBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (decoder.hasError())
                throw AppError(
                    QStringLiteral("The feed is not valid %1 text").arg(QString::fromLatin1(charset)));
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            // Text given as a string: the reader ignores the declared encoding.
            QXmlStreamReader reader(text);
            return _parseRss(reader);
        }
    }
    QXmlStreamReader reader(body);
    return _parseRss(reader);
}

QFuture<QList<RssItem>> RssService::fetchRssFeed(const QString &address, const Options &options)
{
    QFutureInterface<QList<RssItem>> result;
    result.reportStarted();
    const auto fail = [](QFutureInterface<QList<RssItem>> &future, const QString &cause) {
        future.reportException(AppError(kConnectionError + cause));
        future.reportFinished();
    };

    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        fail(result, QStringLiteral("Invalid address: ") + url.errorString());
        return result.future();
    }
    const QString scheme = url.scheme().toLower();
    const bool web
        = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool localFile = options.allowLocalFile && url.isLocalFile();
    if (!web && !localFile) {
        fail(result, QStringLiteral("Unsupported scheme '%1' in URI %2").arg(url.scheme(), address));
        return result.future();
    }

    QNetworkAccessManager *manager = options.manager ? options.manager : Network::manager();
    QNetworkReply *reply = manager->get(QNetworkRequest(url));
    Transfer::watch(reply, Transfer::kMaxFeedBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, result, fail]() mutable {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!Transfer::tooManyRedirects(reply) && status.isValid() && status.toInt() != 200) {
            fail(result, QStringLiteral("Exception: Error receiving feed: %1").arg(status.toInt()));
            return;
        }
        const QByteArray body = reply->readAll();
        if (const QString cut = Transfer::failure(reply, body.size()); !cut.isEmpty()) {
            fail(result, cut);
            return;
        }
        // A large feed is read on the thread pool: the window keeps
        // answering meanwhile.
        const QByteArray contentType = reply->rawHeader("Content-Type");
        QtConcurrent::run([body, contentType] {
            return parseBody(body, contentType);
        }).then(QtFuture::Launch::Sync, [result, fail](QFuture<QList<RssItem>> parsed) mutable {
            try {
                result.reportResult(parsed.result());
                result.reportFinished();
            } catch (const AppError &e) {
                fail(result, e.message());
            } catch (const std::exception &e) {
                fail(result, QString::fromUtf8(e.what()));
            } catch (...) {
                fail(result, QStringLiteral("The feed could not be read"));
            }
        });
    });
    return result.future();
}
