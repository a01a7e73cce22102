/*
 * A small HTTP server on the loopback address that answers from tables filled by the tests.
 * Incoming bytes are gathered per connection until a request head is complete; then serve() counts
 * the request, picks a response, writes the header and sends the body in chunks driven by timers.
 * Cut, stalled and delayed bodies come out of the same chunk loop. The work runs in event-loop
 * callbacks, so the loop of the server's thread has to turn while a client waits.
 */
#include "test_http_server.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
}

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer() = default;

bool TestHttpServer::start()
{
    // Port 0 lets the system pick a free port, so port() and url() give a usable answer only after
    // this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::route(const QString &path, const Response &response)
{
    m_routes.insert(path, response);
}

void TestHttpServer::routeText(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.body = body;
    r.headers = {{"Content-Type", contentType}};
    route(path, r);
}

void TestHttpServer::routeStatus(const QString &path, int status)
{
    Response r;
    r.status = status;
    r.body = reason(status);
    route(path, r);
}

void TestHttpServer::routeRedirect(const QString &path, const QString &target, int status)
{
    Response r;
    r.status = status;
    // The target is a path on this server, and the port is written in now, so start() has to come
    // first.
    r.headers = {{"Location", url(target).toString().toUtf8()}};
    route(path, r);
}

void TestHttpServer::routeHandler(const QString &path, std::function<Response(const QUrl &)> handler)
{
    m_handlers.insert(path, std::move(handler));
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request can arrive in several pieces; the shared buffer keeps them between calls, and
        // an incomplete head just waits for more.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
            buffer->remove(0, end + 4);
            const QList<QByteArray> parts = requestLine.split(' ');
            if (parts.size() < 2) {
                socket->disconnectFromHost();
                return;
            }
            serve(socket, parts.at(0), QUrl(QString::fromUtf8(parts.at(1))));
        });
    }
}

void TestHttpServer::serve(QTcpSocket *socket, const QByteArray &method, const QUrl &target)
{
    // The query is left out of the key: /a?x=1 is counted and looked up as /a, while a handler
    // still gets the full target.
    const QString path = target.path(QUrl::FullyEncoded);
    m_counts[path] += 1;
    m_methods[path].append(method);

    Response r;
    // A handler wins over a fixed response for the same path.
    if (m_handlers.contains(path))
        r = m_handlers.value(path)(target);
    else if (m_routes.contains(path))
        r = m_routes.value(path);
    else {
        r.status = 404;
        r.body = "Not Found";
    }

    QByteArray body = r.body;
    qint64 total = body.size();
    std::shared_ptr<QFile> file;
    if (!r.filePath.isEmpty()) {
        file = std::make_shared<QFile>(r.filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            r.status = 500;
            file.reset();
        } else {
            total = file->size();
        }
    }

    const bool head = method == "HEAD";
    QByteArray header = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
    for (const auto &[name, value] : r.headers)
        header += name + ": " + value + "\r\n";
    // A cut body comes with a length, so the client can tell that bytes are missing: with 1000
    // bytes and cutAfter 300, the header says 1000 and 300 are sent, unless announcedLength
    // replaces the number.
    const bool sendLength = head ? r.headSendsLength : (r.sendContentLength || r.cutAfter >= 0);
    if (sendLength)
        header += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : total) + "\r\n";
    header += "Connection: close\r\n\r\n";
    socket->write(header);
    if (head) {
        socket->disconnectFromHost();
        return;
    }

    const qint64 limit = r.cutAfter >= 0 ? qMin(r.cutAfter, total) : total;
    auto sent = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> guard(socket);
    auto step = std::make_shared<std::function<void()>>();
    // The closure holds itself weakly: only a pending timer keeps it, so a
    // client that goes away mid-body (the timer dies with its socket)
    // frees it.
    std::weak_ptr<std::function<void()>> self = step;
    *step = [guard, file, body, limit, sent, r, self]() mutable {
        if (!guard)
            return;
        const auto step = self.lock();
        if (!step)
            return;
        // Keep the socket's buffer small, so large files stream.
        if (guard->bytesToWrite() > 4 * r.chunkSize) {
            // The strong copy of step in the timer's closure is what keeps the function alive once
            // serve() has returned.
            QTimer::singleShot(1, guard, [step] { (*step)(); });
            return;
        }
        // The last chunk is shortened to the limit: 1000 bytes in chunks of 400 go out as 400, 400
        // and 200. With a limit of 0 nothing is written and the ending below is reached at once.
        const qint64 n = qMin<qint64>(r.chunkSize, limit - *sent);
        if (n > 0) {
            const QByteArray chunk = file ? file->read(n) : body.mid(*sent, n);
            guard->write(chunk);
            *sent += chunk.size();
        }
        if (*sent >= limit || n <= 0) {
            guard->flush();
            if (r.cutAfter >= 0 && r.atCut == Response::AtCut::Reset) {
                // Let the bytes leave, then reset the connection.
                QTimer::singleShot(50, guard, [guard] {
                    if (guard)
                        guard->abort();
                });
            } else if (r.cutAfter < 0 || r.atCut == Response::AtCut::Close) {
                // Pending bytes are still written before the socket closes, unlike with abort(),
                // which drops them.
                guard->disconnectFromHost();
            } // Stall: the connection stays open and silent until the client leaves.
            return;
        }
        // Even a delay of 0 goes back to the event loop first, so other connections get their turn
        // between chunks.
        QTimer::singleShot(r.delayPerChunkMs, guard, [step] { (*step)(); });
    };
    (*step)();
}
