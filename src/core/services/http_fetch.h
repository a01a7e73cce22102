#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>

// A GET whose body streams into a file, through a temporary file beside
// it: the file appears only once the whole body has arrived. Serves the
// viewers that need a local copy (remote PDFs, viewer images).
namespace HttpFetch {

// Completes with `path` after a 200 answer has been saved; fails with
// AppError (the status or the network's message) and leaves no file.
QFuture<QString> toFile(const QUrl &url, const QString &path);

} // namespace HttpFetch
