#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The cover of a book card: fetched from the book's cover address and kept
// in the picture cache under "book_cover_" + the book id, decoded at twice
// the card's width and painted to cover the item. Without an address no
// request is made; the card shows its placeholder while the cover loads,
// and when it cannot be had. An answer that is no picture, or larger than
// kMaxBytes, is not kept.
class BookCoverItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString bookId READ bookId WRITE setBookId NOTIFY sourceChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum Status {
        None, // no address: the placeholder, no request
        Loading, // the placeholder
        Ready,
        Failed, // the placeholder
    };
    Q_ENUM(Status)

    static constexpr int kDecodeWidth = 340;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    explicit BookCoverItem(QQuickItem *parent = nullptr);

    static QString cacheKey(const QString &bookId) { return QStringLiteral("book_cover_") + bookId; }
    // The picture in `bytes` decoded at `width` pixels wide (smaller ones as
    // they are), or a null image when the bytes are no picture or too many.
    static QImage decodeCover(const QByteArray &bytes, int width = kDecodeWidth);

    QString bookId() const { return m_bookId; }
    void setBookId(const QString &id);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    Status status() const { return m_status; }
    const QImage &image() const { return m_image; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void download(int generation);
    void finish(int generation, const QImage &image);

    QString m_bookId;
    QString m_url;
    Status m_status = None;
    QImage m_image;
    int m_generation = 0;
};
