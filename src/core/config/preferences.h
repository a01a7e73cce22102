#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The key-value preferences store: one QSettings behind a small facade, so
// that tests can point the whole program at a store of their own.
class Preferences
{
public:
    static QSettings &store();

    // Uses an INI file at `path` instead of the native store (tests).
    static void useFile(const QString &path);
    // Back to the platform's native store.
    static void useNative();

    // Where the store is: the file given to useFile, or "" for the native
    // store; and a number that changes whenever the store is pointed
    // elsewhere. Both for the interface thread, like store().
    static QString location();
    static quint64 generation();
    // A store object of its own at `location`, for use on another thread:
    // QSettings objects are reentrant, and those of one place share its
    // contents.
    static std::unique_ptr<QSettings> open(const QString &location);
    // setValue() through such an object: the write is judged by its own
    // result, and `store` may be replaced by a fresh object at `location`.
    // On failure the reason goes to `error`.
    static bool writeThrough(std::unique_ptr<QSettings> &store, const QString &location, const QString &key,
                             const QVariant &value, QString *error);

    static bool contains(const QString &key);
    static QVariant value(const QString &key);
    // Write through to the store at once. A write that does not reach it
    // logs "Error saving <key>: <reason>" and returns false; each write is
    // judged by its own result, not by an error met earlier in reading.
    static bool setValue(const QString &key, const QVariant &value);
    static bool remove(const QString &key);
    // The reason of the last failed write ("" after a good one).
    static QString writeError();

    // Server addresses: settings of the program with sensible defaults.
    static QString contentServerBaseUrl();
    static QString fileServerBaseUrl();
    static inline const QString kContentServerKey = QStringLiteral("content_server_base_url");
    static inline const QString kFileServerKey = QStringLiteral("file_server_base_url");

    // The search screen's last searches, newest first (at most
    // kRecentSearchesLimit, each once).
    static QStringList recentSearches();
    static bool setRecentSearches(const QStringList &searches);
    static constexpr int kRecentSearchesLimit = 10;
    static inline const QString kRecentSearchesKey = QStringLiteral("recent_searches");
};
