#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// What the window's one back handler needs from C++: the open popups
// (menus, drawers, dialogs) of the window, top-most first, and whether a
// screen's QML file is part of the program yet.
//
// The handler itself lives in VelorinApp.qml: the top-most popup closes
// first; then the screen on top may take the back action itself (its
// `back()` returns true: a sheet closes, full screen ends); otherwise the
// screen is popped. The first screen ignores back.
class BackNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit BackNavigator(QObject *parent = nullptr) : QObject(parent) { }

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // The open popups of the window, the top-most first.
    QList<QObject *> openPopups() const;
    Q_INVOKABLE int openPopupCount() const { return int(openPopups().size()); }
    // Closes the top-most open popup; true when there was one (a popup that
    // does not close on Escape stays open, and the back action ends there).
    Q_INVOKABLE bool closeTopPopup();
    // Arrow keys in grids and lists: the keyboard-reachable item nearest to
    // `from` in the arrow's direction as it lies on screen (so Left and
    // Right follow a right-to-left layout), within the list, grid or
    // scrolled area holding `from`; null when there is none.
    Q_INVOKABLE static QQuickItem *neighbour(QQuickItem *from, int key);
    // Scrolls the area holding `item` until it shows whole.
    Q_INVOKABLE static void reveal(QQuickItem *item);
    // Whether a "qrc:/..." file is in the program's resources.
    Q_INVOKABLE static bool resourceExists(const QString &url);

signals:
    void windowChanged();
    // The mouse's back button, anywhere in the window.
    void backRequested();

protected:
    // The mouse's back button; and back keys pressed inside a popup (a
    // menu takes the focus), whose keys never reach the screens' handler.
    // Installed on the application, for the window's events only.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    bool m_popupAtPress = false;
};
