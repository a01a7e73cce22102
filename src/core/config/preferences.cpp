#include "preferences.h"

#include "helper/console_log.h"

namespace {
std::unique_ptr<QSettings> &slot()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

// The file given to useFile ("" for the native store) and how often the
// store was pointed elsewhere.
QString &slotLocation()
{
    static QString location;
    return location;
}

quint64 &slotGeneration()
{
    static quint64 generation = 0;
    return generation;
}

QString &lastError()
{
    static QString error;
    return error;
}

// Writes the store out now and says whether this write reached the file:
// QSettings keeps a failed write in memory only, which would be lost at the
// next start. It also keeps the first error it met for the life of the
// object, so a format error from reading a damaged file would stand for
// every later write, written or not. Then the write is judged on a fresh
// object at the same place: objects of one place share its pending changes,
// so the fresh one writes them out if they were not written, and its status
// is that write's own.
bool flush(std::unique_ptr<QSettings> &settings, const QString &location, const QString &key, QString *error)
{
    settings->sync();
    QSettings::Status status = settings->status();
    if (status == QSettings::FormatError) {
        // Made while the old object lives, so the shared contents stay.
        std::unique_ptr<QSettings> fresh = Preferences::open(location);
        fresh->sync();
        status = fresh->status();
        settings = std::move(fresh);
    }
    QString reason;
    switch (status) {
    case QSettings::NoError:
        if (error)
            error->clear();
        return true;
    case QSettings::AccessError:
        reason = QStringLiteral("the preferences file %1 cannot be written").arg(settings->fileName());
        break;
    case QSettings::FormatError:
        reason = QStringLiteral("the preferences file %1 is malformed").arg(settings->fileName());
        break;
    }
    if (error)
        *error = reason;
    ConsoleLog::write(QStringLiteral("Error saving ") + key + QStringLiteral(": ") + reason);
    return false;
}
}

QSettings &Preferences::store()
{
    auto &s = slot();
    if (!s)
        s = open(slotLocation());
    return *s;
}

void Preferences::useFile(const QString &path)
{
    slotLocation() = path;
    ++slotGeneration();
    slot() = open(path);
}

void Preferences::useNative()
{
    slotLocation().clear();
    ++slotGeneration();
    slot().reset();
}

QString Preferences::location()
{
    return slotLocation();
}

quint64 Preferences::generation()
{
    return slotGeneration();
}

std::unique_ptr<QSettings> Preferences::open(const QString &location)
{
    return location.isEmpty() ? std::make_unique<QSettings>()
                              : std::make_unique<QSettings>(location, QSettings::IniFormat);
}

bool Preferences::writeThrough(std::unique_ptr<QSettings> &store, const QString &location, const QString &key,
                               const QVariant &value, QString *error)
{
    store->setValue(key, value);
    return flush(store, location, key, error);
}

bool Preferences::contains(const QString &key)
{
    return store().contains(key);
}

QVariant Preferences::value(const QString &key)
{
    return store().value(key);
}

bool Preferences::setValue(const QString &key, const QVariant &value)
{
    store();
    return writeThrough(slot(), slotLocation(), key, value, &lastError());
}

bool Preferences::remove(const QString &key)
{
    store().remove(key);
    return flush(slot(), slotLocation(), key, &lastError());
}

QString Preferences::writeError()
{
    return lastError();
}

QString Preferences::contentServerBaseUrl()
{
    return store().value(kContentServerKey, QStringLiteral("https://www.velorin.org")).toString();
}

QString Preferences::fileServerBaseUrl()
{
    return store().value(kFileServerKey, QStringLiteral("https://files.velorin.org")).toString();
}

QStringList Preferences::recentSearches()
{
    // Whatever the store holds, the screen gets at most the limit, each once.
    QStringList list = store().value(kRecentSearchesKey).toStringList();
    list.removeAll(QString());
    list.removeDuplicates();
    return list.mid(0, kRecentSearchesLimit);
}

bool Preferences::setRecentSearches(const QStringList &searches)
{
    return setValue(kRecentSearchesKey, searches.mid(0, kRecentSearchesLimit));
}
