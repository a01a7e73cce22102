#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QAudioOutput;
class QMediaPlayer;

// The audio player screen's state: one player made with the screen, its
// state, duration and position as the player reports them, and the seek
// bar in whole seconds.
class AudioPlayerController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY sourceChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(int durationSeconds READ durationSeconds NOTIFY durationChanged)
    Q_PROPERTY(int positionSeconds READ positionSeconds NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
public:
    enum State { Stopped, Playing, Paused, Completed };
    Q_ENUM(State)

    explicit AudioPlayerController(QObject *parent = nullptr);
    ~AudioPlayerController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString file() const { return m_file; }
    void setFile(const QString &file);
    // The local file when one was given, else the network address.
    QUrl source() const;

    State state() const { return m_state; }
    bool isPlaying() const { return m_state == Playing; }
    qint64 duration() const { return m_duration; }
    qint64 position() const { return m_position; }
    int durationSeconds() const { return int(m_duration / 1000); }
    int positionSeconds() const { return int(m_position / 1000); }
    QString durationText() const { return _formatDuration(m_duration); }
    QString positionText() const { return _formatDuration(m_position); }
    QMediaPlayer *player() const { return m_player; }

    // Subscribes to the player and sets the source; playback waits for
    // the user. Runs once, when the screen is complete.
    void _setupAudioPlayer();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void stop();
    // Seeks to `seconds` cut down to whole seconds.
    Q_INVOKABLE void seek(double seconds);

    // "mm:ss", or "hh:mm:ss" from one hour on; milliseconds are dropped.
    Q_INVOKABLE static QString _formatDuration(qint64 milliseconds);

    void classBegin() override { }
    void componentComplete() override { _setupAudioPlayer(); }

signals:
    void sourceChanged();
    void stateChanged();
    void durationChanged();
    void positionChanged();

private:
    void updateState();

    QString m_url;
    QString m_file;
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    bool m_setUp = false;
    State m_state = Stopped;
    qint64 m_duration = 0;
    qint64 m_position = 0;
};
