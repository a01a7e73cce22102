/*
 * Exercises how a window's geometry is stored, read back, placed and saved while the user changes
 * it. The first tests work on WindowState values and the stored JSON text alone. The later ones
 * mostly show a real window, let a listener watch it and count its saved signals, since the timing
 * matters as much as the content: resizes are gathered for about 500 ms, while maximising,
 * restoring and closing are expected to save without that wait. A fresh TestEnv for each test row
 * keeps stored values from reaching the next.
 */
#include "config/preferences.h"
#include "helper/console_log.h"
#include "services/window_state_manager.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

// A shown window handed to the manager, with one listener watching it.
struct WatchedWindow
{
    QWindow window;
    std::unique_ptr<WindowListener> listener;
    WatchedWindow()
    {
        window.resize(800, 600);
        window.show();
        // startListening() is given no window, so the one to watch has to be attached first. It
        // returns a raw pointer that the unique_ptr takes over and deletes.
        WindowStateManager::attach(&window);
        listener.reset(WindowStateManager::startListening());
    }
    ~WatchedWindow() { listener.reset(); }
};

class TestWindowState : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void firstStartGivesDefault()
    {
        ConsoleLog::Capture log;
        const WindowState s = WindowStateManager::loadWindowState();
        QCOMPARE(s.size, QSizeF(800, 600));
        QCOMPARE(s.position, QPointF(100, 100));
        QCOMPARE(s.isMaximized, false);
        // Nothing stored is the normal first start and must stay silent, unlike unreadable text,
        // for which storedText() expects one logged line.
        QVERIFY(log.lines().isEmpty());
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("integers") << R"({"width":1024,"height":700,"x":5,"y":-3,"isMaximized":true})" << true
                                  << QSizeF(1024, 700) << QPointF(5, -3) << true;
        QTest::newRow("reals") << R"({"width":900.5,"height":650.25,"x":10.5,"y":20.0,"isMaximized":false})"
                               << true << QSizeF(900.5, 650.25) << QPointF(10.5, 20) << false;
        // The flag may be absent or null and then counts as false; the four numbers have no such
        // fallback.
        QTest::newRow("no maximised flag") << R"({"width":900,"height":650,"x":1,"y":2})" << true
                                           << QSizeF(900, 650) << QPointF(1, 2) << false;
        QTest::newRow("null maximised flag") << R"({"width":900,"height":650,"x":1,"y":2,"isMaximized":null})"
                                             << true << QSizeF(900, 650) << QPointF(1, 2) << false;
        QTest::newRow("garbage") << "not json" << false << QSizeF(800, 600) << QPointF(100, 100) << false;
        QTest::newRow("array") << "[1,2,3]" << false << QSizeF(800, 600) << QPointF(100, 100) << false;
        // One missing number spoils the whole text: the good 900 by 650 is dropped too and the
        // complete default comes back.
        QTest::newRow("missing y") << R"({"width":900,"height":650,"x":1})" << false << QSizeF(800, 600)
                                   << QPointF(100, 100) << false;
        QTest::newRow("text width") << R"({"width":"900","height":650,"x":1,"y":2})" << false
                                    << QSizeF(800, 600) << QPointF(100, 100) << false;
        // Beyond any screen: placing these would turn doubles past int into
        // int pixels.
        QTest::newRow("huge geometry") << R"({"width":1e308,"height":1e308,"x":-1e308,"y":1e308})" << false
                                       << QSizeF(800, 600) << QPointF(100, 100) << false;
        // 3e9 is above 2147483647, the largest 32-bit int, and one such value is enough to reject
        // the rest.
        QTest::newRow("one huge coordinate") << R"({"width":900,"height":650,"x":1,"y":3e9})" << false
                                             << QSizeF(800, 600) << QPointF(100, 100) << false;
        QTest::newRow("far but plausible") << R"({"width":900,"height":650,"x":-20000,"y":20000})" << true
                                           << QSizeF(900, 650) << QPointF(-20000, 20000) << false;
    }
    void storedText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        Preferences::setValue(WindowStateManager::kKey, stored);
        ConsoleLog::Capture log;
        const WindowState s = WindowStateManager::loadWindowState();
        QTEST(s.size, "size");
        QTEST(s.position, "position");
        QTEST(s.isMaximized, "maximized");
        QCOMPARE(log.countStartingWith(QStringLiteral("Error loading window state: ")), valid ? 0 : 1);
    }

    void encodeKeepsKeyOrderAndRealNumbers()
    {
        WindowState s;
        s.size = QSizeF(1024, 700.5);
        s.position = QPointF(-8, 0);
        s.isMaximized = true;
        // Compared as text, so key order counts, and whole numbers must keep their fraction: 1024
        // is written as 1024.0.
        QCOMPARE(WindowStateManager::encode(s),
                 QStringLiteral(R"({"width":1024.0,"height":700.5,"x":-8.0,"y":0.0,"isMaximized":true})"));
        Preferences::setValue(WindowStateManager::kKey, WindowStateManager::encode(s));
        QCOMPARE(WindowStateManager::loadWindowState(), s);
    }

    void placeOnScreen_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPointF>("expected");
        // Primary 0..1920 x 0..1080, a second monitor to its right.
        QTest::newRow("on primary") << QPointF(300, 200) << QPointF(300, 200);
        QTest::newRow("on second") << QPointF(2200, 100) << QPointF(2200, 100);
        // The second monitor covers x from 1920 to 3199, so 5000 is on neither screen and the
        // position falls back to 100, 100.
        QTest::newRow("monitor removed") << QPointF(5000, 300) << QPointF(100, 100);
        QTest::newRow("above every screen") << QPointF(300, -900) << QPointF(100, 100);
        // Expected unchanged: a left edge 500 pixels outside the screens is no reason to move the
        // window.
        QTest::newRow("partly off the left edge") << QPointF(-500, 100) << QPointF(-500, 100);
    }
    void placeOnScreen()
    {
        QFETCH(QPointF, position);
        WindowState s;
        s.position = position;
        const WindowState placed =
            WindowStateManager::placeOnScreen(s, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
        QTEST(placed.position, "expected");
        QCOMPARE(placed.size, s.size);
    }

    void resizeBurstSavesOnceAfterTheLast()
    {
        WatchedWindow watched;
        QWindow &window = watched.window;
        WindowListener *listener = watched.listener.get();
        QVERIFY(listener);
        QSignalSpy saved(listener, &WindowListener::saved);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 10; ++i) {
            window.resize(800 + 10 * (i + 1), 600);
            QTest::qWait(100);
        }
        const qint64 lastEvent = clock.elapsed();
        // The ten resizes take about a second, twice the delay. A timer started by the first event
        // and not restarted by the later ones would have saved by now.
        QCOMPARE(saved.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 2000);
        // lastEvent is read after the final 100 ms wait, so about 400 of the 500 ms are left; 350
        // allows for timer slack.
        QVERIFY(clock.elapsed() - lastEvent >= 350); // ~500 ms after the last event
        QTest::qWait(700);
        QCOMPARE(saved.count(), 1);
        const WindowState stored = WindowStateManager::loadWindowState();
        QCOMPARE(stored.size.width(), 900.0);
    }

    void maximiseAndRestoreSaveAtOnce()
    {
        WatchedWindow watched;
        QWindow &window = watched.window;
        WindowListener *listener = watched.listener.get();
        QSignalSpy saved(listener, &WindowListener::saved);
        window.setWindowState(Qt::WindowMaximized);
        // The 300 ms limit lies below the 500 ms resize delay, so a save that went through the
        // delay would come too late to pass.
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() >= 1, 300);
        QVERIFY(WindowStateManager::loadWindowState().isMaximized);
        const int afterMax = saved.count();
        window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() > afterMax, 300);
        QVERIFY(!WindowStateManager::loadWindowState().isMaximized);
        const int afterUnmax = saved.count();
        window.setWindowState(Qt::WindowMinimized);
        window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() > afterUnmax, 300);
    }

    // Saved while maximised, the size is the user's own, beside the flag:
    // the next start restores that size when the window is un-maximised.
    void maximisedSavesTheNormalGeometry()
    {
        WatchedWindow watched;
        QWindow &window = watched.window;
        QSignalSpy saved(watched.listener.get(), &WindowListener::saved);
        window.resize(640, 620);
        // Without this wait the maximise could overtake the resize, and 640 by 620 might not be
        // known as the normal size.
        QTRY_VERIFY(watched.listener->isSavePending()); // the resize has arrived
        window.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() >= 1, 300);
        // Proves that maximising really changed the size; otherwise the comparison with 640 by 620
        // below would show nothing.
        QVERIFY(window.size() != QSize(640, 620)); // the screen's size now
        // Also a later resize of the maximised window (a screen change).
        window.resize(window.width() + 10, window.height());
        // Outlasts the resize delay, so a delayed save of the maximised size would have replaced
        // the stored one by now.
        QTest::qWait(700);
        WindowState stored = WindowStateManager::loadWindowState();
        QVERIFY(stored.isMaximized);
        QCOMPARE(stored.size, QSizeF(640, 620));

        window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!WindowStateManager::loadWindowState().isMaximized);
        window.resize(700, 650);
        QTRY_COMPARE(WindowStateManager::loadWindowState().size, QSizeF(700, 650));
    }

    void closeDuringDebounceSavesOnce()
    {
        WatchedWindow watched;
        QWindow &window = watched.window;
        WindowListener *listener = watched.listener.get();
        QSignalSpy saved(listener, &WindowListener::saved);
        window.resize(950, 640);
        QTRY_VERIFY(listener->isSavePending());
        window.close();
        // No event loop is run by the test between close() and this check, so the save has to
        // happen within close() itself.
        QCOMPARE(saved.count(), 1);
        QVERIFY(!listener->isSavePending());
        // The pending delayed save must be dropped, not just brought forward: within 700 ms it
        // would fire and make the count 2.
        QTest::qWait(700);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(WindowStateManager::loadWindowState().size, QSizeF(950, 640));
    }

    void restoreAppliesMinimumAndGeometry()
    {
        QWindow window;
        WindowStateManager::attach(&window);
        WindowState s;
        s.size = QSizeF(300, 200); // smaller than allowed
        s.position = QPointF(40, 50);
        WindowStateManager::restore(s);
        // 300 by 200 is below the 400 by 600 minimum in both directions, so both sides have to
        // grow.
        QCOMPARE(window.minimumSize(), QSize(400, 600));
        QVERIFY(window.width() >= 400 && window.height() >= 600);
        QVERIFY(window.isVisible());
    }
};

// QWindow needs a QGuiApplication, which the guiless main does not create.
QTEST_MAIN(TestWindowState)
#include "tst_window_state.moc"
