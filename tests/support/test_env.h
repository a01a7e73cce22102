#pragma once

#include <QTemporaryDir>
#include <memory>

// Each test case starts with an empty preferences store and test-mode
// standard folders; the store lives in a temporary folder of its own.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Starts over with a new, empty preferences store.
    void resetPreferences();

private:
    QTemporaryDir m_dir;
    int m_generation = 0;
};
