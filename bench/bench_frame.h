#pragma once

// Shared by the screen benchmarks: run the event loop until a condition
// holds, then until one more frame is on screen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <functional>

inline bool waitForFrameAfter(QQuickWindow *window, const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    bool swapped = false;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    while (!swapped && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(connection);
    return swapped;
}
