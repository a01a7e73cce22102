/*
 * Loads a feed and holds the outcome the screen shows. A load raises the generation number, clears
 * the last outcome and asks RssService; the reply ends in finish, which settles items, state and
 * error text before announcing them. A reply compares the number it was started with, so a slow
 * earlier fetch cannot overwrite a later one. The static text helpers keep no state and also serve
 * RssItemsModel.
 */
#include "rss_feed_controller.h"

#include "helper/app_error.h"
#include "helper/iso_date_time.h"
#include "helper/url_policy.h"
#include "services/rss_service.h"
#include "helper/when_finished.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

RssFeedController::RssFeedController(QObject *parent) : QObject(parent) { }

void RssFeedController::setAddress(const QString &address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
}

void RssFeedController::setAllowLocalFile(bool allow)
{
    if (m_allowLocalFile == allow)
        return;
    m_allowLocalFile = allow;
    emit allowLocalFileChanged();
}

void RssFeedController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void RssFeedController::start(const QString &feedAddress)
{
    setAddress(feedAddress);
    _loadRssFeed();
}

void RssFeedController::_loadRssFeed()
{
    const quint64 generation = ++m_generation;
    setLoading(true);
    // Running empties the list and the old error before the request goes out, and leaves loading
    // on.
    finish(Running, {}, QString());

    RssService::Options options;
    options.allowLocalFile = m_allowLocalFile;
    whenFinished(this, RssService::fetchRssFeed(m_address, options),
        [this, generation](const QList<RssItem> &items) {
            if (generation == m_generation)
                finish(Finished, items, QString());
        },
        [this, generation](const QString &message) {
            // Shown as the failure's textual form.
            if (generation == m_generation)
                finish(Failed, {}, QStringLiteral("Exception: ") + message);
        });
}

void RssFeedController::_refreshFeed()
{
    _loadRssFeed();
}

void RssFeedController::finish(FetchState state, const QList<RssItem> &items, const QString &errorText)
{
    // Items, state and error are in place before fetchStateChanged, so its handlers read one
    // consistent outcome.
    m_items.setItems(items);
    m_state = state;
    m_errorText = errorText;
    emit fetchStateChanged();
    if (state != Running)
        setLoading(false);
}

bool RssFeedController::_launchUrl(const QString &link)
{
    // Strict parsing makes a malformed link an invalid URL instead of a repaired one.
    const QUrl url(link, QUrl::StrictMode);
    if (UrlPolicy::isSafeToOpen(url) && QDesktopServices::openUrl(url))
        return true;
    emit linkCannotBeOpened();
    return false;
}

QString RssFeedController::_formatDate(const QString &text)
{
    const std::optional<IsoDateTime::Value> value = IsoDateTime::parse(text);
    if (!value)
        return text;
    // With an offset the day can shift: 2024-03-05T23:30:00-02:00 is 01:30 UTC on the next day and
    // gives 2024/03/06.
    const QDate date = value->utc ? value->dateTime.toUTC().date() : value->dateTime.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString RssFeedController::_cleanHtml(const QString &text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Unicode white space too (no-break spaces are common in feeds).
    static const QRegularExpression spaces(
        QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString plain = text;
    // Tags go first: "a <b> c" becomes "a", two blanks, "c", and the next step joins the blanks.
    // The other order would leave both.
    plain.remove(tags);
    plain.replace(spaces, QStringLiteral(" "));
    return plain.trimmed();
}
