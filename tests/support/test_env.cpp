#include "test_env.h"

#include "config/preferences.h"

#include <QStandardPaths>

TestEnv::TestEnv()
{
    QStandardPaths::setTestModeEnabled(true);
    resetPreferences();
}

TestEnv::~TestEnv()
{
    Preferences::useNative();
}

void TestEnv::resetPreferences()
{
    Preferences::useFile(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_generation)));
}
