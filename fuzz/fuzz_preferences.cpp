// The preferences file as a whole: any INI text read by everything that
// reads the preferences at start-up.
#include "config/preferences.h"
#include "helper/console_log.h"
#include "services/history_manager.h"
#include "services/window_state_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, because the application object must outlive this call and stay in place for each
    // input that follows.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One directory serves the whole run, so each input truncates and rewrites the same prefs.ini.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The inner block closes the file, flushing its bytes to disk before the preferences are
        // pointed at it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Preferences::useFile(path);
    ConsoleLog::Capture quiet;
    (void)WindowStateManager::loadWindowState();
    (void)HistoryManager::readList(HistoryManager::kHistoryKey);
    (void)HistoryManager::readList(HistoryManager::kBookmarksKey);
    (void)Preferences::contentServerBaseUrl();
    (void)Preferences::fileServerBaseUrl();
    // Also converts keys that none of the readers above ask for.
    for (const QString &key : Preferences::store().allKeys())
        (void)Preferences::value(key).toString();
    Preferences::useNative();
    return 0;
}
