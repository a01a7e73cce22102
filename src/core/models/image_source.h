#pragma once

#include <QString>
#include <QVariantMap>

// One page of the full-screen gallery: an image on the file server or a
// downloaded file, with its two caption lines. Exactly one of `url` and
// `file` is set; the gallery prefers `url`.
struct ImageSource
{
    QString url; // network address, or empty
    QString file; // local path, or empty
    QString title;
    QString subtitle;

    static ImageSource online(const QString &url, const QString &title, const QString &subtitle)
    {
        return {url, QString(), title, subtitle};
    }
    static ImageSource local(const QString &file, const QString &title, const QString &subtitle)
    {
        return {QString(), file, title, subtitle};
    }

    // {"url", "file", "title", "subtitle"}; absent values are empty texts.
    QVariantMap toMap() const;
    static ImageSource fromMap(const QVariantMap &map);

    friend bool operator==(const ImageSource &, const ImageSource &) = default;
};
