#pragma once

#include "data/mafatih_search_keeper.h"
#include "models/mafatih_section.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The prayer-book sections page: every section, one tab each, in the order
// the database gives them. A failed load keeps the progress indicator.
class MafatihPageController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // {"id", "text"} per section.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
public:
    explicit MafatihPageController(QObject *parent = nullptr) : QObject(parent) { }

    bool loading() const { return m_loading; }
    QVariantList sections() const;
    const QList<MafatihSection> &sectionList() const { return m_sections; }

    Q_INVOKABLE void _loadData();

    void classBegin() override { }
    void componentComplete() override { _loadData(); }

signals:
    void loadingChanged();
    void sectionsChanged();

private:
    // The search sheet's text stays in memory while the page is open, and
    // for a while after it closes.
    MafatihSearchHold m_hold;
    bool m_loading = true;
    QList<MafatihSection> m_sections;
};
