#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for tests: canned answers by path,
// GET and HEAD, with the awkward cases real servers produce (no length,
// cut-off bodies, slow bodies, redirects).
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Content-Type", "text/xml"}
        bool sendContentLength = true;  // false: the body ends when the connection closes
        qint64 cutAfter = -1;            // >= 0: announce the full length, send this many bytes, close
        enum class AtCut { Close, Reset, Stall };
        AtCut atCut = AtCut::Close;      // after cutAfter bytes: close, reset (RST) or send nothing more
        qint64 announcedLength = -1;     // >= 0: announce this length whatever the body
        int chunkSize = 64 * 1024;       // bytes per write
        int delayPerChunkMs = 0;         // > 0: a slow body
        bool headSendsLength = true;     // HEAD answers carry "Content-Length"
        QString filePath;                // serve this file instead of `body` (large files)
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 with a free port.
    bool start();
    quint16 port() const;
    QUrl url(const QString &path) const;

    void route(const QString &path, const Response &response);
    void routeText(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/plain");
    void routeStatus(const QString &path, int status);
    void routeRedirect(const QString &path, const QString &target, int status = 302);
    // A handler that builds the answer from the request path and query.
    void routeHandler(const QString &path, std::function<Response(const QUrl &)> handler);

    int requestCount(const QString &path) const { return m_counts.value(path); }
    QList<QByteArray> methods(const QString &path) const { return m_methods.value(path); }

private:
    void onNewConnection();
    void serve(class QTcpSocket *socket, const QByteArray &method, const QUrl &target);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QString, std::function<Response(const QUrl &)>> m_handlers;
    QHash<QString, int> m_counts;
    QHash<QString, QList<QByteArray>> m_methods;
};
