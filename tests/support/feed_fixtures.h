#pragma once

#include "test_http_server.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The feeds of tests/support/feeds, written to look like real ones.
namespace FeedFixtures {

inline QString path(const QString &name)
{
    return qEnvironmentVariable("VELORIN_SOURCE_DIR") + QStringLiteral("/tests/support/feeds/") + name;
}

inline QByteArray read(const QString &name)
{
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Missing feed fixture %s", qPrintable(f.fileName()));
    return f.readAll();
}

// Serves `name` at `route` with the given Content-Type.
inline void serve(TestHttpServer &server, const QString &route, const QString &name,
    const QByteArray &contentType = "application/rss+xml")
{
    server.routeText(route, read(name), contentType);
}

} // namespace FeedFixtures
