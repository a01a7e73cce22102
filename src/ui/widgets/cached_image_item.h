#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The picture of a CachedImageWidget: loads the address through the
// seven-day cache (memory, disk, then one download when the content
// server's host can be looked up) and paints the decoded image, fitted.
class CachedImageItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)
public:
    enum Status {
        Loading, // the load is pending: the placeholder
        Ready, // bytes decoded: the image
        Failed, // nothing could be had: the failure view, with retry
        Undecodable, // bytes that are no image: the failure view alone
    };
    Q_ENUM(Status)

    explicit CachedImageItem(QQuickItem *parent = nullptr);

    QString url() const { return m_url; }
    // The address is read once, when the item is complete; a later change
    // does not restart the load (a retry uses the new one).
    void setUrl(const QString &url);
    Status status() const { return m_status; }
    bool downloading() const { return m_downloading; }
    QSize imageSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }

    // A tap on the failure view: a new load, the placeholder meanwhile.
    Q_INVOKABLE void retry();

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void statusChanged();
    void downloadingChanged();

protected:
    void componentComplete() override;

private:
    void _loadImage();
    void _download(int generation);
    void finish(int generation, const std::optional<QByteArray> &bytes);
    void setDownloading(bool downloading);

    QString m_url;
    Status m_status = Loading;
    bool m_downloading = false;
    QImage m_image;
    int m_generation = 0;
};
