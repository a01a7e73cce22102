#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The image of the viewer and of the gallery's pages: a network address
// goes through the viewers' own disk cache (ViewerImageCache) and is shown
// from the cached file; a local file is shown as it is.
class ViewerImageLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A network address, a local path, or a "file:"/"qrc:" address.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(Status status READ status NOTIFY imageUrlChanged)
public:
    enum Status { Idle, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit ViewerImageLoader(QObject *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QUrl imageUrl() const { return m_imageUrl; }
    Status status() const { return m_status; }

signals:
    void sourceChanged();
    void imageUrlChanged();

private:
    void set(Status status, const QUrl &url);

    QString m_source;
    QUrl m_imageUrl;
    Status m_status = Idle;
    int m_generation = 0;
};
