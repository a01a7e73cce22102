// Downloads a large file from the local test server with
// FileDownloaderService and reports throughput and the process's peak
// memory against its idle figure, then fetches the same file with curl.
//
//   bench_download [size in MB, default 500]
//
// The file is made in a temporary folder under /tmp and removed at the end.

#include "services/download_folder.h"
#include "services/file_downloader_service.h"
#include "test_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Serves a generated file from the test server and downloads it twice, first with
// FileDownloaderService and then with curl, to compare time and memory. Memory comes from the
// kernel's own counters for this process, which statusKb() reads as kilobytes, or -1 when a field
// is missing. A small warm-up download precedes the idle reading, and the peak is reset right
// after it, so the difference belongs to the large transfer. The exit code tells whether the saved
// file has the full size, not how fast it came.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   12345 kB" loses its name and padding, and the part before the next
    // space gives 12345.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts a new peak ("VmHWM") from the current resident size.
void resetPeak()
{
    // On Linux, writing 5 here sets VmHWM back to the current resident size. If the file cannot be
    // opened, the peak remains that of the whole run so far.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// 500 MB in 2000 ms give 250 MB/s. A time of 0 ms yields 0 instead of a division by zero.
double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? bytes / 1048576.0 / (ms / 1000.0) : 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500;
    const qint64 size = megabytes * 1024 * 1024;

    QTemporaryDir dir(QStringLiteral("/tmp/velorin-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString source = dir.filePath(QStringLiteral("large.mp4"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The block is created without initial content, so the loop has to set every byte before
        // it is written out.
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + i / 4093);
        for (qint64 i = 0; i < megabytes; ++i)
            f.write(block);
    }
    DownloadFolder::setPathOverride(dir.filePath(QStringLiteral("Downloads")));

    TestHttpServer server;
    if (!server.start())
        return 1;
    TestHttpServer::Response r;
    r.filePath = source;
    r.chunkSize = 256 * 1024;
    server.route(QStringLiteral("/large.mp4"), r);
    const QUrl url = server.url(QStringLiteral("/large.mp4"));

    // Idle: the server listens and the client exists, nothing moves yet.
    FileDownloaderService *warm = nullptr;
    {
        server.routeText(QStringLiteral("/warm.txt"), "warm");
        QEventLoop loop;
        warm = new FileDownloaderService(
            nullptr, nullptr, [&](const QString &) { loop.quit(); }, [&](const QString &) { loop.quit(); },
            server.url(QStringLiteral("/warm.txt")).toString());
        // The first download sets up what is created once on first use, which then counts as idle
        // memory. Both callbacks must end the loop, or a failure would leave it running.
        warm->startDownload();
        loop.exec();
        delete warm;
    }
    const qint64 idleKb = statusKb("VmRSS:");
    // Must follow the idle reading and come before the transfer, otherwise the peak could be one
    // reached while preparing the file.
    resetPeak();

    qint64 reports = 0;
    qint64 lastReceived = 0;
    QString saved;
    QString error;
    QEventLoop loop;
    FileDownloaderService service(
        nullptr,
        [&](qint64 received, qint64) {
            ++reports;
            lastReceived = received;
        },
        [&](const QString &file) {
            saved = file;
            loop.quit();
        },
        [&](const QString &message) {
            error = message;
            loop.quit();
        },
        url.toString());
    QElapsedTimer timer;
    timer.start();
    service.startDownload();
    loop.exec();
    const qint64 ms = timer.elapsed();
    const qint64 peakKb = statusKb("VmHWM:");
    if (!error.isEmpty()) {
        std::printf("download failed: %s\n", qPrintable(error));
        return 1;
    }
    // Checked before the saved file is removed in the next step, as its size is the only test of
    // the result.
    const bool complete = QFileInfo(saved).size() == size;
    QFile::remove(saved);

    std::printf("file:                %lld MB (%s)\n", megabytes, complete ? "saved whole" : "SIZE MISMATCH");
    std::printf("FileDownloaderService: %lld ms, %.1f MB/s, %lld progress reports\n", ms,
        mbPerSecond(size, ms), reports);
    std::printf("memory:              idle %.1f MB, peak during download %.1f MB, peak - idle %.1f MB\n",
        idleKb / 1024.0, peakKb / 1024.0, (peakKb - idleKb) / 1024.0);

    // Without curl there is nothing to compare with, yet the exit code still reports the download
    // itself.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::printf("curl:                not installed, no ratio\n");
        return complete ? 0 : 1;
    }
    QProcess process;
    QEventLoop curlLoop;
    QObject::connect(&process, &QProcess::finished, &curlLoop, &QEventLoop::quit);
    QElapsedTimer curlTimer;
    curlTimer.start();
    // With -f curl turns an HTTP error into a failing exit code, printed below, instead of storing
    // the error page as if it were the file.
    process.start(curl,
        {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
            dir.filePath(QStringLiteral("curl.out")), url.toString()});
    // Waiting in an event loop keeps this thread's events moving while curl runs, which the server
    // object in this process may depend on.
    curlLoop.exec();
    const qint64 curlMs = curlTimer.elapsed();
    std::printf("curl:                %lld ms, %.1f MB/s (exit %d)\n", curlMs, mbPerSecond(size, curlMs),
        process.exitCode());
    // Above 1 the service was slower than curl: 3000 ms against 2000 ms print 1.50.
    std::printf("ratio:               %.2f x the time of curl\n", curlMs > 0 ? double(ms) / curlMs : 0.0);
    return complete ? 0 : 1;
}
