#include "mafatih_page_controller.h"

#include "data/database_helper.h"
#include "helper/when_finished.h"

QVariantList MafatihPageController::sections() const
{
    QVariantList list;
    for (const MafatihSection &s : m_sections)
        list.append(QVariantMap{
            {QStringLiteral("id"), s.Id ? QVariant(*s.Id) : QVariant()}, {QStringLiteral("text"), s.Text}});
    return list;
}

void MafatihPageController::_loadData()
{
    // Every section of the book, whatever the language; a failure leaves
    // the page loading.
    whenFinished(this, DatabaseHelper::instance().getAllMafatihSections(),
        [this](const QList<MafatihSection> &sections) {
            m_sections = sections;
            m_loading = false;
            emit sectionsChanged();
            emit loadingChanged();
            // Behind the first tab's topics: the book's text for the search
            // sheet, read once while the user looks at the list.
            DatabaseHelper::instance().prepareMafatihSearch();
        });
}
