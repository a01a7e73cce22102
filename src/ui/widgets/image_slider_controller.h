#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The home banner carousel: seven banners per brightness, a page every
// three seconds (wrapping to the first), and the page the user drags to.
class ImageSliderController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QStringList imagePaths READ imagePaths NOTIFY darkChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
public:
    static constexpr int kBannerCount = 7;
    static constexpr int kIntervalMs = 3000;
    static constexpr int kAnimationMs = 450;

    explicit ImageSliderController(QObject *parent = nullptr);

    // Asset paths of the banners for a brightness, in order.
    static QStringList _getImagePaths(bool dark);
    static int nextIndex(int current, int count);
    // The dot of the current page in the primary colour; the others white
    // (dark theme) or black (light theme) at half opacity.
    Q_INVOKABLE static QColor _getIndicatorColor(bool current, bool dark, const QColor &primary);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QStringList imagePaths() const { return _getImagePaths(m_dark); }
    int currentIndex() const { return m_index; }
    int count() const { return kBannerCount; }
    bool running() const { return m_timer.isActive(); }
    void setRunning(bool running);
    int interval() const { return m_timer.interval(); }

    // A page change made by the user (drag); the rhythm goes on from it.
    Q_INVOKABLE void pageChanged(int index);
    // One beat of the timer: the next page, or the first after the last.
    Q_INVOKABLE void tick();

signals:
    void darkChanged();
    void currentIndexChanged();
    void runningChanged();

private:
    void _startTimer();

    bool m_dark = false;
    int m_index = 0;
    QTimer m_timer;
};
