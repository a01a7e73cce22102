#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

// What a viewer opens: the local file when one was given, otherwise the
// network address. A local path may also arrive as a "file:" or "qrc:"
// address.
namespace MediaSource {

inline QUrl fromFileOrUrl(const QString &file, const QString &url)
{
    if (!file.isEmpty()) {
        if (file.startsWith(QLatin1String("file:")) || file.startsWith(QLatin1String("qrc:")))
            return QUrl(file);
        if (file.startsWith(QLatin1String(":/")))
            return QUrl(QStringLiteral("qrc") + file);
        return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    }
    if (!url.isEmpty())
        return QUrl(url);
    return {};
}

} // namespace MediaSource
