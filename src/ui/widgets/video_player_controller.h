#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QAudioOutput;
class QMediaPlayer;

// The video screen's player: chooses the source, prepares it, and once it
// is prepared starts playback (no looping, from the start) and serves the
// control overlay (play/pause, seek, time, volume).
class VideoPlayerController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY sourceChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // The VideoOutput item (or a QVideoSink) the frames go to.
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool prepared READ isPrepared NOTIFY preparedChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(double bufferProgress READ bufferProgress NOTIFY bufferProgressChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY volumeChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
public:
    explicit VideoPlayerController(QObject *parent = nullptr);
    ~VideoPlayerController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    QUrl source() const;
    QObject *videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject *output);

    bool isPrepared() const { return m_prepared; }
    bool isPlaying() const;
    qint64 duration() const;
    qint64 position() const;
    double bufferProgress() const;
    double volume() const;
    void setVolume(double volume);
    bool isMuted() const;
    void setMuted(bool muted);
    QString positionText() const;
    QString durationText() const;
    QMediaPlayer *player() const { return m_player; }

    // Chooses the source and prepares it; without a source nothing more
    // happens (the screen keeps its progress indicator).
    void _initializeVideoPlayer();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void seek(qint64 milliseconds);

    void classBegin() override { }
    void componentComplete() override { _initializeVideoPlayer(); }

signals:
    void sourceChanged();
    void videoOutputChanged();
    void preparedChanged();
    void playingChanged();
    void durationChanged();
    void positionChanged();
    void bufferProgressChanged();
    void volumeChanged();

private:
    void onMediaStatus();

    QString m_url;
    QString m_filePath;
    QPointer<QObject> m_videoOutput;
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    bool m_initialized = false;
    bool m_prepared = false;
};
