#include "mafatih_content_controller.h"

#include "config/preferences.h"
#include "data/database_helper.h"
#include "helper/app_error.h"
#include "helper/console_log.h"
#include "helper/when_finished.h"
#include "l10n/localization_scope.h"
#include "services/history_manager.h"

#include <QClipboard>
#include <QGuiApplication>

MafatihContentController::MafatihContentController(QObject *parent)
    : QObject(parent), m_rows(new MafatihRowsModel(this)),
      m_selectionRows(new MafatihSelectionRows(m_rows, this))
{
    const QVariant stored = Preferences::value(kShowTranslationsKey);
    m_showTranslations = !stored.isValid() || stored.toBool();
    m_selectionRows->setShowTranslations(m_showTranslations);
}

MafatihContentController::~MafatihContentController()
{
    _savePageState();
}

void MafatihContentController::setShowTranslations(bool show)
{
    if (show == m_showTranslations)
        return;
    m_showTranslations = show;
    m_selectionRows->setShowTranslations(show);
    Preferences::setValue(kShowTranslationsKey, show);
    emit showTranslationsChanged();
}

void MafatihContentController::_loadData()
{
    m_loading = true;
    emit loadingChanged();
    // One read for the whole page (the topic, its rows, its neighbours):
    // one hop back here, dropped when the page is closed before it arrives.
    whenFinished(
        this, DatabaseHelper::instance().getMafatihTopicPage(m_topicId),
        [this](const MafatihTopicPage &page) {
            if (!page.topic) {
                fail(QStringLiteral("Topic not found"));
                return;
            }
            applyLoaded(*page.topic, page.rows, page.next, page.previous);
        },
        [this](const QString &message) { fail(message); });
}

void MafatihContentController::fail(const QString &error)
{
    ConsoleLog::write(QStringLiteral("Error loading topic: ") + error);
    m_loading = false;
    emit loadingChanged();
}

void MafatihContentController::applyLoaded(MafatihTopic topic, QList<MafatihContent> rows,
    std::optional<MafatihTopic> next, std::optional<MafatihTopic> previous)
{
    m_topic = std::move(topic);
    m_rows->setRows(std::move(rows));
    m_next = std::move(next);
    m_previous = std::move(previous);
    m_loading = false;
    emit topicChanged();
    emit loadingChanged();
    if (m_initialScrollPosition > 0)
        emit restoreScrollRequested(m_initialScrollPosition);
}

void MafatihContentController::_saveScrollPosition(double offset)
{
    m_lastScrollOffset = offset;
    m_showBackToTop = offset > kBackToTopThreshold;
    emit scrollChanged();
}

QString MafatihContentController::fullText(const MafatihTopic &topic, const QList<MafatihContent> &rows)
{
    QString text = topic.Text + u'\n';
    text += u'\n';
    for (const MafatihContent &row : rows) {
        text += row.Text + u'\n';
        if (row.Translate && !row.Translate->isEmpty())
            text += *row.Translate + u'\n';
        text += u'\n';
    }
    return text;
}

QString MafatihContentController::_generateFullText() const
{
    return m_topic ? fullText(*m_topic, m_rows->rows()) : QString();
}

QString MafatihContentController::_copyAllTextToClipboard()
{
    const QString text = _generateFullText();
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}

void MafatihContentController::_savePageState()
{
    if (!m_topic || m_saved)
        return;
    m_saved = true;
    LocalizationScope *scope = LocalizationScope::instance();
    const QString label
        = scope ? scope->translate(QStringLiteral("Page Title")) : QStringLiteral("Page Title");
    PageState state{QStringLiteral("Mafatih"), QString::number(m_topicId), m_lastScrollOffset,
        label + u' ' + m_topic->Text, QString(), PageState::now()};
    HistoryManager::savePageState(state);
}
