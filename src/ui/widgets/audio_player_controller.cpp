/*
 * Drives one QMediaPlayer for a QML screen and mirrors its state, duration and position into
 * members that the properties read. Once the properties are set, componentComplete calls
 * _setupAudioPlayer, which connects the player and gives it the source. playPause, stop and seek
 * only command the player; the members follow when it signals back.
 */
#include "audio_player_controller.h"

#include "media_source.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <cmath>

AudioPlayerController::AudioPlayerController(QObject *parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
}

// The player goes with the screen, which ends playback.
AudioPlayerController::~AudioPlayerController()
{
    // Disconnected first, because stopping makes the player signal a state change, which would run
    // updateState while this object is being destroyed.
    m_player->disconnect(this);
    m_player->stop();
}

void AudioPlayerController::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit sourceChanged();
}

void AudioPlayerController::setFile(const QString &file)
{
    if (file == m_file)
        return;
    m_file = file;
    emit sourceChanged();
}

QUrl AudioPlayerController::source() const
{
    return MediaSource::fromFileOrUrl(m_file, m_url);
}

void AudioPlayerController::_setupAudioPlayer()
{
    if (m_setUp)
        return;
    m_setUp = true;
    // Connected before setSource, so that a status or duration reported while the media loads is
    // not missed. Both state signals lead to updateState, since Completed needs StoppedState and
    // EndOfMedia together, whichever arrives last.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &AudioPlayerController::updateState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &AudioPlayerController::updateState);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
        m_duration = d;
        emit durationChanged();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 p) {
        m_position = p;
        emit positionChanged();
    });
    const QUrl url = source();
    if (!url.isEmpty())
        m_player->setSource(url);
}

void AudioPlayerController::updateState()
{
    State next = Stopped;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        next = Playing;
        break;
    case QMediaPlayer::PausedState:
        next = Paused;
        break;
    case QMediaPlayer::StoppedState:
        next = m_player->mediaStatus() == QMediaPlayer::EndOfMedia ? Completed : Stopped;
        break;
    }
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void AudioPlayerController::playPause()
{
    if (m_state == Playing)
        m_player->pause();
    else
        m_player->play();
}

void AudioPlayerController::stop()
{
    m_player->stop();
}

void AudioPlayerController::seek(double seconds)
{
    // NaN and infinity are caught here too, as converting them to an integer is undefined. With
    // 12.7 the position becomes 12 * 1000 = 12000 ms.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    m_player->setPosition(qint64(std::floor(seconds)) * 1000);
}

QString AudioPlayerController::_formatDuration(qint64 milliseconds)
{
    // 3725900 ms gives 3725 s: 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as
    // "01:02:05". A negative time shows as "00:00".
    const qint64 totalSeconds = qMax<qint64>(0, milliseconds) / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - 60 * hours;
    const qint64 seconds = totalSeconds - 60 * (totalSeconds / 60);
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesSeconds = two(minutes) + QLatin1Char(':') + two(seconds);
    return hours > 0 ? two(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}
