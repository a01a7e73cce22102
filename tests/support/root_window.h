#pragma once

// The program's root window for screen tests (those that link the QML
// module): loaded, sized, shown, and its screen stack at hand.

#include "app_startup.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace RootWindow {

// The root window loaded into `engine` at `size`, shown and exposed; null
// when it did not load or show.
inline QQuickWindow *open(QQmlApplicationEngine &engine, QSize size)
{
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return nullptr;
    window->resize(size);
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

inline QQuickItem *stack(QQuickWindow *window)
{
    return window->findChild<QQuickItem *>(QStringLiteral("stack"));
}
inline QQuickItem *currentScreen(QQuickWindow *window)
{
    return stack(window)->property("currentItem").value<QQuickItem *>();
}
inline int depth(QQuickWindow *window)
{
    return stack(window)->property("depth").toInt();
}

// Puts a screen on the stack the way the program does.
inline QQuickItem *showScreen(QQuickWindow *window, const QString &url, const QVariantMap &properties = {})
{
    QVariant page;
    QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, QVariant(properties)));
    return page.value<QQuickItem *>();
}

} // namespace RootWindow
