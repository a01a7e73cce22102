#include "data/mafatih_search_keeper.h"

#include "data/database_helper.h"

#include <QTimer>

MafatihSearchKeeper &MafatihSearchKeeper::instance()
{
    // Never deleted: controllers may let go while the program winds down.
    static MafatihSearchKeeper *keeper = new MafatihSearchKeeper;
    return *keeper;
}

MafatihSearchKeeper::MafatihSearchKeeper(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDefaultGraceMs);
    connect(m_timer, &QTimer::timeout, this, &MafatihSearchKeeper::release);
}

void MafatihSearchKeeper::hold()
{
    ++m_holders;
    m_timer->stop();
}

void MafatihSearchKeeper::letGo()
{
    if (m_holders == 0)
        return;
    if (--m_holders == 0)
        m_timer->start();
}

bool MafatihSearchKeeper::releasePending() const
{
    return m_timer->isActive();
}

void MafatihSearchKeeper::setGraceMs(int ms)
{
    m_timer->setInterval(ms);
    if (m_timer->isActive())
        m_timer->start();
}

void MafatihSearchKeeper::release()
{
    // Queued behind whatever the worker is doing, so a search that is
    // already on its way still finds the text.
    if (m_holders == 0)
        DatabaseHelper::instance().releaseMafatihSearch();
}
