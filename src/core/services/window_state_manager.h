#pragma once

#include "models/window_state.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>

class WindowListener;

// Keeps the main window where the user left it. Static operations over the
// one main window, which start-up hands over with attach().
class WindowStateManager
{
public:
    static inline const QString kKey = QStringLiteral("window_state");
    static constexpr int kDebounceMs = 500;
    static constexpr QSize kMinimumSize{400, 600};

    static WindowState loadWindowState();
    static void saveWindowState();
    static WindowState _getCurrentWindowState();

    // The stored text: keys in the order width, height, x, y, isMaximized.
    static QString encode(const WindowState &state);

    // Applies a loaded state: minimum size, size, position, then maximised
    // or shown, then focus.
    static void attach(QWindow *window);
    static void restore(const WindowState &state);
    // Registers one new listener on the attached window and returns it.
    static WindowListener *startListening();

    // A position that lies on no screen any more (a monitor was removed)
    // is moved onto the primary screen, so the window never opens out of
    // sight. `screens` are the available geometries, primary first.
    static WindowState placeOnScreen(const WindowState &state, const QList<QRect> &screens);

    static QWindow *window();

    // The geometry of the window when it is neither maximised nor
    // minimised: what is saved while it is maximised, so that restoring
    // after the next start gives the user's own size back, not the screen's.
    static QRect normalGeometry();
    static void setNormalGeometry(const QRect &frame);
};

// Reacts to the window's events; holds at most one pending save.
class WindowListener : public QObject
{
    Q_OBJECT
public:
    explicit WindowListener(QWindow *window);

    bool isSavePending() const { return m_timer.isActive(); }

signals:
    // After each save (for observers such as tests).
    void saved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _debounceSave();
    void saveNow();
    void onStateChanged(Qt::WindowState state);

    // The window's frame geometry as last seen in the normal state, and
    // the one before its last change of size: the resize (and move) to
    // full size may arrive just before the window reports itself maximised.
    void noteGeometry();
    QRect m_previousNormal;

    QPointer<QWindow> m_window;
    QTimer m_timer;
    Qt::WindowState m_lastState = Qt::WindowNoState;
    bool m_closing = false;
};
