#pragma once

#include <QString>
#include <QUrl>

// Which addresses the program hands to the system and which it reads as
// feeds. Links come from content, so only web and mail addresses may leave
// the program; files, scripts and custom schemes never do.
namespace UrlPolicy {

// True for http and https addresses with a host, and for mailto addresses.
bool isSafeToOpen(const QUrl &url);

// True for addresses that end in "/feed" or "/feed/" (shown in the feed screen).
bool isFeedAddress(const QString &address);

} // namespace UrlPolicy
