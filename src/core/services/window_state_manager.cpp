/*
 * Saves the window's size, position and maximised flag in the preferences and puts them back.
 * attach() comes first and names the window the rest acts on; restore() then places and shows it,
 * and startListening() makes the listener that saves later changes. The window and its last normal
 * geometry are shared by both classes: the listener keeps the geometry up to date, and the saving
 * side uses it when the live size is not the user's own.
 */
#include "window_state_manager.h"

#include "config/preferences.h"
#include "helper/app_error.h"
#include "helper/console_log.h"
#include "helper/json_text.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

namespace {
// Turns null by itself when the window is destroyed, which the null checks below rely on.
QPointer<QWindow> g_window;
QRect g_normalGeometry; // frame position and inner size; empty until known
} // namespace

QRect WindowStateManager::normalGeometry()
{
    return g_normalGeometry;
}

void WindowStateManager::setNormalGeometry(const QRect &frame)
{
    g_normalGeometry = frame;
}

WindowState WindowStateManager::loadWindowState()
{
    // Nothing stored gives the default state silently; text that is not a JSON object gives the
    // same default, but with a console line.
    if (!Preferences::contains(kKey))
        return {};
    try {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(Preferences::value(kKey).toString().toUtf8(), &err);
        if (err.error != QJsonParseError::NoError)
            throw AppError(err.errorString());
        if (!doc.isObject())
            throw AppError(QStringLiteral("stored value is not a JSON object"));
        return WindowState::fromJson(doc.object());
    } catch (const AppError &e) {
        ConsoleLog::write(QStringLiteral("Error loading window state: ") + e.message());
        return {};
    }
}

QString WindowStateManager::encode(const WindowState &s)
{
    return QStringLiteral("{\"width\":%1,\"height\":%2,\"x\":%3,\"y\":%4,\"isMaximized\":%5}")
        .arg(JsonText::realNumber(s.size.width()), JsonText::realNumber(s.size.height()),
            JsonText::realNumber(s.position.x()), JsonText::realNumber(s.position.y()),
            s.isMaximized ? QStringLiteral("true") : QStringLiteral("false"));
}

WindowState WindowStateManager::_getCurrentWindowState()
{
    WindowState s;
    if (!g_window)
        return s;
    s.isMaximized = g_window->windowStates().testFlag(Qt::WindowMaximized);
    s.size = QSizeF(g_window->size());
    // The position includes the frame, matching setFramePosition() in restore(); mixing it with
    // the inner position would shift the window by its frame at each start.
    s.position = QPointF(g_window->framePosition());
    // Maximised (or full screen), the window's own size is the screen's:
    // keep the size the user gave it, with the flag beside it.
    const bool normal
        = (g_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        == 0;
    if (!normal && !g_normalGeometry.isEmpty()) {
        s.size = QSizeF(g_normalGeometry.size());
        s.position = QPointF(g_normalGeometry.topLeft());
    }
    return s;
}

void WindowStateManager::saveWindowState()
{
    if (!g_window)
        return; // nothing to save; not reported
    Preferences::setValue(kKey, encode(_getCurrentWindowState()));
}

void WindowStateManager::attach(QWindow *window)
{
    g_window = window;
    // A new window must not inherit the geometry of the one before; empty also tells
    // WindowListener to take the window's own.
    g_normalGeometry = QRect();
}

QWindow *WindowStateManager::window()
{
    return g_window;
}

WindowState WindowStateManager::placeOnScreen(const WindowState &state, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return state;
    const QRect wanted(state.position.toPoint(), state.size.toSize());
    for (const QRect &screen : screens) {
        // Enough of the title area visible to grab the window.
        const QRect grab(wanted.topLeft(), QSize(qMax(1, wanted.width()), 48));
        // The part of the top strip on this one screen. On a 1920 wide screen at 0, a window at x
        // 1850 shows 70 pixels and stays, one at x 1870 shows 50 and is moved unless another
        // screen shows enough.
        const QRect seen = screen.intersected(grab);
        if (seen.width() >= 64 && seen.height() >= 24)
            return state;
    }
    WindowState moved = state;
    const QRect primary = screens.first();
    // Only the position changes, each axis on its own. On a 1920x1080 screen at 0,0 a 1000x1000
    // window fits at x 100, but 100 + 1000 passes the bottom, so y becomes 0.
    moved.position = QPointF(primary.topLeft() + QPoint(100, 100));
    if (moved.position.x() + state.size.width() > primary.right())
        moved.position.setX(primary.left());
    if (moved.position.y() + state.size.height() > primary.bottom())
        moved.position.setY(primary.top());
    return moved;
}

void WindowStateManager::restore(const WindowState &loaded)
{
    if (!g_window)
        return;
    QList<QRect> screens;
    // The primary screen goes first because placeOnScreen() moves a lost window to the first of
    // the list.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    const WindowState state = placeOnScreen(loaded, screens);

    g_window->setMinimumSize(kMinimumSize);
    g_window->resize(state.size.toSize().expandedTo(kMinimumSize));
    g_window->setFramePosition(state.position.toPoint());
    // Noted before the window is shown: one that opens maximised then still has a normal size to
    // save.
    g_normalGeometry = QRect(state.position.toPoint(), state.size.toSize().expandedTo(kMinimumSize));
    if (state.isMaximized)
        g_window->showMaximized();
    else
        g_window->show();
    g_window->requestActivate();
}

WindowListener *WindowStateManager::startListening()
{
    // The listener is a child of the window and is deleted with it; without a window there is
    // none.
    return g_window ? new WindowListener(g_window) : nullptr;
}

WindowListener::WindowListener(QWindow *window) : QObject(window), m_window(window)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(WindowStateManager::kDebounceMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowListener::saveNow);
    m_lastState = window->windowState();
    // Applies when restore() has not already noted a geometry; a window that is not in its normal
    // state has none worth taking.
    if (m_lastState == Qt::WindowNoState && WindowStateManager::normalGeometry().isEmpty())
        WindowStateManager::setNormalGeometry(QRect(window->framePosition(), window->size()));
    window->installEventFilter(this);
    connect(window, &QWindow::windowStateChanged, this, &WindowListener::onStateChanged);
}

bool WindowListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            // Still noted while closing, but no new save is scheduled then.
            noteGeometry();
            if (!m_closing)
                _debounceSave();
            break;
        case QEvent::Close:
            // One save per close, however many close events arrive.
            if (!m_closing) {
                m_closing = true;
                saveNow();
            }
            // A save still waiting is dropped, as closing has just stored the state.
            m_timer.stop();
            break;
        case QEvent::Show:
            // A window shown again after a close saves its changes once more.
            m_closing = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowListener::noteGeometry()
{
    // Sizes of a hidden, maximised, minimised or full screen window are not the user's and are
    // skipped.
    if (!m_window || m_window->windowState() != Qt::WindowNoState || !m_window->isVisible())
        return;
    const QRect now(m_window->framePosition(), m_window->size());
    const QRect known = WindowStateManager::normalGeometry();
    if (now == known)
        return;
    // A move alone keeps the size before it (the move to the corner that
    // comes with maximising must not replace it).
    if (now.size() != known.size())
        m_previousNormal = known;
    WindowStateManager::setNormalGeometry(now);
}

// Undoes a size that noteGeometry() took too early. Maximising an 800x600 window may first bring a
// resize to 1920x1040 while the state is still normal; that is noted, with 800x600 kept as the
// previous geometry. When the state then changes, the noted size equals the window's, so 800x600
// is put back before saving.
void WindowListener::onStateChanged(Qt::WindowState state)
{
    const Qt::WindowState before = m_lastState;
    m_lastState = state;
    // A resize to the maximised size noted just before the state changed is
    // not the user's size.
    if (state == Qt::WindowMaximized && !m_previousNormal.isEmpty() && m_window
        && WindowStateManager::normalGeometry().size() == m_window->size())
        WindowStateManager::setNormalGeometry(m_previousNormal);
    // Maximise, unmaximise and restore (from minimised) save at once.
    const bool maximise = state == Qt::WindowMaximized && before != Qt::WindowMaximized;
    const bool unmaximise = before == Qt::WindowMaximized && state == Qt::WindowNoState;
    const bool restore = before == Qt::WindowMinimized && state != Qt::WindowMinimized;
    // From minimised to maximised two of these hold, yet one save follows; going minimised or full
    // screen from normal meets none.
    if (maximise || unmaximise || restore)
        saveNow();
}

void WindowListener::_debounceSave()
{
    // A drag with its many move events thus ends in one save, kDebounceMs after the last of them.
    m_timer.start(); // restarts a pending timer
}

// Reached from the timer, a close or a state change; a state change leaves a pending timer
// running, so geometry that arrives after it is still saved.
void WindowListener::saveNow()
{
    WindowStateManager::saveWindowState();
    emit saved();
}
