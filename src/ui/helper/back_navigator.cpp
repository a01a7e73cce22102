#include "back_navigator.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Open, or on its way in (`opened` turns true only once the opening
// transition ends); not on its way out.
bool isShowing(QObject *popup)
{
    if (popup->property("opened").toBool())
        return true;
    if (!popup->property("visible").toBool())
        return false;
    const QObject *exit = popup->property("exit").value<QObject *>();
    return !(exit && exit->property("running").toBool());
}

void collectPopups(QQuickItem *item, QList<QObject *> &out)
{
    // A popup is a plain object: it hangs off the item it was declared in.
    for (QObject *child : item->children())
        if (child->inherits("QQuickPopup") && isShowing(child) && !out.contains(child))
            out.append(child);
    for (QQuickItem *child : item->childItems())
        collectPopups(child, out);
}

// Where a popup stands in the overlay that shows it: its z, then its place
// among the overlay's children (later ones are drawn above).
std::pair<double, int> stacking(QObject *popup)
{
    auto *item = popup->property("contentItem").value<QQuickItem *>();
    if (!item)
        item = popup->property("background").value<QQuickItem *>();
    QQuickItem *popupItem = item;
    while (popupItem && popupItem->parentItem() && !popupItem->parentItem()->inherits("QQuickOverlay"))
        popupItem = popupItem->parentItem();
    if (!popupItem || !popupItem->parentItem())
        return {popup->property("z").toDouble(), -1};
    const int index = int(popupItem->parentItem()->childItems().indexOf(popupItem));
    return {popupItem->z(), index};
}

// Whether an item shows inside a popup.
bool inPopup(QQuickItem *item)
{
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem"))
            return true;
    return false;
}

bool editsText(QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        && !item->property("readOnly").toBool();
}

} // namespace

void BackNavigator::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Filtered at the application, ahead of the filters on the window: the
    // popups' overlay filters the window's presses itself once a popup has
    // opened, and would close a menu on the back button's press before this
    // saw it (the release then left the screen as well).
    if (!m_window && window)
        QCoreApplication::instance()->installEventFilter(this);
    else if (m_window && !window)
        QCoreApplication::instance()->removeEventFilter(this);
    m_window = window;
    emit windowChanged();
}

bool BackNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
            return false;
        // What the button closes is decided as it goes down.
        m_popupAtPress = !openPopups().isEmpty();
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
            return false;
        // A popup that was open at the press has closed already or closes
        // now; either way this back ends there.
        if (m_popupAtPress)
            closeTopPopup();
        else
            emit backRequested();
        m_popupAtPress = false;
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        QQuickItem *focus = m_window->activeFocusItem();
        if (!inPopup(focus))
            return false;
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool back = key->key() == Qt::Key_Back
            || (key->key() == Qt::Key_Left && mods == Qt::AltModifier)
            || (key->key() == Qt::Key_Backspace && mods == Qt::NoModifier && !editsText(focus));
        return back && closeTopPopup();
    }
    default:
        return false;
    }
}

QList<QObject *> BackNavigator::openPopups() const
{
    QList<QObject *> popups;
    if (!m_window)
        return popups;
    collectPopups(m_window->contentItem(), popups);
    std::stable_sort(
        popups.begin(), popups.end(), [](QObject *a, QObject *b) { return stacking(a) > stacking(b); });
    return popups;
}

bool BackNavigator::closeTopPopup()
{
    const QList<QObject *> popups = openPopups();
    if (popups.isEmpty())
        return false;
    QObject *top = popups.first();
    // Popup.CloseOnEscape
    constexpr int closeOnEscape = 0x10;
    // The policy is a set of flags, held as an int.
    const QVariant policy = top->property("closePolicy");
    const int flags = policy.metaType().sizeOf() == int(sizeof(int))
        ? *static_cast<const int *>(policy.constData())
        : policy.toInt();
    if (flags & closeOnEscape)
        QMetaObject::invokeMethod(top, "close");
    return true;
}

bool BackNavigator::resourceExists(const QString &url)
{
    const QUrl u(url);
    if (u.scheme() != QLatin1String("qrc"))
        return false;
    return QFile::exists(QLatin1Char(':') + u.path());
}

namespace {

// The list, grid or scrolled area holding an item.
QQuickItem *holder(QQuickItem *item)
{
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem())
        if (up->inherits("QQuickFlickable"))
            return up;
    return nullptr;
}

// The keyboard-reachable items under `item`, the innermost ones (a
// delegate's wrapper that takes Tab gives way to the card inside it), except
// that a card marked `arrowStop` counts as one item with its buttons.
void reachable(QQuickItem *item, QQuickItem *from, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        const qsizetype before = out.size();
        bool holdsFrom = false;
        for (QQuickItem *up = from; up; up = up->parentItem())
            holdsFrom = holdsFrom || up == child;
        const bool stop = child->activeFocusOnTab() && child->property("arrowStop").toBool();
        if (child != from && (!stop || holdsFrom))
            reachable(child, from, out);
        if (child->activeFocusOnTab() && !holdsFrom && out.size() == before)
            out.append(child);
    }
}

} // namespace

QQuickItem *BackNavigator::neighbour(QQuickItem *from, int key)
{
    QQuickItem *area = holder(from);
    if (!area)
        return nullptr;
    QList<QQuickItem *> candidates;
    reachable(area, from, candidates);
    const QRectF start = from->mapRectToScene(from->boundingRect());
    QQuickItem *best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem *item : std::as_const(candidates)) {
        const QRectF box = item->mapRectToScene(item->boundingRect());
        const QPointF d = box.center() - start.center();
        double along = 0, across = 0;
        switch (key) {
        case Qt::Key_Left:
            along = -d.x();
            across = d.y();
            break;
        case Qt::Key_Right:
            along = d.x();
            across = d.y();
            break;
        case Qt::Key_Up:
            along = -d.y();
            across = d.x();
            break;
        case Qt::Key_Down:
            along = d.y();
            across = d.x();
            break;
        default:
            return nullptr;
        }
        // Ahead of it, not beside it; the same row or column comes first.
        if (along < 1)
            continue;
        const double score = along + 2 * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = item;
        }
    }
    return best;
}

void BackNavigator::reveal(QQuickItem *item)
{
    QQuickItem *area = holder(item);
    auto *content = area ? area->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return;
    const QRectF box = item->mapRectToItem(content, item->boundingRect());
    const double y = area->property("contentY").toDouble();
    const double height = area->height();
    if (box.top() < y)
        area->setProperty("contentY", box.top());
    else if (box.bottom() > y + height)
        area->setProperty("contentY", box.bottom() - height);
}
