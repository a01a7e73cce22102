#pragma once

#include <QString>

class QNetworkReply;

// What every transfer of the program shares: a stalled connection ends,
// a body has a ceiling, and a reply counts as complete only when it
// brought as many bytes as it announced.
namespace Transfer {

// No byte for this long ends a transfer.
constexpr int kStallTimeoutMs = 30 * 1000;
// Ceilings of bodies held in memory.
constexpr qint64 kMaxFeedBytes = 20LL * 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 50LL * 1024 * 1024;

// The stall limit in force (tests shorten it; <= 0 restores the default).
int stallTimeoutMs();
void setStallTimeoutMs(int ms);

// Watches `reply` from now on: aborts it when no byte has arrived for the
// stall limit, or as soon as its body is known to pass `maxBytes` (< 0: no
// ceiling). failure() then gives the reason. Call right after the request.
void watch(QNetworkReply *reply, qint64 maxBytes = -1);

// Why a finished reply did not deliver its whole body, or "" when it did:
// the reason of an abort by watch(), too many redirects, a network error,
// or fewer (or more) bytes than "Content-Length" announced. `received` is
// the body's size as the caller read it. Status codes are the caller's
// business.
QString failure(const QNetworkReply *reply, qint64 received);

// Too many redirects: the reply's error, whatever status the last
// redirect had.
bool tooManyRedirects(const QNetworkReply *reply);

// The reason of a failed write into `path`: "No space left on the disk"
// when its file system has no room left, otherwise `errorString`.
QString writeFailure(const QString &path, const QString &errorString);

} // namespace Transfer
