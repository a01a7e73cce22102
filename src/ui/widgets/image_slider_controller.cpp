/*
 * Steps through the banners on a repeating timer that runs from construction. Timer beats and the
 * user's page changes both write the same index, so the next beat continues from wherever a drag
 * ended.
 */
#include "image_slider_controller.h"

ImageSliderController::ImageSliderController(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ImageSliderController::tick);
    _startTimer();
}

QStringList ImageSliderController::_getImagePaths(bool dark)
{
    QStringList paths;
    const QString brightness = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // File numbers start at 1 but page indexes at 0, so index 0 is banner1.
    for (int i = 1; i <= kBannerCount; ++i)
        paths << QStringLiteral("assets/images/banner%1-%2.png").arg(i).arg(brightness);
    return paths;
}

int ImageSliderController::nextIndex(int current, int count)
{
    // With a count of 7, page 5 leads to 6 and 6 to 0; an empty set also gives 0.
    return count <= 0 || current + 1 >= count ? 0 : current + 1;
}

QColor ImageSliderController::_getIndicatorColor(bool current, bool dark, const QColor &primary)
{
    if (current)
        return primary;
    return dark ? QColor::fromRgbF(1, 1, 1, 0.5) : QColor::fromRgbF(0, 0, 0, 0.5);
}

void ImageSliderController::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

void ImageSliderController::setRunning(bool running)
{
    // The timer itself holds the running state; starting it again would restart the current
    // interval.
    if (running == m_timer.isActive())
        return;
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    emit runningChanged();
}

void ImageSliderController::_startTimer()
{
    // Periodic: a drag does not restart the rhythm.
    m_timer.start();
}

void ImageSliderController::pageChanged(int index)
{
    // Reporting the page already current, as after a tick, emits nothing.
    if (index < 0 || index >= kBannerCount || index == m_index)
        return;
    m_index = index;
    emit currentIndexChanged();
}

void ImageSliderController::tick()
{
    m_index = nextIndex(m_index, kBannerCount);
    emit currentIndexChanged();
}
