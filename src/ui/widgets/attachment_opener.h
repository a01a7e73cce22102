#pragma once

#include <QString>
#include <QVariantMap>

// Which viewer shows an attachment, and handing a downloaded file to the
// system: shared by the file manager's cards and the gallery's entries.
namespace AttachmentOpener {

// The viewer's QML file for a type ("image" shows in `imageViewer`), or ""
// for a type the program has no viewer of ("other").
QString viewerPage(const QString &fileType, bool local);
// The viewer's properties for the downloaded `localPath`, or for `url`
// when there is no local copy.
QVariantMap viewerProperties(const QString &fileType, const QString &localPath, const QString &url);

// Whether the system may open the downloaded file: programs and scripts
// (by name or by their executable flag) never are, since a file from the
// network would then run without the user ever seeing it.
bool mayOpenWithSystem(const QString &localPath);
// Opens the file in the system's program for its type; false when it is
// missing, not allowed, or the system refused.
bool openWithSystem(const QString &localPath);
// Opens the folder holding the file in the system's file manager.
bool showInFolder(const QString &localPath);

} // namespace AttachmentOpener
