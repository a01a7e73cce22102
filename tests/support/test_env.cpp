#include "test_env.h"

#include "config/preferences.h"
#include "services/history_manager.h"

#include <QStandardPaths>

TestEnv::TestEnv()
{
    QStandardPaths::setTestModeEnabled(true);
    resetPreferences();
}

TestEnv::~TestEnv()
{
    // What a test left queued is written to its own store, before that goes.
    HistoryManager::waitForWrites();
    Preferences::useNative();
}

void TestEnv::resetPreferences()
{
    Preferences::useFile(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_generation)));
}
