#include "services/download_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace DownloadFolder {

namespace {
QString &overridePath()
{
    static QString value;
    return value;
}
} // namespace

QString path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    // A fixed name rather than the application name, so the program and its
    // tools agree on the folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Velorin"));
}

void setPathOverride(const QString &path)
{
    overridePath() = path;
}

} // namespace DownloadFolder
