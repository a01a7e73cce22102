/*
 * Runs the audio, video, gallery, PDF and image viewers against real media in one window, as a Qt
 * Test program. initTestCase makes the files, routes some of them on a local HTTP server and opens
 * the window; those last for the whole run, while a new TestEnv is made for each test. A test
 * either drives a controller alone or puts a QML page into the shared window, finds its controller
 * and its items by objectName, and acts through signals, keys or clicks. Loading and playback are
 * asynchronous, so results are mostly polled with the QTRY macros, and fixed waits serve where
 * nothing should change.
 */
#include "app_startup.h"
#include "audio_player_controller.h"
#include "full_screen_gallery_controller.h"
#include "locale_provider.h"
#include "root_window.h"
#include "services/viewer_image_cache.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_media.h"
#include "video_player_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// The QML module is a static plugin. This reference makes the linker keep it, so that its types
// can be found at run time.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {
// Searches the visual tree (childItems, not QObject children) depth first. A match comes before
// matches nested inside it, and the root itself is not tested.
QList<QQuickItem *> items(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << items(child, name);
    }
    return found;
}

// Takes the first match in the order of items(), or null when no item has the name. The names
// passed in must stay the same as the objectName values in the QML pages.
QQuickItem *item(QQuickItem *root, const char *name)
{
    const QList<QQuickItem *> found = items(root, QLatin1String(name));
    return found.isEmpty() ? nullptr : found.first();
}

// Puts the file's path, not its bytes, into the response, and states the content type outright
// instead of leaving it to be worked out from the file name.
TestHttpServer::Response fileResponse(const QString &path, const QByteArray &type)
{
    TestHttpServer::Response r;
    r.filePath = path;
    r.headers = {{"Content-Type", type}};
    return r;
}
} // namespace

// The viewers with real files: pictures, a PDF, sound and video made for
// the test, from disk and from the local test server.
class TestMediaViewers : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Holds the generated files for the whole run and deletes them when it is destroyed. Members
    // go in reverse order, so the server declared below is gone before the directory is.
    QTemporaryDir media;
    QString mp3, ogg, longMp3, mp4, webm, longVideo, png, jpeg, pdf;
    TestHttpServer server;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    // Takes just the QML file's name and adds the module's resource prefix. The properties are the
    // page's inputs, such as a file, a URL or the gallery's sources; an empty map shows the page
    // without a source.
    QQuickItem *show(const QString &qml, const QVariantMap &properties)
    {
        return RootWindow::showScreen(window, QStringLiteral("qrc:/qt/qml/Velorin/") + qml, properties);
    }
    // Reads the page's "controller" property as a QObject and casts it to T. The result is null
    // when the page has no such property or when it holds another type.
    template <typename T> T *controllerOf(QQuickItem *page)
    {
        return qobject_cast<T *>(page->property("controller").value<QObject *>());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(media.isValid());
        const QString dir = media.path();
        mp3 = TestMedia::audio(dir, 3, QStringLiteral("tone.mp3"));
        ogg = TestMedia::audio(dir, 2, QStringLiteral("tone.ogg"));
        longMp3 = TestMedia::audio(dir, 20, QStringLiteral("long.mp3"));
        mp4 = TestMedia::video(dir, 2, QStringLiteral("clip.mp4"));
        webm = TestMedia::video(dir, 2, QStringLiteral("clip.webm"));
        longVideo = TestMedia::video(dir, 15, QStringLiteral("long.mp4"));
        png = TestMedia::png(dir);
        jpeg = TestMedia::jpeg(dir);
        pdf = TestMedia::pdf(dir, 3);
        // A failure in initTestCase keeps the test functions from running, so a file that could
        // not be made is reported here and not later as a puzzling timeout in a player.
        for (const QString &f : {mp3, ogg, longMp3, mp4, webm, png, jpeg, pdf})
            QVERIFY2(!f.isEmpty() && QFileInfo(f).size() > 0, "test media could not be made");

        QVERIFY(server.start());
        // The paths /m/missing.pdf and /m/none.png get no route here. The tests for a missing
        // document and a missing picture depend on that.
        server.route(QStringLiteral("/m/tone.mp3"), fileResponse(mp3, "audio/mpeg"));
        server.route(QStringLiteral("/m/clip.webm"), fileResponse(webm, "video/webm"));
        server.route(QStringLiteral("/m/picture.png"), fileResponse(png, "image/png"));
        server.route(QStringLiteral("/m/document.pdf"), fileResponse(pdf, "application/pdf"));

        AppStartup::prepare();
        // Parented to the test object, so the engine and its window serve all the tests and are
        // not built again for each one.
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {400, 700});
        QVERIFY(window);
    }
    void init()
    {
        // init runs before each data row as well, so rows do not share an environment. cleanup has
        // already destroyed the last one, so two never exist at the same time.
        env = std::make_unique<TestEnv>();
        // A failed check returns from a test at once and skips the line at its end that restores
        // English. Setting the language here keeps such a failure from spreading to the next test.
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
    }
    void cleanup() { env.reset(); }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        // Parts of a second are cut off, not rounded: 999 ms is still 00:00, and 3599999 ms below
        // is 3599 s, so 59:59 and not 1:00:00.
        QTest::newRow("under a second") << qint64(999) << "00:00";
        QTest::newRow("59 s") << qint64(59000) << "00:59";
        QTest::newRow("59 min 59 s") << qint64(3599999) << "59:59";
        // From one hour on, a third field appears: 3665 s is 1 h (3600 s), 1 min (60 s) and 5 s.
        // Below an hour the text has just minutes and seconds.
        QTest::newRow("1 h 1 min 5 s") << qint64((3600 + 65) * 1000) << "01:01:05";
        QTest::newRow("10 h") << qint64(36000000) << "10:00:00";
        // Hours do not wrap into days, and the field grows past two digits when it has to.
        QTest::newRow("100 h") << qint64(360000000) << "100:00:00";
    }
    void formatDuration()
    {
        QFETCH(qint64, milliseconds);
        QTEST(AudioPlayerController::_formatDuration(milliseconds), "text");
    }

    // Duration, position and state events of a real short file, from disk
    // and over HTTP.
    void audioEvents_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("seconds");
        // The source column is a switch and not a path: "http" takes the routed MP3, and any other
        // word takes the OGG file on disk.
        QTest::newRow("ogg file") << "ogg" << 2;
        QTest::newRow("mp3 over http") << "http" << 3;
    }
    void audioEvents()
    {
        QFETCH(QString, source);
        QFETCH(int, seconds);
        AudioPlayerController c;
        if (source == QLatin1String("http"))
            c.setUrl(server.url(QStringLiteral("/m/tone.mp3")).toString());
        else
            c.setFile(ogg);
        // Setting a source alone loads nothing yet. The zero duration here is what gives the wait
        // for a duration after _setupAudioPlayer its meaning.
        QCOMPARE(c.state(), AudioPlayerController::Stopped);
        QCOMPARE(c.duration(), 0);
        // The spies are connected before the set-up, so that signals sent during loading are
        // counted too.
        QSignalSpy positions(&c, &AudioPlayerController::positionChanged);
        QSignalSpy states(&c, &AudioPlayerController::stateChanged);
        c._setupAudioPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(c.duration() > 0, 10000);
        // Encoded files are seldom exact to the millisecond: for 3 s, anything from 2801 to 3199
        // ms passes.
        QVERIFY2(qAbs(c.duration() - seconds * 1000) < 200, qPrintable(QString::number(c.duration())));
        // The pattern leaves room for one digit, so the seconds column must stay below 10.
        QCOMPARE(c.durationText(), QStringLiteral("00:0%1").arg(seconds));
        QCOMPARE(c.state(), AudioPlayerController::Stopped); // no playback by itself

        c.playPause();
        QTRY_COMPARE(c.state(), AudioPlayerController::Playing);
        // The clip plays in real time, so the limit has to cover its full length plus the start of
        // playback.
        QTRY_VERIFY_WITH_TIMEOUT(c.state() == AudioPlayerController::Completed, 15000);
        QVERIFY(positions.size() >= 3);
        // Completion must leave the position near the end and not put it back to zero: for the 3 s
        // file it has to be above 2000 ms.
        QVERIFY(c.position() > (seconds - 1) * 1000);
        QVERIFY(states.size() >= 2);
    }

    // Uses the 20 s file so that playback cannot reach its end during the waits; a short clip
    // could turn to Completed before the pause arrives. Since playPause is a toggle, each call
    // waits until the state from the last one has been reached.
    void pauseAndStop()
    {
        AudioPlayerController c;
        c.setFile(longMp3);
        c._setupAudioPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(c.duration() > 0, 10000);
        c.playPause();
        QTRY_COMPARE(c.state(), AudioPlayerController::Playing);
        QTRY_VERIFY(c.position() > 0);
        c.playPause();
        QTRY_COMPARE(c.state(), AudioPlayerController::Paused);
        c.stop();
        QTRY_COMPARE(c.state(), AudioPlayerController::Stopped);
    }

    // The audio screen: moving the seek bar to 12.7 seeks to 12 s.
    void audioScreenSeeksWholeSeconds()
    {
        QQuickItem *page = show(QStringLiteral("AudioPlayerWidget.qml"), {{QStringLiteral("file"), longMp3}});
        QVERIFY(page);
        auto *c = controllerOf<AudioPlayerController>(page);
        QVERIFY(c);
        QQuickItem *bar = item(page, "audioSeekBar");
        // The bar counts in seconds while the player counts in milliseconds. The length arrives
        // after loading, so it is waited for here, and the two labels can then be compared without
        // polling.
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("to").toInt(), 20, 10000);
        QCOMPARE(item(page, "audioDuration")->property("text").toString(), QStringLiteral("00:20"));
        QCOMPARE(item(page, "audioPosition")->property("text").toString(), QStringLiteral("00:00"));
        // The player can know the length before it can seek: under load
        // (the sanitizer build) a seek made then left the position at 0.
        QTRY_VERIFY_WITH_TIMEOUT(c->player()->isSeekable(), 10000);

        // Setting the value from code does not count as a user's move, so the slider does not send
        // "moved" by itself. The test sends it on the next line, once the value is in place.
        bar->setProperty("value", 12.7);
        QMetaObject::invokeMethod(bar, "moved");
        // An exact comparison works because nothing is playing yet, so the position stands still.
        // It also tells 12000 from the 12700 that an uncut value would give.
        QTRY_COMPARE_WITH_TIMEOUT(c->player()->position(), qint64(12000), 5000);
        QTRY_COMPARE(item(page, "audioPosition")->property("text").toString(), QStringLiteral("00:12"));

        QQuickItem *play = item(page, "audioPlayPauseButton");
        QMetaObject::invokeMethod(play, "clicked");
        QTRY_COMPARE(c->state(), AudioPlayerController::Playing);
        // Playback has to go on from the place sought. Starting again at zero, it could not pass
        // 12 s within the default 5 s of polling.
        QTRY_VERIFY(c->position() > 12000);
        QMetaObject::invokeMethod(item(page, "audioStopButton"), "clicked");
        QTRY_COMPARE(c->state(), AudioPlayerController::Stopped);
    }

    // A video is prepared, then plays by itself.
    void videoPrepared_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("mp4 file") << false;
        QTest::newRow("webm over http") << true;
    }
    void videoPrepared()
    {
        QFETCH(bool, remote);
        VideoPlayerController c;
        if (remote)
            c.setUrl(server.url(QStringLiteral("/m/clip.webm")).toString());
        else
            c.setFilePath(mp4);
        QVERIFY(!c.isPrepared());
        c._initializeVideoPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(c.isPrepared(), 15000);
        QTRY_VERIFY(c.isPlaying());
        // A stream's length can become known only after playing starts.
        QTRY_VERIFY_WITH_TIMEOUT(c.duration() >= 1900 && c.duration() <= 2200, 5000);
        // Shows that the player found a video track, and not just a length and sound.
        QVERIFY(c.player()->hasVideo());
    }

    void videoScreen()
    {
        QQuickItem *page = show(QStringLiteral("VideoPlayerWidget.qml"), {{QStringLiteral("filePath"), mp4}});
        QVERIFY(page);
        auto *c = controllerOf<VideoPlayerController>(page);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->isPrepared(), 15000);
        QVERIFY(item(page, "videoPlayer")->isVisible());
        QVERIFY(!item(page, "videoProgress")->isVisible());
        QVERIFY(c->videoOutput());
        QTRY_VERIFY(c->position() > 0);
        QMetaObject::invokeMethod(item(page, "videoPlayPause"), "clicked");
        QTRY_VERIFY(!c->isPlaying());

        // Without a source the screen keeps its progress indicator.
        page = show(QStringLiteral("VideoPlayerWidget.qml"), {});
        // A polled check could succeed before a late change takes place. The fixed wait gives a
        // wrong switch to the player time to happen first.
        QTest::qWait(300);
        QVERIFY(item(page, "videoProgress")->isVisible());
        QVERIFY(!item(page, "videoPlayer")->isVisible());
    }

    // The seek bar's played part grows from the start side, where the
    // handle starts (the right in right-to-left layouts), up to the handle;
    // a click a little beside the line seeks there and does not pause.
    void videoSeekBarByDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << QStringLiteral("en");
        QTest::newRow("right to left") << QStringLiteral("fa");
    }
    void videoSeekBarByDirection()
    {
        QFETCH(QString, language);
        LocaleProvider::instance()->setLocale(language);
        const bool rtl = language == QStringLiteral("fa");
        QQuickItem *page = show(QStringLiteral("VideoPlayerWidget.qml"), {{QStringLiteral("filePath"), mp4}});
        auto *c = controllerOf<VideoPlayerController>(page);
        QTRY_VERIFY_WITH_TIMEOUT(c->isPrepared(), 15000);
        QTRY_VERIFY(c->duration() > 0);
        // playPause is a toggle, so it is called only while the clip plays; on a paused clip it
        // would start playback. Paused, the position holds still for the measurements below.
        if (c->isPlaying())
            c->playPause();
        QTRY_VERIFY(!c->isPlaying());
        c->seek(c->duration() / 4);
        // For a clip of 2000 ms the target is 500 ms, and the result may be off by less than 100
        // ms.
        QTRY_VERIFY(qAbs(c->position() - c->duration() / 4) < c->duration() / 20);

        QQuickItem *bar = item(page, "videoSeekBar");
        QQuickItem *played = item(page, "videoPlayed");
        auto *handle = bar->property("handle").value<QQuickItem *>();
        QVERIFY(bar && played && handle);
        QTRY_VERIFY(played->width() > 0);
        QQuickItem *track = played->parentItem();
        // Scene coordinates put the played part, the track and the handle on one scale, whichever
        // items they sit in. Left and right here mean sides of the screen in both languages.
        const double left = played->mapToScene(QPointF(0, 0)).x();
        const double right = played->mapToScene(QPointF(played->width(), 0)).x();
        const double trackLeft = track->mapToScene(QPointF(0, 0)).x();
        const double trackRight = track->mapToScene(QPointF(track->width(), 0)).x();
        const double handleCentre = handle->mapToScene(QPointF(handle->width() / 2, 0)).x();
        // A quarter of the track, from the start side, reaching the handle.
        QVERIFY2(qAbs(played->width() - track->width() / 4) < track->width() / 20,
            qPrintable(QString::number(played->width())));
        // The edge at the start side must meet the end of the track within a pixel. The growing
        // edge may lie up to a handle's width from the handle's centre, as the handle covers it.
        if (rtl) {
            QVERIFY(qAbs(right - trackRight) < 1);
            QVERIFY2(qAbs(left - handleCentre) <= handle->width(),
                qPrintable(QStringLiteral("%1 %2").arg(left).arg(handleCentre)));
        } else {
            QVERIFY(qAbs(left - trackLeft) < 1);
            QVERIFY2(qAbs(right - handleCentre) <= handle->width(),
                qPrintable(QStringLiteral("%1 %2").arg(right).arg(handleCentre)));
        }

        // Three quarters along the bar, 8 px above its line.
        const QPointF line = track->mapToScene(QPointF(track->width() * 0.75, track->height() / 2));
        // The scene coordinates found above serve as window coordinates, which mouseClick expects.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(int(line.x()), int(line.y()) - 8));
        // The click is three quarters along from the left. Read from the right that is one
        // quarter, so a 2000 ms clip should go to 1500 ms in English and 500 ms in Persian, give
        // or take 250 ms.
        const qint64 expected = c->duration() * (rtl ? 1 : 3) / 4;
        QTRY_VERIFY2(
            qAbs(c->position() - expected) < c->duration() / 8, qPrintable(QString::number(c->position())));
        // The clip is paused, so a click that also reached the play/pause area would start it. The
        // wait leaves time for that to show before the check.
        QTest::qWait(200);
        QVERIFY(!c->isPlaying());
        // In the control bar's margin, just outside the seek bar: neither
        // play nor pause.
        const QPointF above = bar->mapToScene(QPointF(bar->width() / 2, -4));
        QTest::mouseClick(window, Qt::LeftButton, {}, above.toPoint());
        QTest::qWait(200);
        QVERIFY(!c->isPlaying());
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
    }

    // The video's keys: Space pauses, the forward arrow (Left in
    // right-to-left languages) seeks 5 s on, the other one back, M mutes.
    void videoKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("forwardKey");
        QTest::newRow("left to right") << QStringLiteral("en") << int(Qt::Key_Right);
        QTest::newRow("right to left") << QStringLiteral("fa") << int(Qt::Key_Left);
    }
    void videoKeys()
    {
        QFETCH(QString, language);
        QFETCH(int, forwardKey);
        // The seek test needs both arrows, and the back key is simply whichever one the row does
        // not name as forward.
        const int backKey = forwardKey == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        LocaleProvider::instance()->setLocale(language);
        // Seeking 5 s on needs a clip with that much left. The 15 s one has room, while the 2 s
        // clip would stop at its end.
        QQuickItem *page
            = show(QStringLiteral("VideoPlayerWidget.qml"), {{QStringLiteral("filePath"), longVideo}});
        auto *c = controllerOf<VideoPlayerController>(page);
        QTRY_VERIFY_WITH_TIMEOUT(c->isPrepared(), 15000);
        QTRY_VERIFY(c->isPlaying());
        // Key events go to the item with active focus, so the page must have it before the first
        // key is sent.
        page->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!c->isPlaying());
        // Read after the pause has taken hold, so that it stays a fixed base. From 300 ms, the
        // forward key should lead to about 5300 ms and the back key to about 300 ms again, each
        // within 600 ms.
        const qint64 start = c->position();
        QTest::keyClick(window, Qt::Key(forwardKey));
        QTRY_VERIFY(qAbs(c->position() - (start + 5000)) < 600);
        QTest::keyClick(window, Qt::Key(backKey));
        QTRY_VERIFY(qAbs(c->position() - start) < 600);
        QVERIFY(!c->isMuted());
        QTest::keyClick(window, Qt::Key_M);
        // Checked without polling: the key's handler has to change the mute state before keyClick
        // returns.
        QVERIFY(c->isMuted());
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
    }

    // Left and Right page the gallery as the pictures lie on screen.
    void galleryArrowKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("forwardKey");
        QTest::newRow("left to right") << QStringLiteral("en") << int(Qt::Key_Right);
        QTest::newRow("right to left") << QStringLiteral("fa") << int(Qt::Key_Left);
    }
    void galleryArrowKeys()
    {
        QFETCH(QString, language);
        QFETCH(int, forwardKey);
        const int backKey = forwardKey == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        LocaleProvider::instance()->setLocale(language);
        QVariantList sources;
        for (int i = 0; i < 3; ++i)
            sources << QVariantMap{
                {QStringLiteral("file"), png}, {QStringLiteral("title"), QString::number(i)}};
        QQuickItem *page = show(QStringLiteral("FullScreenGallery.qml"),
            {{QStringLiteral("sources"), sources}, {QStringLiteral("startIndex"), 0}});
        auto *c = controllerOf<FullScreenGalleryController>(page);
        page->forceActiveFocus();
        // Going back from the first picture must do nothing, neither wrap round to the last nor
        // leave the range. The short wait lets a wrong move show before the index is compared.
        QTest::keyClick(window, Qt::Key(backKey));
        QTest::qWait(50);
        QCOMPARE(c->index(), 0);
        QTest::keyClick(window, Qt::Key(forwardKey));
        QTRY_COMPARE(c->index(), 1);
        QTest::qWait(350);
        QTest::keyClick(window, Qt::Key(forwardKey));
        QTRY_COMPARE(c->index(), 2);
        QTest::qWait(350);
        QTest::keyClick(window, Qt::Key(backKey));
        QTRY_COMPARE(c->index(), 1);
        LocaleProvider::instance()->setLocale(QStringLiteral("en"));
    }

    void galleryButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // The expected button states follow from the position: no way back from the first entry,
        // no way on from the last, and neither with a single one.
        QTest::newRow("one entry") << 1 << 0 << false << false;
        QTest::newRow("first of three") << 3 << 0 << false << true;
        QTest::newRow("last of three") << 3 << 2 << true << false;
    }
    void galleryButtons()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QVariantList sources;
        // Pictures alternate between PNG and JPEG, so that paging crosses both formats. Captions
        // count from 1 while the index counts from 0: index 2 is "Picture 3" with "Size: 3 KB".
        for (int i = 0; i < count; ++i)
            sources << QVariantMap{{QStringLiteral("file"), i % 2 ? jpeg : png},
                {QStringLiteral("title"), QStringLiteral("Picture %1").arg(i + 1)},
                {QStringLiteral("subtitle"), QStringLiteral("Size: %1 KB").arg(i + 1)}};
        QQuickItem *page = show(QStringLiteral("FullScreenGallery.qml"),
            {{QStringLiteral("sources"), sources}, {QStringLiteral("startIndex"), start}});
        QVERIFY(page);
        auto *c = controllerOf<FullScreenGalleryController>(page);
        QCOMPARE(c->index(), start);
        QTEST(item(page, "galleryPrevious")->isEnabled(), "previous");
        QTEST(item(page, "galleryNext")->isEnabled(), "next");
        QCOMPARE(item(page, "galleryTitle")->property("text").toString(),
            QStringLiteral("Picture %1").arg(start + 1));
        QCOMPARE(item(page, "gallerySubtitle")->property("text").toString(),
            QStringLiteral("Size: %1 KB").arg(start + 1));

        // Only the "last of three" row comes in here. It steps from index 2 to 1, where the title
        // is "Picture 2", which is why the text below uses start without adding 1.
        if (start == count - 1 && count > 1) {
            QMetaObject::invokeMethod(item(page, "galleryPrevious"), "clicked");
            QTRY_COMPARE(c->index(), start - 1);
            QVERIFY(item(page, "galleryNext")->isEnabled());
            QCOMPARE(item(page, "galleryTitle")->property("text").toString(),
                QStringLiteral("Picture %1").arg(start));
            // The page in view is the one the caption names.
            auto *view = page->property("view").value<QQuickItem *>();
            // A view's content need not begin at 0, so originX is added. With a view 400 px wide,
            // index 1 should rest 400 px after the origin; the value is polled because it may
            // still be moving.
            QTRY_COMPARE(view->property("contentX").toDouble(),
                view->property("originX").toDouble() + (start - 1) * view->width());
        }
        // Press after press up to the end; there the button does nothing.
        while (c->index() < count - 1) {
            const int before = c->index();
            QMetaObject::invokeMethod(item(page, "galleryNext"), "clicked");
            QTRY_COMPARE(c->index(), before + 1);
            QTest::qWait(350);
        }
        QVERIFY(!item(page, "galleryNext")->isEnabled());
        // Sending the signal directly gets past the button's disabled state, so this checks that
        // the handler itself stops at the last entry.
        QMetaObject::invokeMethod(item(page, "galleryNext"), "clicked");
        QTest::qWait(350);
        QCOMPARE(c->index(), count - 1);
        QCOMPARE(item(page, "galleryPrevious")->isEnabled(), count > 1);
    }

    void zoomBounds_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        // The minimum is the scale at which the whole image fits, the smaller of the two side
        // ratios; the maximum is twice the larger one. Here the ratios are 200/400 = 0.5 and
        // 200/200 = 1, giving 0.5 and 2. The tall image has 4 and 0.5, giving 0.5 and 8.
        QTest::newRow("wide image") << QSizeF(400, 200) << QSizeF(200, 200) << 0.5 << 2.0;
        QTest::newRow("tall image") << QSizeF(100, 400) << QSizeF(400, 200) << 0.5 << 8.0;
        QTest::newRow("small image") << QSizeF(50, 50) << QSizeF(100, 200) << 2.0 << 8.0;
    }
    void zoomBounds()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, view);
        const auto bounds = FullScreenGalleryController::zoomBounds(image, view);
        QTEST(bounds.min, "min");
        QTEST(bounds.max, "max");
    }

    void pdfScreen_data()
    {
        // The key is the name of the page's property, "file" or "url", and is empty when no source
        // is set. The value is a path on the server, or one of the words LOCAL and BROKEN that
        // pdfScreen turns into real files.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("pages"); // -1: the empty text, 0: the error sign
        QTest::newRow("nothing") << ""
                                 << "" << -1;
        QTest::newRow("local file") << "file"
                                    << "LOCAL" << 3;
        QTest::newRow("network") << "url"
                                 << "/m/document.pdf" << 3;
        QTest::newRow("network 404") << "url"
                                     << "/m/missing.pdf" << 0;
        QTest::newRow("not a PDF") << "file"
                                   << "BROKEN" << 0;
    }
    void pdfScreen()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, pages);
        QVariantMap properties;
        if (value == QLatin1String("LOCAL")) {
            properties.insert(key, pdf);
        } else if (value == QLatin1String("BROKEN")) {
            QFile broken(env->filePath(QStringLiteral("broken.pdf")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // The file starts like a PDF but has no body, so it has to fail in the parsing and not
            // by its name or first bytes.
            broken.write("%PDF-1.4 nothing more");
            // Closing writes the buffered bytes to disk before the page opens the file.
            broken.close();
            properties.insert(key, broken.fileName());
        } else if (!key.isEmpty())
            properties.insert(key, server.url(value).toString());
        QQuickItem *page = show(QStringLiteral("PdfViewerWidget.qml"), properties);
        QVERIFY(page);
        QObject *document = page->property("document").value<QObject *>();
        QQuickItem *empty = item(page, "noPdfText");
        if (pages < 0) {
            QVERIFY(empty->isVisible());
            QCOMPARE(
                empty->property("text").toString(), QStringLiteral("There is no PDF document to display."));
            return;
        }
        // Not polled: with a source set, the empty text must be hidden from the start, also while
        // the document is still loading.
        QVERIFY(!empty->isVisible());
        if (pages == 0) {
            // A failed download or parse is reported some time after the page appears, so the sign
            // is waited for.
            QTRY_VERIFY(item(page, "pdfError")->isVisible());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(document->property("pageCount").toInt(), pages, 10000);
        // The lookup is repeated inside the polling, since the view may not exist yet when the
        // page count is known.
        QTRY_VERIFY(item(page, "pdfView"));
        QVERIFY(!item(page, "pdfError")->isVisible());
    }

    // Leaving the screen while its pages are still being drawn (on the
    // image reader's thread) must not pull the document from under them.
    void pdfScreenClosedWhileDrawing()
    {
        const QString big = TestMedia::pdf(env->path(), 12, QStringLiteral("twelve.pdf"));
        for (int round = 0; round < 12; ++round) {
            QQuickItem *page = show(QStringLiteral("PdfViewerWidget.qml"), {{QStringLiteral("file"), big}});
            QTRY_VERIFY(item(page, "pdfView"));
            // The wait grows by 7 ms a round, from 0 to 77 ms, so that the screen is left at
            // different stages of the drawing.
            QTest::qWait(round * 7);
            show(QStringLiteral("PdfViewerWidget.qml"), {});
        }
        // Drawing begun for the closed screens may still be running on another thread. The pause
        // lets it end while the test is active, so that a crash would be seen here.
        QTest::qWait(1000);
        QVERIFY(item(window->contentItem(), "noPdfText")->isVisible());
    }

    // The image viewer shows a network image through its own disk cache.
    void imageViewerCaches()
    {
        const QString path = QStringLiteral("/m/picture.png");
        // Other tests could ask for the same path, so only the growth from this count matters. Two
        // rounds may add one request: the second picture has to come from the cache.
        const int before = server.requestCount(path);
        for (int round = 0; round < 2; ++round) {
            QQuickItem *page = show(QStringLiteral("ImageViewerWidget.qml"),
                {{QStringLiteral("url"), server.url(path).toString()}});
            QVERIFY(page);
            QQuickItem *image = item(page, "viewerImage");
            QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
            // The implicit width is the picture's own 320 px, which shows that it was decoded at
            // full size; the width on screen is limited to the page.
            QCOMPARE(image->property("implicitWidth").toInt(), 320);
            QVERIFY(image->width() <= page->width());
        }
        QCOMPARE(server.requestCount(path), before + 1);
        QVERIFY(QFileInfo(ViewerImageCache::pathFor(server.url(path))).isFile());

        // A missing image leaves the area empty.
        QQuickItem *page = show(QStringLiteral("ImageViewerWidget.qml"),
            {{QStringLiteral("url"), server.url(QStringLiteral("/m/none.png")).toString()}});
        // Null is also the status before anything has loaded, so polling could succeed at once.
        // The fixed wait gives the failed request time to have an effect.
        QTest::qWait(300);
        QCOMPARE(item(page, "viewerImage")->property("status").toInt(), 0); // Image.Null
    }
};

// Supplies main() with the application object and runs the private slots as tests. The .moc file
// is included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMediaViewers)
#include "tst_media_viewers.moc"
