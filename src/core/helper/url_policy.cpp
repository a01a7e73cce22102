/*
 * Sorts addresses by tests on their text and parts alone, without any network access.
 */
#include "url_policy.h"

namespace UrlPolicy {

bool isSafeToOpen(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

bool isFeedAddress(const QString &address)
{
    // The match is case-sensitive and needs the very end, so "/feed?page=2" does not count.
    return address.endsWith(QLatin1String("/feed")) || address.endsWith(QLatin1String("/feed/"));
}

} // namespace UrlPolicy
