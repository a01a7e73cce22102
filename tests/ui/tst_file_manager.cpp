/*
 * Drives FileManagerController through its public calls and compares the card, group and gallery
 * data it gives back. A test builds attachment maps and usually passes them to make(), which waits
 * until the scan of the download folder is over, then triggers sizes, downloads or viewers and
 * waits for the result. The download manager, the locale and the folder override are shared by the
 * whole process, so init() sets up and cleanup() undoes what one test could leave for the next.
 * The last tests load the real QML screens in a window and work them by object name.
 */
#include "app_startup.h"
#include "file_manager_controller.h"
#include "full_screen_gallery_controller.h"
#include "locale_provider.h"
#include "root_window.h"
#include "services/download_folder.h"
#include "services/download_manager.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_media.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// Pulls the statically linked QML plugin into the test binary. Without this reference the linker
// may drop it, and the screens loaded from qrc:/qt/qml/Velorin would not resolve.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {
// Builds one record with the keys the controller reads. PostId is the same for all of them, so
// tests differ by id, order, title and address alone.
QVariantMap attachment(qint64 id, qint64 order, const QString &title, const QString &url)
{
    return {{QStringLiteral("Id"), id}, {QStringLiteral("PostId"), 7},
        {QStringLiteral("DisplayOrder"), order}, {QStringLiteral("Title"), title},
        {QStringLiteral("UrlAddress"), url}};
}

void writeFile(const QString &path, qint64 size)
{
    // init() sets the download folder as a path without making it here, so the directories are
    // created before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test goes on
    // to its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// Items by name in the visual tree (delegates of a Repeater have no
// QObject parent to find them by).
QList<QQuickItem *> items(QQuickItem *root, const char *name)
{
    // Walks depth first: a match comes before the matches inside it, and siblings keep their order
    // in childItems(). The root itself is not tested, and no match gives an empty list.
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == QLatin1String(name))
            found << child;
        // Also goes on below an item that matched, so nested items of the same name are found too.
        found << items(child, name);
    }
    return found;
}

// Returns a snapshot of one card. The index is the position in the list given to setFiles(), not
// the DisplayOrder. Call it again after a change, because a map taken earlier does not follow the
// controller.
QVariantMap card(const FileManagerController &c, int index)
{
    return c.cards().at(index).toMap();
}

// Takes the addresses handed to the system instead of opening them.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Addresses pile up in the order they arrive. A test that checks two actions has to clear the
    // list between them.
    QList<QUrl> opened;
public slots:
    // Called by its name as a string from the handler set in initTestCase(), so renaming it or
    // changing its parameter compiles but breaks at run time.
    void open(const QUrl &url) { opened.append(url); }
};

// A body that takes about three seconds to arrive.
TestHttpServer::Response slowBody()
{
    TestHttpServer::Response slow;
    slow.body = QByteArray(200 * 1024, 's');
    slow.chunkSize = 8 * 1024;
    // 200 KB in chunks of 8 KB makes 25 chunks, and 25 times 120 ms is 3000 ms. That leaves time
    // to act in the middle of a transfer and still ends within the 10 second waits.
    slow.delayPerChunkMs = 120;
    return slow;
}
} // namespace

// The file manager: groups, sizes, downloads and which viewer opens what,
// against the local test server and a download folder of the test's own.
class TestFileManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Started anew for each test, so routes and request counts begin empty.
    std::unique_ptr<TestHttpServer> server;
    // Absolute path of the download folder for the running test, set in init(). Expected local
    // paths are built from it.
    QString folder;
    // Registered once as the handler for file addresses, so it has to live as long as the test
    // object. Its list is emptied after each test.
    UrlCatcher catcher;

    // Gives back a controller whose folder scan is finished, so isLocal() can be checked at once.
    // Files that should count as already downloaded must be written before this call.
    std::unique_ptr<FileManagerController> make(const QVariantList &files)
    {
        auto c = std::make_unique<FileManagerController>();
        c->setFiles(files);
        auto scan = c->_checkExistingFiles();
        // On failure QTRY_VERIFY executes a plain return, which does not compile in a function
        // that returns a value. The lambda gives it a void function to leave; after a timeout the
        // controller is still returned, with the failure recorded.
        [&] { QTRY_VERIFY(c->isReady()); }();
        return c;
    }
    // The server must be running, since the address is built from it. init() starts it before any
    // test asks.
    QString url(const QString &path) const { return server->url(path).toString(); }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        // The tests compare translated texts such as "Receiving..." and "Unknown", so the language
        // has to be fixed.
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
        // From here on QDesktopServices::openUrl() with a file address calls the catcher, and no
        // outside program starts during the tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }
    // Ends the redirection while the catcher still exists.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Runs before each test function and again before each data row, so rows do not share a server
    // or a folder.
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Repeated for each test because groupsByType() leaves the locale at "fa".
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
        server = std::make_unique<TestHttpServer>();
        // If this fails in init(), Qt Test skips the test function, so no test runs without its
        // server.
        QVERIFY(server->start());
        folder = env->filePath(QStringLiteral("Documents/Velorin"));
        DownloadFolder::setPathOverride(folder);
    }
    void cleanup()
    {
        // Downloads outlive the controller that started them, so they are stopped first, while the
        // server and the folder they use are still there. A download left running would reach into
        // the next test.
        DownloadManager::instance()->cancelAll();
        catcher.opened.clear();
        // An empty path takes the override away. It is global, and the folder it names belongs to
        // the environment released below.
        DownloadFolder::setPathOverride({});
        server.reset();
        env.reset();
    }

    void emptyListHasNoSections()
    {
        // make() waits for isReady(), so this also checks that a controller without files becomes
        // ready.
        auto c = make({});
        QCOMPARE(c->groups(), QVariantList());
        QCOMPARE(c->cards(), QVariantList());
        QCOMPARE(c->imageSources().size(), 0);
    }

    // Groups in order of first occurrence, sorted by DisplayOrder inside.
    void groupsByType()
    {
        // The upper-case ending in b.JPG must land in the same group as a.png. The image group
        // comes first because the first entry is a picture, although the PDF has the lowest
        // DisplayOrder.
        auto c = make({attachment(
                           1, 5, QStringLiteral("Second picture"), QStringLiteral("https://f.example/b.JPG")),
            attachment(2, 1, QStringLiteral("Guide"), QStringLiteral("https://f.example/guide.pdf")),
            attachment(3, 2, QStringLiteral("First picture"), QStringLiteral("https://f.example/a.png"))});
        const QVariantList groups = c->groups();
        QCOMPARE(groups.size(), 2);
        const QVariantMap images = groups.at(0).toMap();
        const QVariantMap pdfs = groups.at(1).toMap();
        QCOMPARE(images.value(QStringLiteral("type")).toString(), QStringLiteral("image"));
        QCOMPARE(images.value(QStringLiteral("name")).toString(), QStringLiteral("Image"));
        // The word stays in the singular for a count of two as well.
        QCOMPARE(images.value(QStringLiteral("countText")).toString(), QStringLiteral("(2 File)"));
        // The indices point into the list as it was given. Entry 2 has DisplayOrder 2 and entry 0
        // has 5, so the sorted group is 2, 0.
        QCOMPARE(images.value(QStringLiteral("indices")).toList(), (QVariantList{2, 0}));
        QCOMPARE(pdfs.value(QStringLiteral("name")).toString(), QStringLiteral("PDF documents"));
        QCOMPARE(pdfs.value(QStringLiteral("countText")).toString(), QStringLiteral("(1 File)"));
        // Collapsed at first.
        QVERIFY(!images.value(QStringLiteral("expanded")).toBool());
        // Groups are addressed by their type and not by position. Opening one must leave the other
        // closed.
        c->toggleGroup(QStringLiteral("image"));
        QVERIFY(c->groups().at(0).toMap().value(QStringLiteral("expanded")).toBool());
        QVERIFY(!c->groups().at(1).toMap().value(QStringLiteral("expanded")).toBool());

        // The same controller is asked again after the switch: the text has to follow the current
        // locale without the files being set anew. The digit stays a Latin 1.
        LocaleProvider::instance()->setLocale(QStringLiteral("fa"));
        QCOMPARE(c->groups().at(1).toMap().value(QStringLiteral("countText")).toString(),
            QStringLiteral("(1 ") + QStringLiteral("فایل") + QStringLiteral(")"));
    }

    void sizeFormats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("card");
        // The card and the caption have separate formatters. They agree up to the gigabyte and
        // differ from there on.
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << qint64(0) << "0 B"
                           << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B"
                              << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB"
                              << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB"
                              << "1.5 KB";
        // 1280 / 1024 is exactly 1.25. Rounding the half to the even digit would give 1.2, so this
        // row pins the rounding to 1.3.
        QTest::newRow("half rounds up") << qint64(1280) << "1.3 KB"
                                        << "1.3 KB";
        // The unit is chosen by the byte count before rounding. 1048575 is one byte short of a
        // megabyte, so it stays in KB, and 1023.999 is then rounded to 1024.0.
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB"
                                 << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB"
                                 << "1.0 MB";
        QTest::newRow("1073741823") << qint64(1073741823) << "1024.0 MB"
                                    << "1024.0 MB";
        // The caption has no unit above MB: 1073741824 / 1048576 gives 1024.0 MB where the card
        // says 1.0 GB.
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 GB"
                                    << "1024.0 MB";
        // 5905580032 bytes are 5.5 times 1073741824, and 5632 times 1048576.
        QTest::newRow("5.5 GB") << qint64(5905580032) << "5.5 GB"
                                << "5632.0 MB";
    }
    void sizeFormats()
    {
        QFETCH(qint64, bytes);
        // QTEST compares the result with the column of that name in the current row.
        QTEST(FileManagerController::_formatFileSize(bytes), "card");
        QTEST(FileManagerController::_getFileSizeText(bytes), "caption");
    }

    // The size by HEAD: a length formats, none (or no answer) is "Unknown".
    void sizeByHead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("size");
        QTest::newRow("length") << "/with.pdf"
                                << "1.5 KB";
        QTest::newRow("no length") << "/without.pdf"
                                   << "Unknown";
        // The empty path is a marker: the test then uses an address outside the test server and
        // skips the checks on requests.
        QTest::newRow("unreachable") << ""
                                     << "Unknown";
        // An error page has a length of its own; the file's size is unknown.
        QTest::newRow("not found") << "/missing.pdf"
                                   << "Unknown";
        QTest::newRow("server error") << "/broken.pdf"
                                      << "Unknown";
    }
    void sizeByHead()
    {
        QFETCH(QString, path);
        TestHttpServer::Response with;
        with.body = QByteArray(1536, 'p');
        server->route(QStringLiteral("/with.pdf"), with);
        TestHttpServer::Response without = with;
        // Same body as the first route, but the answer to HEAD leaves the length out, so the size
        // cannot be known without a download.
        without.headSendsLength = false;
        server->route(QStringLiteral("/without.pdf"), without);
        TestHttpServer::Response missing;
        missing.status = 404;
        // The error page has 335 bytes on purpose. If the status were ignored, the card would show
        // "335 B" instead of "Unknown".
        missing.body = QByteArray(335, 'e');
        server->route(QStringLiteral("/missing.pdf"), missing);
        TestHttpServer::Response broken = missing;
        broken.status = 500;
        server->route(QStringLiteral("/broken.pdf"), broken);
        // Port 1 on the local machine stands for a server that does not answer; the address still
        // ends in .pdf like the others.
        const QString address = path.isEmpty() ? QStringLiteral("http://127.0.0.1:1/x.pdf") : url(path);

        auto c = make({attachment(1, 1, QStringLiteral("Doc"), address)});
        // make() does not look the size up. The card shows this placeholder until a request has
        // ended, which is why the wait below watches for it to go away.
        QCOMPARE(card(*c, 0).value(QStringLiteral("sizeText")).toString(), QStringLiteral("Receiving..."));
        c->requestSize(0);
        QTRY_VERIFY(
            card(*c, 0).value(QStringLiteral("sizeText")).toString() != QStringLiteral("Receiving..."));
        QTEST(card(*c, 0).value(QStringLiteral("sizeText")).toString(), "size");
        // Exactly one HEAD and no GET: looking up a size must not fetch the file, even when no
        // length came back.
        if (!path.isEmpty())
            QCOMPARE(server->methods(path), QList<QByteArray>{"HEAD"});
        // Looked up once.
        c->requestSize(0);
        // A second request would need the event loop to reach the server, so some time passes
        // before counting. The rows ending in "Unknown" are counted too, so a failed lookup is not
        // repeated either.
        QTest::qWait(50);
        if (!path.isEmpty())
            QCOMPARE(server->requestCount(path), 1);
    }

    // A file already in the folder is local at once, with its own size.
    void existingFileIsLocal()
    {
        // Written before make(), because the scan there decides what is local. The match is by the
        // last part of the address: /files/guide.pdf becomes guide.pdf.
        writeFile(QDir(folder).filePath(QStringLiteral("guide.pdf")), 2048);
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("sub.pdf"))); // a folder does not count
        auto c = make({attachment(1, 1, QStringLiteral("Guide"), url(QStringLiteral("/files/guide.pdf"))),
            attachment(2, 2, QStringLiteral("Sub"), url(QStringLiteral("/files/sub.pdf")))});
        QVERIFY(c->isLocal(0));
        QVERIFY(!c->isLocal(1));
        QCOMPARE(card(*c, 0).value(QStringLiteral("sizeText")).toString(), QStringLiteral("2.0 KB"));
        // The size of a local file comes from the disk (2048 / 1024 gives 2.0 KB), so asking for
        // it must not reach the server.
        c->requestSize(0);
        QTest::qWait(50);
        QCOMPARE(server->requestCount(QStringLiteral("/files/guide.pdf")), 0);

        QSignalSpy open(c.get(), &FileManagerController::openViewer);
        c->openFile(0);
        QCOMPARE(open.size(), 1);
        // The signal carries the QML file of the viewer and then its properties. A local file is
        // passed as a path under "file", an online one as an address under "url".
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("PdfViewerWidget.qml"));
        QCOMPARE(open.at(0).at(1).toMap().value(QStringLiteral("file")).toString(),
            QDir(folder).filePath(QStringLiteral("guide.pdf")));
        c->openFile(1); // not local: nothing
        QCOMPARE(open.size(), 1);
    }

    // One entry per attachment, the PDF included; the gallery opens at the
    // attachment's own position.
    void galleryStartsAtTheAttachment()
    {
        // 3 * 1048576 / 2 is 1572864 bytes, which the caption shows as 1.5 MB.
        writeFile(QDir(folder).filePath(QStringLiteral("two.png")), 3 * 1048576 / 2);
        auto c = make({attachment(10, 1, QStringLiteral("Doc"), url(QStringLiteral("/d/one.pdf"))),
            attachment(11, 2, QStringLiteral("Two"), url(QStringLiteral("/d/two.png"))),
            attachment(12, 3, QStringLiteral("Three"), url(QStringLiteral("/d/three.jpg")))});
        const QList<ImageSource> sources = c->imageSources();
        QCOMPARE(sources.size(), 3);
        QCOMPARE(sources.at(1),
            ImageSource::local(QDir(folder).filePath(QStringLiteral("two.png")), QStringLiteral("Two"),
                QStringLiteral("Size: 1.5 MB")));
        QCOMPARE(sources.at(2),
            ImageSource::online(url(QStringLiteral("/d/three.jpg")), QStringLiteral("Three"),
                QStringLiteral("Online file - download to save")));
        QSignalSpy open(c.get(), &FileManagerController::openViewer);
        // The PDF before it counts as a gallery entry, so the start index is 1. Counting pictures
        // alone would give 0 and open the gallery at the wrong entry.
        c->openFile(1);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("FullScreenGallery.qml"));
        const QVariantMap properties = open.at(0).at(1).toMap();
        QCOMPARE(properties.value(QStringLiteral("startIndex")).toInt(), 1);
        QCOMPARE(properties.value(QStringLiteral("sources")).toList().size(), 3);
    }

    void openOnlineByType_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("viewer");
        QTest::newRow("image") << "https://f.example/a.webp"
                               << "ImageViewerWidget.qml";
        // The upper-case ending must pick the same viewer as .pdf, and the address must arrive at
        // the viewer with its case unchanged.
        QTest::newRow("pdf") << "https://f.example/a.PDF"
                             << "PdfViewerWidget.qml";
        QTest::newRow("video") << "https://f.example/a.webm"
                               << "VideoPlayerWidget.qml";
        QTest::newRow("audio") << "https://f.example/a.m4a"
                               << "AudioPlayerWidget.qml";
        // An empty viewer name means that no signal may be sent at all.
        QTest::newRow("other") << "https://f.example/a.zip"
                               << "";
    }
    void openOnlineByType()
    {
        QFETCH(QString, address);
        QFETCH(QString, viewer);
        auto c = make({attachment(1, 1, QStringLiteral("A"), address)});
        QSignalSpy open(c.get(), &FileManagerController::openViewer);
        // An online picture opens in the single image viewer, unlike openFile(), which opens a
        // local picture in the gallery.
        c->openOnline(0);
        QCOMPARE(open.size(), viewer.isEmpty() ? 0 : 1);
        if (!viewer.isEmpty()) {
            QCOMPARE(open.at(0).at(0).toString(), viewer);
            QCOMPARE(open.at(0).at(1).toMap(), (QVariantMap{{QStringLiteral("url"), address}}));
        }
    }

    // A download: the bar while it runs, then "View file" and the local size.
    void downloadOneFile()
    {
        TestHttpServer::Response slow;
        slow.body = QByteArray(96 * 1024, 'v');
        slow.chunkSize = 16 * 1024;
        // Six chunks of 16 KB, 20 ms apart, so progress is reported in several steps and not in
        // one.
        slow.delayPerChunkMs = 20;
        server->route(QStringLiteral("/v/clip.mp4"), slow);
        auto c = make({attachment(1, 1, QStringLiteral("Clip"), url(QStringLiteral("/v/clip.mp4")))});

        QList<double> fractions;
        // Collects the progress at each change, but only while the card says it is downloading, so
        // the state after the end does not mix in.
        connect(c.get(), &FileManagerController::cardsChanged, this, [&] {
            const QVariantMap m = card(*c, 0);
            if (m.value(QStringLiteral("downloading")).toBool())
                fractions.append(m.value(QStringLiteral("progress")).toDouble());
        });
        c->downloadFile(0);
        // Checked without running the event loop: the flag must be set when downloadFile()
        // returns, or the button could be pressed twice.
        QVERIFY(card(*c, 0).value(QStringLiteral("downloading")).toBool());
        QTRY_VERIFY(card(*c, 0).value(QStringLiteral("isLocal")).toBool());
        const QVariantMap done = card(*c, 0);
        QVERIFY(!done.value(QStringLiteral("downloading")).toBool());
        QCOMPARE(done.value(QStringLiteral("sizeText")).toString(), QStringLiteral("96.0 KB"));
        // At least the start, one step between and the end. The last value seen while still
        // downloading must be 1.0, so the bar fills before it disappears, and it may never move
        // backwards.
        QVERIFY(fractions.size() >= 3);
        QCOMPARE(fractions.first(), 0.0);
        QCOMPARE(fractions.last(), 1.0);
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    }

    void downloadWithoutLengthIsIndeterminate()
    {
        TestHttpServer::Response r;
        r.body = QByteArray(64 * 1024, 'a');
        // Without Content-Length there is no total to divide by, so no fraction can be worked out.
        r.sendContentLength = false;
        r.chunkSize = 16 * 1024;
        r.delayPerChunkMs = 20;
        server->route(QStringLiteral("/a/talk.mp3"), r);
        auto c = make({attachment(1, 1, QStringLiteral("Talk"), url(QStringLiteral("/a/talk.mp3")))});
        QList<double> fractions;
        connect(c.get(), &FileManagerController::cardsChanged, this, [&] {
            if (card(*c, 0).value(QStringLiteral("downloading")).toBool())
                fractions.append(card(*c, 0).value(QStringLiteral("progress")).toDouble());
        });
        c->downloadFile(0);
        QTRY_VERIFY(card(*c, 0).value(QStringLiteral("isLocal")).toBool());
        QVERIFY(fractions.size() >= 2);
        // -1.0 marks a progress that cannot be measured. The loop starts at 1 because the first
        // sample is taken at the start, before any data tells that the length is missing.
        for (int i = 1; i < fractions.size(); ++i)
            QCOMPARE(fractions.at(i), -1.0);
    }

    // A failed download: back to "Download File", the message, no file.
    void downloadFailure()
    {
        // No route is set for this path, and the server answers with 404, as the message below
        // shows.
        auto c = make({attachment(1, 1, QStringLiteral("Gone"), url(QStringLiteral("/gone.pdf")))});
        QSignalSpy messages(c.get(), &FileManagerController::showMessage);
        c->downloadFile(0);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
            QStringLiteral("Error downloading: Error starting download: Exception: "
                           "Error receiving file: Status code 404"));
        const QVariantMap m = card(*c, 0);
        QVERIFY(!m.value(QStringLiteral("downloading")).toBool());
        QVERIFY(!m.value(QStringLiteral("isLocal")).toBool());
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("gone.pdf"))));
    }

    // Two attachments with one file name share the file and the flag.
    void sharedFileName()
    {
        // Both addresses end in same.png, and the local name comes from that last part, so the two
        // entries mean one file on disk.
        server->routeText(QStringLiteral("/one/same.png"), "picture");
        server->routeText(QStringLiteral("/two/same.png"), "picture");
        auto c = make({attachment(1, 1, QStringLiteral("A"), url(QStringLiteral("/one/same.png"))),
            attachment(2, 2, QStringLiteral("B"), url(QStringLiteral("/two/same.png")))});
        c->downloadFile(0);
        // The second card shows the download at once, although only the first was asked to start.
        QVERIFY(card(*c, 1).value(QStringLiteral("downloading")).toBool());
        QTRY_VERIFY(card(*c, 0).value(QStringLiteral("isLocal")).toBool());
        QVERIFY(card(*c, 1).value(QStringLiteral("isLocal")).toBool());
        // The second address is never fetched; its entry becomes local through the file of the
        // first.
        QCOMPARE(server->requestCount(QStringLiteral("/two/same.png")), 0);
    }

    void downloadAll()
    {
        writeFile(QDir(folder).filePath(QStringLiteral("a.png")), 10);
        writeFile(QDir(folder).filePath(QStringLiteral("b.png")), 10);
        server->routeText(QStringLiteral("/c.mp3"), "sound");
        server->routeText(QStringLiteral("/d.mp3"), "sound");
        auto c = make({attachment(1, 1, QStringLiteral("A"), url(QStringLiteral("/a.png"))),
            attachment(2, 2, QStringLiteral("B"), url(QStringLiteral("/b.png"))),
            attachment(3, 4, QStringLiteral("C"), url(QStringLiteral("/c.mp3"))),
            attachment(4, 3, QStringLiteral("D"), url(QStringLiteral("/d.mp3")))});

        // Everything local: nothing starts.
        QFuture<void> none = c->_downloadAllFiles(QStringLiteral("image"));
        // With nothing to fetch the future is finished on return, so it is checked without
        // waiting.
        QVERIFY(none.isFinished());
        QCOMPARE(
            server->requestCount(QStringLiteral("/a.png")) + server->requestCount(QStringLiteral("/b.png")),
            0);
        for (int i : {0, 1})
            QVERIFY(!card(*c, i).value(QStringLiteral("downloading")).toBool());
        // No such group: nothing either.
        QVERIFY(c->_downloadAllFiles(QStringLiteral("video")).isFinished());

        QFuture<void> all = c->_downloadAllFiles(QStringLiteral("audio"));
        QTRY_VERIFY(all.isFinished());
        // Waited for separately, so the test does not rely on the cards being up to date at the
        // moment the future finishes.
        QTRY_VERIFY(c->isLocal(2) && c->isLocal(3));
        QCOMPARE(server->requestCount(QStringLiteral("/c.mp3")), 1);
        QCOMPARE(server->requestCount(QStringLiteral("/d.mp3")), 1);
    }

    // A download belongs to the program: a file manager made later (the
    // sheet or the post opened again) shows it running with its progress,
    // starts no second one, and sees it end.
    void aLaterFileManagerFollowsTheRunningDownload()
    {
        server->route(QStringLiteral("/v/talk.mp3"), slowBody());
        const QVariantList files{
            attachment(1, 1, QStringLiteral("Talk"), url(QStringLiteral("/v/talk.mp3")))};
        auto first = make(files);
        first->downloadFile(0);
        // Some data has to arrive first, so that the controller is destroyed in the middle of the
        // transfer.
        QTRY_VERIFY(card(*first, 0).value(QStringLiteral("progress")).toDouble() > 0);
        // Destroys the controller that started the download. The transfer must go on without it.
        first.reset();

        auto again = make(files);
        QVERIFY(again->isDownloading(0));
        QVariantMap running = card(*again, 0);
        QVERIFY(running.value(QStringLiteral("downloading")).toBool());
        QVERIFY(!running.value(QStringLiteral("isLocal")).toBool());
        // The new controller knows the progress reached so far right after make() and does not
        // begin again at 0.
        QVERIFY(running.value(QStringLiteral("progress")).toDouble() > 0);
        QSignalSpy changes(again.get(), &FileManagerController::cardsChanged);
        QTRY_VERIFY(changes.size() > 0); // progress goes on reaching the new one
        // Neither a card nor "Download all" starts the same file again.
        again->downloadFile(0);
        // The future ends although the file is still on its way: a file already running is skipped
        // and not waited for. The check after it confirms that the download still runs.
        QFuture<void> all = again->_downloadAllFiles(QStringLiteral("audio"));
        QTRY_VERIFY(all.isFinished());
        QVERIFY(again->isDownloading(0));
        // The body alone takes about 3 seconds, so the wait is longer than the 5 seconds
        // QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(card(*again, 0).value(QStringLiteral("isLocal")).toBool(), 10000);
        QCOMPARE(server->requestCount(QStringLiteral("/v/talk.mp3")), 1);
        QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("talk.mp3"))).size(), 200 * 1024);
    }

    // Cancel: the card offers "Download File" again, no message, and
    // nothing is left in the folder (the partial file included).
    void cancelRemovesThePartialFile()
    {
        server->route(QStringLiteral("/v/long.mp4"), slowBody());
        auto c = make({attachment(1, 1, QStringLiteral("Long"), url(QStringLiteral("/v/long.mp4")))});
        QSignalSpy messages(c.get(), &FileManagerController::showMessage);
        c->downloadFile(0);
        // Waits for the first data, so that there is a started transfer to clean up after.
        QTRY_VERIFY(card(*c, 0).value(QStringLiteral("progress")).toDouble() > 0);
        c->cancelDownload(0);
        // Read straight after the call: cancelling must take effect at once and not with a later
        // event.
        const QVariantMap stopped = card(*c, 0);
        QVERIFY(!stopped.value(QStringLiteral("downloading")).toBool());
        QVERIFY(!stopped.value(QStringLiteral("isLocal")).toBool());
        QVERIFY(!DownloadManager::instance()->isRunning(c->localName(0)));
        QTest::qWait(500); // what the server still sends goes nowhere
        // Hidden and system files are listed as well, so a partial file with such a name or
        // attribute would be noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QCOMPARE(messages.size(), 0);
        QVERIFY(!DownloadManager::instance()->cancel(c->localName(0))); // nothing left to cancel

        // It can be downloaded again afterwards.
        server->routeText(QStringLiteral("/v/long.mp4"), "video");
        c->downloadFile(0);
        QTRY_VERIFY(card(*c, 0).value(QStringLiteral("isLocal")).toBool());
    }

    // A downloaded file without a viewer of ours: the system opens it
    // (never a program) or shows its folder; the view buttons still do
    // nothing for it.
    void systemOpensFilesWithoutAViewer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("opensWithSystem");
        QTest::addColumn<bool>("showsFolder");
        QTest::newRow("zip") << "notes.zip" << true << true << true;
        QTest::newRow("zip not downloaded") << "notes.zip" << false << false << false;
        QTest::newRow("program") << "setup.exe" << true << false << true;
        // Neither the upper case nor the dot at the end may hide the program ending. Windows drops
        // a trailing dot from a file name, so the file would still be an .EXE there.
        QTest::newRow("program with a trailing dot") << "setup.EXE." << true << false << true;
        QTest::newRow("script") << "run.sh" << true << false << true;
        QTest::newRow("launcher") << "app.desktop" << true << false << true;
        // Offered neither to the system nor in its folder, because the program has its own viewer
        // for it.
        QTest::newRow("pdf has a viewer") << "guide.pdf" << true << false << false;
    }
    void systemOpensFilesWithoutAViewer()
    {
        QFETCH(QString, name);
        QFETCH(bool, local);
        QFETCH(bool, opensWithSystem);
        QFETCH(bool, showsFolder);
        const QString path = QDir(folder).filePath(name);
        // The file has to exist before make() scans the folder. Without it the entry stays online,
        // and both actions must be refused.
        if (local)
            writeFile(path, 100);
        auto c = make({attachment(1, 1, QStringLiteral("File"), url(QStringLiteral("/x/") + name))});
        const QVariantMap m = card(*c, 0);
        QCOMPARE(m.value(QStringLiteral("canOpenWithSystem")).toBool(), opensWithSystem);
        QCOMPARE(m.value(QStringLiteral("canShowInFolder")).toBool(), showsFolder);

        // Called even when the card does not offer it: the method itself has to refuse, not just
        // the button be hidden.
        c->openWithSystem(0);
        QCOMPARE(catcher.opened,
            opensWithSystem ? QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())}
                            : QList<QUrl>{});
        // Emptied so that the folder check below does not see the address from the call before.
        catcher.opened.clear();
        c->showInFolder(0);
        // A folder's address for the file manager of the system, never the file.
        QCOMPARE(catcher.opened,
            showsFolder ? QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absolutePath())} : QList<QUrl>{});

        // Holds for both zip rows: being downloaded does not give the type a viewer.
        if (name.endsWith(QLatin1String(".zip"))) {
            QSignalSpy open(c.get(), &FileManagerController::openViewer);
            c->openFile(0);
            c->openOnline(0);
            QCOMPARE(open.size(), 0);
        }
    }

    // The gallery: an entry per attachment; pictures show, the others
    // offer their viewer; a picture downloaded while the gallery is open
    // gets its caption.
    void galleryEntries()
    {
        writeFile(QDir(folder).filePath(QStringLiteral("guide.pdf")), 10);
        // The slow body keeps the picture on its way while the gallery is already open.
        server->route(QStringLiteral("/g/late.png"), slowBody());
        auto c = make({attachment(1, 1, QStringLiteral("Guide"), url(QStringLiteral("/g/guide.pdf"))),
            attachment(2, 2, QStringLiteral("Late"), url(QStringLiteral("/g/late.png"))),
            attachment(3, 3, QStringLiteral("Talk"), url(QStringLiteral("/g/talk.mp3"))),
            attachment(4, 4, QStringLiteral("Pack"), url(QStringLiteral("/g/pack.zip")))});
        FullScreenGalleryController gallery;
        gallery.setSources(c->imageSourcesList());
        QCOMPARE(gallery.count(), 4);
        QCOMPARE(QStringList({gallery.entryType(0), gallery.entryType(1), gallery.entryType(2),
                     gallery.entryType(3)}),
            (QStringList{QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("audio"),
                QStringLiteral("other")}));
        QVERIFY(!gallery.isPicture(0) && gallery.isPicture(1));
        QCOMPARE(gallery.entryName(0), QStringLiteral("guide.pdf"));
        // Online "other" entries have nothing to open them with.
        QVERIFY(gallery.canOpen(0) && gallery.canOpen(2) && !gallery.canOpen(3));

        QSignalSpy open(&gallery, &FullScreenGalleryController::openViewer);
        gallery.openEntry(0);
        gallery.openEntry(2);
        gallery.openEntry(3);
        // Three entries are opened but two signals come: the zip is ignored without an error.
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("PdfViewerWidget.qml"));
        QCOMPARE(open.at(0).at(1).toMap(),
            (QVariantMap{{QStringLiteral("file"), QDir(folder).filePath(QStringLiteral("guide.pdf"))}}));
        QCOMPARE(open.at(1).at(0).toString(), QStringLiteral("AudioPlayerWidget.qml"));
        QCOMPARE(open.at(1).at(1).toMap(),
            (QVariantMap{{QStringLiteral("url"), url(QStringLiteral("/g/talk.mp3"))}}));

        gallery.setIndex(1);
        QCOMPARE(gallery.subtitle(), QStringLiteral("Online file - download to save"));
        // Created after setIndex(), so it counts just the changes caused by the download.
        QSignalSpy caption(&gallery, &FullScreenGalleryController::indexChanged);
        // Started through the file manager, and the gallery is given no new sources. It has to
        // learn of the finished file by itself.
        c->downloadFile(1);
        QTRY_VERIFY_WITH_TIMEOUT(c->isLocal(1), 10000);
        QVERIFY(caption.size() > 0);
        QCOMPARE(gallery.subtitle(), QStringLiteral("Size: 200.0 KB"));
        QCOMPARE(gallery.pageSource(1), QDir(folder).filePath(QStringLiteral("late.png")));
        // indexChanged was sent to refresh the caption, but the page itself must not move.
        QCOMPARE(gallery.index(), 1);
        // The file manager's own entries too, for the next gallery.
        QCOMPARE(c->imageSources().at(1).subtitle, QStringLiteral("Size: 200.0 KB"));
    }

    // In the window: a gallery page that is not a picture shows its type,
    // its name and "Open", and never fetches the file as a picture.
    void galleryPageOfAFile()
    {
        // The route works, so a fetch by mistake would succeed and show up in the request count
        // below.
        server->routeText(QStringLiteral("/g/guide.pdf"), QByteArray(3000, 'p'), "application/pdf");
        const QString png = TestMedia::png(folder);
        QVERIFY(!png.isEmpty());
        auto c = make({attachment(1, 1, QStringLiteral("Guide"), url(QStringLiteral("/g/guide.pdf"))),
            attachment(2, 2, QStringLiteral("Picture"), url(QStringLiteral("/g/picture.png")))});
        QQmlApplicationEngine engine;
        QQuickWindow *window = RootWindow::open(engine, {400, 700});
        QVERIFY(window);
        QQuickItem *gallery
            = RootWindow::showScreen(window, QStringLiteral("qrc:/qt/qml/Velorin/FullScreenGallery.qml"),
                {{QStringLiteral("sources"), c->imageSourcesList()}, {QStringLiteral("startIndex"), 0}});
        QVERIFY(gallery);
        // Waits for the page to be created. The second entry is a picture and must not get a file
        // page, so exactly one is found.
        QTRY_COMPARE(items(gallery, "galleryFilePage").size(), 1);
        QQuickItem *filePage = items(gallery, "galleryFilePage").first();
        QCOMPARE(items(filePage, "galleryFileName").first()->property("text").toString(),
            QStringLiteral("guide.pdf"));
        QQuickItem *open = items(filePage, "galleryOpenButton").first();
        QVERIFY(open->isVisible());
        QCOMPARE(open->property("text").toString(), QStringLiteral("Open"));
        // Gives a picture loader time to send its request before the count is checked.
        QTest::qWait(200);
        QCOMPARE(server->requestCount(QStringLiteral("/g/guide.pdf")), 0);

        // Emits the signal by name, without a mouse event, so the result does not depend on where
        // the button lies or what covers it.
        QMetaObject::invokeMethod(open, "clicked");
        // The gallery is the first screen on the stack and the viewer the second.
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QQuickItem *viewer = RootWindow::currentScreen(window);
        QCOMPARE(viewer->objectName(), QStringLiteral("pdfViewerWidget"));
        // The PDF was not downloaded, so the viewer gets the online address.
        QCOMPARE(viewer->property("url").toString(), url(QStringLiteral("/g/guide.pdf")));
    }

    // The sheet in the window: sections, cards and their buttons, and a
    // viewer pushed on the stack above it.
    void sheetInTheWindow()
    {
        // Must be there before the sheet scans the folder. The first card counts as local because
        // the file has the name at the end of its address, picture.png.
        const QString png = TestMedia::png(folder);
        QVERIFY(!png.isEmpty());
        server->routeText(QStringLiteral("/files/notes.pdf"), QByteArray(3000, 'n'), "application/pdf");
        QQmlApplicationEngine engine;
        QQuickWindow *window = RootWindow::open(engine, {400, 700});
        QVERIFY(window);
        const QVariantList files{
            attachment(1, 1, QStringLiteral("Picture"), url(QStringLiteral("/files/picture.png"))),
            attachment(2, 2, QStringLiteral("Notes"), url(QStringLiteral("/files/notes.pdf")))};
        auto *sheet = RootWindow::showScreen(window,
            QStringLiteral("qrc:/qt/qml/Velorin/FileManagerModal.qml"), {{QStringLiteral("files"), files}});
        QVERIFY(sheet);
        // One button for each group: the picture and the PDF are of different types.
        QTRY_COMPARE(items(sheet, "downloadAllButton").size(), 2);
        QCOMPARE(items(sheet, "fileCard").size(), 0); // collapsed

        QMetaObject::invokeMethod(sheet, "expandAll");
        QTRY_COMPARE(items(sheet, "fileCard").size(), 2);
        QQuickItem *imageCard = nullptr;
        QQuickItem *pdfCard = nullptr;
        // The conditional yields one of the two pointers as a target, and the card is assigned to
        // it. The order in which the cards were created therefore does not matter.
        for (QQuickItem *c : items(sheet, "fileCard"))
            (c->property("card").toMap().value(QStringLiteral("fileType")) == QStringLiteral("image")
                    ? imageCard
                    : pdfCard)
                = c;
        QVERIFY(imageCard && pdfCard);
        // Gives the first item of that name inside the card, or null when there is none. Searching
        // in the card and not in the sheet keeps the buttons of the two cards apart.
        auto button = [](QQuickItem *card, const char *name) {
            const QList<QQuickItem *> found = items(card, name);
            return found.isEmpty() ? nullptr : found.first();
        };
        // Waited for because the sheet finds local files after it is shown. The lines below rely
        // on that state and do not wait.
        QTRY_VERIFY(button(imageCard, "viewFileButton")->isVisible());
        QVERIFY(!button(imageCard, "downloadFileButton")->isVisible());
        QVERIFY(!button(pdfCard, "viewFileButton")->isVisible());
        QVERIFY(button(pdfCard, "downloadFileButton")->isVisible());
        // The sheet asks for the size itself: 3000 / 1024 is 2.93, shown as 2.9 KB before anything
        // is downloaded.
        QTRY_COMPARE(button(pdfCard, "fileCardSize")->property("text").toString(), QStringLiteral("2.9 KB"));

        QMetaObject::invokeMethod(button(pdfCard, "downloadFileButton"), "clicked");
        // The same card has to switch its buttons when the download ends, without the sheet being
        // opened again.
        QTRY_VERIFY(button(pdfCard, "viewFileButton")->isVisible());

        // Taken before the click, so that the depth of 2 below proves that the gallery was put
        // above the sheet and did not replace it.
        QCOMPARE(RootWindow::depth(window), 1);
        QMetaObject::invokeMethod(button(imageCard, "viewFileButton"), "clicked");
        QTRY_COMPARE(RootWindow::depth(window), 2);
        QQuickItem *gallery = RootWindow::currentScreen(window);
        QCOMPARE(gallery->objectName(), QStringLiteral("fullScreenGallery"));
        QCOMPARE(gallery->property("startIndex").toInt(), 0);
    }
};

// Supplies main(), which creates the application object and runs the private slots in the order
// they are declared. The .moc include after it is needed because classes with Q_OBJECT are defined
// in this source file and not in a header.
QTEST_MAIN(TestFileManager)
#include "tst_file_manager.moc"
