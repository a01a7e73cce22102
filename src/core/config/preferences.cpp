#include "preferences.h"

namespace {
std::unique_ptr<QSettings> &slot()
{
    static std::unique_ptr<QSettings> s;
    return s;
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

void Preferences::setValue(const QString &key, const QVariant &value)
{
    store().setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    store().remove(key);
}

QString Preferences::contentServerBaseUrl()
{
    return store().value(kContentServerKey, QStringLiteral("https://www.velorin.org")).toString();
}

QString Preferences::fileServerBaseUrl()
{
    return store().value(kFileServerKey, QStringLiteral("https://files.velorin.org")).toString();
}
