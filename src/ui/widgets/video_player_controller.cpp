/*
 * Plays one video for a QML screen through a QMediaPlayer and its audio output. QML sets the
 * properties first; componentComplete() then calls _initializeVideoPlayer(), which loads the
 * source a single time, and onMediaStatus() starts playback once the media is ready. Position,
 * duration, volume and the playing state are read from the player and the output on each call, and
 * their signals are passed on as the property notifications.
 */
#include "video_player_controller.h"

#include "audio_player_controller.h"
#include "media_source.h"

#include <QAudioOutput>
#include <QMediaPlayer>

VideoPlayerController::VideoPlayerController(QObject *parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayerController::playingChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayerController::durationChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayerController::positionChanged);
    connect(
        m_player, &QMediaPlayer::bufferProgressChanged, this, &VideoPlayerController::bufferProgressChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayerController::onMediaStatus);
    connect(m_output, &QAudioOutput::volumeChanged, this, &VideoPlayerController::volumeChanged);
    // `muted` and `volume` share one notification, so both changes have to raise it.
    connect(m_output, &QAudioOutput::mutedChanged, this, &VideoPlayerController::volumeChanged);
}

// Closing the screen releases the player.
VideoPlayerController::~VideoPlayerController()
{
    // stop() can emit state changes. Cutting the connections first keeps them from reaching QML
    // through an object that is being destroyed.
    m_player->disconnect(this);
    m_player->stop();
}

void VideoPlayerController::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit sourceChanged();
}

void VideoPlayerController::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    emit sourceChanged();
}

QUrl VideoPlayerController::source() const
{
    return MediaSource::fromFileOrUrl(m_filePath, m_url);
}

void VideoPlayerController::setVideoOutput(QObject *output)
{
    if (output == m_videoOutput)
        return;
    m_videoOutput = output;
    m_player->setVideoOutput(output);
    emit videoOutputChanged();
}

void VideoPlayerController::_initializeVideoPlayer()
{
    if (m_initialized)
        return;
    m_initialized = true;
    const QUrl url = source();
    if (url.isEmpty())
        return;
    m_player->setLoops(1);
    m_player->setSource(url);
}

void VideoPlayerController::onMediaStatus()
{
    const auto status = m_player->mediaStatus();
    // A stream can report BufferedMedia again later on. Without the m_prepared test, that would
    // restart a video the user had paused.
    if (m_prepared || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia))
        return;
    m_prepared = true;
    emit preparedChanged();
    m_player->play();
}

bool VideoPlayerController::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 VideoPlayerController::duration() const
{
    return m_player->duration();
}

qint64 VideoPlayerController::position() const
{
    return m_player->position();
}

double VideoPlayerController::bufferProgress() const
{
    return m_player->bufferProgress();
}

double VideoPlayerController::volume() const
{
    return m_output->volume();
}

void VideoPlayerController::setVolume(double volume)
{
    // Values outside the range are pulled in: 1.4 becomes 1.0 and -0.2 becomes 0.0.
    m_output->setVolume(float(qBound(0.0, volume, 1.0)));
}

bool VideoPlayerController::isMuted() const
{
    return m_output->isMuted();
}

void VideoPlayerController::setMuted(bool muted)
{
    m_output->setMuted(muted);
}

QString VideoPlayerController::positionText() const
{
    return AudioPlayerController::_formatDuration(position());
}

QString VideoPlayerController::durationText() const
{
    return AudioPlayerController::_formatDuration(duration());
}

void VideoPlayerController::playPause()
{
    // Paused and stopped both lead to play(), so the same button resumes and starts again.
    if (isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void VideoPlayerController::seek(qint64 milliseconds)
{
    // With a duration of 60000, 75000 becomes 60000 and -5000 becomes 0. The inner qMax keeps the
    // upper bound from falling below the lower one, which qBound does not allow; while the
    // duration is 0, each seek goes to 0.
    m_player->setPosition(qBound<qint64>(0, milliseconds, qMax<qint64>(0, duration())));
}
