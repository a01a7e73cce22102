#pragma once

class QNetworkAccessManager;

// The one HTTP client of the program. Every request (downloads, size
// lookups, feeds, pictures) goes through it on the interface thread, so
// connections, redirects and caches are shared.
namespace Network {

// Made on first use and owned by the application object; call it only
// while a QCoreApplication exists, from the interface thread.
QNetworkAccessManager *manager();

} // namespace Network
