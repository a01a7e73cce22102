/*
 * Writes each line to standard error and appends it to all live captures, which form a linked
 * stack headed by g_capture. One mutex covers the output, the stack and the recorded lines, so
 * captures hold lines in printed order.
 */
#include "console_log.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdio>

namespace ConsoleLog {

namespace {
QMutex g_mutex;
Capture *g_capture = nullptr;
}

void write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QMutexLocker lock(&g_mutex);
    std::fprintf(stderr, "%s\n", bytes.constData());
    for (Capture *c = g_capture; c; c = c->m_previous)
        c->m_lines.append(line);
}

Capture::Capture()
{
    QMutexLocker lock(&g_mutex);
    m_previous = g_capture;
    g_capture = this;
}

Capture::~Capture()
{
    QMutexLocker lock(&g_mutex);
    // Captures are strictly nested (scoped objects), so this is the top one.
    g_capture = m_previous;
}

QStringList Capture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return m_lines;
}

int Capture::countStartingWith(const QString &prefix) const
{
    // lines() locks the non-recursive mutex itself; locking here too would deadlock.
    int n = 0;
    for (const QString &l : lines())
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace ConsoleLog
