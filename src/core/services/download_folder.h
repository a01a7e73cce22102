#pragma once

#include <QString>

// Where attachments are saved and looked up: the program's own folder
// inside the user's Documents ("Documents/Velorin"), so a download never
// replaces a file of the user's own.
namespace DownloadFolder {

// The folder's absolute path (it may not exist yet).
QString path();

// Points the folder elsewhere (tests, tools); an empty path restores the
// default.
void setPathOverride(const QString &path);

} // namespace DownloadFolder
