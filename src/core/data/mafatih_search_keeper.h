#pragma once

#include <QObject>

class QTimer;

// Decides how long the prayer book's search text stays in memory (about
// 18 MB for the large book): while a screen that searches it is open, and
// for a grace period after the last one closes, so that going back and
// forth between the prayer book and other screens does not read it again
// each time. After that it is let go on the database worker; a later
// search reads it again. Used on the interface thread only.
class MafatihSearchKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultGraceMs = 60 * 1000;

    static MafatihSearchKeeper &instance();

    // A screen that searches the prayer book opens (hold) or closes (letGo).
    void hold();
    void letGo();

    int holders() const { return m_holders; }
    // Whether the text is due to be let go (no holder, the grace running).
    bool releasePending() const;
    // Tests: a shorter grace period.
    void setGraceMs(int ms);

private:
    explicit MafatihSearchKeeper(QObject *parent = nullptr);
    void release();

    int m_holders = 0;
    QTimer *m_timer;
};

// Holds the search text for as long as it lives (a screen's controller).
class MafatihSearchHold
{
public:
    MafatihSearchHold() { MafatihSearchKeeper::instance().hold(); }
    ~MafatihSearchHold() { MafatihSearchKeeper::instance().letGo(); }
    MafatihSearchHold(const MafatihSearchHold &) = delete;
    MafatihSearchHold &operator=(const MafatihSearchHold &) = delete;
};
