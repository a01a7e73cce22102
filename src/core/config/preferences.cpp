#include "preferences.h"

#include "helper/console_log.h"

namespace {
std::unique_ptr<QSettings> &slot()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

QString &lastError()
{
    static QString error;
    return error;
}

// Writes the store out now and says whether that worked: QSettings keeps
// a failed write in memory only, which would be lost at the next start.
bool flush(const QString &key)
{
    QSettings &settings = Preferences::store();
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        lastError().clear();
        return true;
    case QSettings::AccessError:
        lastError() = QStringLiteral("the preferences file %1 cannot be written").arg(settings.fileName());
        break;
    case QSettings::FormatError:
        lastError() = QStringLiteral("the preferences file %1 is malformed").arg(settings.fileName());
        break;
    }
    ConsoleLog::write(QStringLiteral("Error saving ") + key + QStringLiteral(": ") + lastError());
    return false;
}
}

QSettings &Preferences::store()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<QSettings>();
    return *s;
}

void Preferences::useFile(const QString &path)
{
    slot() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void Preferences::useNative()
{
    slot().reset();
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
    store().setValue(key, value);
    return flush(key);
}

bool Preferences::remove(const QString &key)
{
    store().remove(key);
    return flush(key);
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
