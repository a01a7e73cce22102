#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program's diagnostic lines. There are no levels and no log file: a
// line goes to standard error, and tests can watch the lines as they pass.
namespace ConsoleLog {

void write(const QString &line);

// While an instance lives, every written line is also recorded in it.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    QStringList lines() const;
    int countStartingWith(const QString &prefix) const;

private:
    QStringList m_lines;
    Capture *m_previous = nullptr;
    friend void write(const QString &line);
};

} // namespace ConsoleLog
