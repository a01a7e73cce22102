#include "mafatih_content_controller.h"
#include "reader/theme_restyle.h"

#include "config/preferences.h"
#include "data/database_helper.h"
#include "helper/app_error.h"
#include "helper/console_log.h"
#include "helper/when_finished.h"
#include "l10n/localization_scope.h"
#include "post_detail_controller.h"
#include "app_theme.h"
#include "services/history_manager.h"

#include <QClipboard>
#include <QtConcurrent/QtConcurrentRun>
#include <QFutureWatcher>
#include <QGuiApplication>

MafatihContentController::MafatihContentController(QObject *parent) : QObject(parent)
{
    const QVariant stored = Preferences::value(kShowTranslationsKey);
    m_showTranslations = !stored.isValid() || stored.toBool();
    restyleWhenThemeSettles(this, m_restyleTimer, [this] {
        if (!m_theme && m_text)
            restyle();
    });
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
    Preferences::setValue(kShowTranslationsKey, show);
    emit showTranslationsChanged();
    if (m_text)
        rebuildText();
}

void MafatihContentController::_loadData()
{
    m_loading = true;
    emit loadingChanged();
    // One read for the whole page (the topic, its rows, its neighbours) on
    // the worker, handed over in two steps for a long topic: its first rows
    // are on screen while the rest is read. The watcher is this object's
    // child, so an answer for a closed page is dropped.
    auto *watcher = new QFutureWatcher<MafatihTopicPage>(this);
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher](int index) {
        try {
            applyStep(watcher->future().resultAt(index));
        } catch (...) {
            // The failure comes with finished().
        }
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QString error;
        try {
            watcher->future().waitForFinished();
        } catch (const AppError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown failure");
        }
        if (error.isEmpty() && watcher->future().isCanceled())
            error = QStringLiteral("Canceled");
        if (error.isEmpty() && !m_topic)
            error = QStringLiteral("Topic not found");
        if (error.isEmpty() && !m_rowsRead)
            error = QStringLiteral("The topic's rows ended early");
        if (!error.isEmpty())
            fail(error);
    });
    watcher->setFuture(DatabaseHelper::instance().getMafatihTopicPageInSteps(m_topicId, kFirstRows));
}

void MafatihContentController::fail(const QString &error)
{
    ConsoleLog::write(QStringLiteral("Error loading topic: ") + error);
    // First rows shown before the rest failed go too: no topic is shown
    // as if it were whole.
    if (m_topic) {
        m_topic.reset();
        m_next.reset();
        m_previous.reset();
        m_complete = false;
        m_rowsRead = false;
        m_rows.clear();
        rebuildText();
        emit topicChanged();
    }
    m_loading = false;
    emit loadingChanged();
}

void MafatihContentController::applyStep(MafatihTopicPage page)
{
    if (page.topic) {
        // The topic with all its rows, or with its first rows.
        m_topic = std::move(page.topic);
        m_rows = std::move(page.rows);
        m_next = std::move(page.next);
        m_previous = std::move(page.previous);
        m_complete = page.complete;
        m_rowsRead = page.complete;
        m_loading = false;
        rebuildText();
        emit topicChanged();
        emit loadingChanged();
        if (m_complete)
            textComplete();
    } else if (m_topic && !m_rowsRead) {
        // The rest of the rows, joined into the topic's text on a worker
        // while the first rows reach the screen; the paragraphs shown so far
        // keep their place.
        m_rows.append(std::move(page.rows));
        m_rowsRead = true;
        const quint64 generation = ++m_textGeneration;
        whenFinished(this,
            QtConcurrent::run([rows = m_rows, translations = m_showTranslations] {
                return MafatihText::make(rows, translations);
            }),
            [this, generation](const std::shared_ptr<const MafatihText> &text) {
                if (generation != m_textGeneration)
                    return; // made again meanwhile (the translations switched)
                m_complete = true;
                setText(text);
                emit topicChanged();
                textComplete();
            },
            // Made here instead (rebuildText completes the text).
            [this, generation](const QString &) {
                if (generation == m_textGeneration)
                    rebuildText();
            });
    }
}

void MafatihContentController::textComplete()
{
    // The query the topic was opened with, once every row is in; its first
    // match is shown unless a saved place is restored.
    if (!m_searchQuery.isEmpty() && m_search.query().isEmpty())
        searchFor(std::exchange(m_searchQuery, QString()), m_initialScrollPosition <= 0);
    // The saved place once every row is in.
    if (m_initialScrollPosition > 0)
        emit restoreScrollRequested(m_initialScrollPosition);
}

void MafatihContentController::rebuildText()
{
    ++m_textGeneration;
    // Every row read but not yet in the text (it is being made on a worker,
    // whose text is now dropped): the text is made here, whole, at once.
    const bool completes = m_rowsRead && !m_complete;
    m_complete = m_complete || completes;
    setText(MafatihText::make(m_rows, m_showTranslations));
    if (completes) {
        emit topicChanged();
        textComplete();
    }
}

void MafatihContentController::setText(std::shared_ptr<const MafatihText> text)
{
    m_text = std::move(text);
    // The matches are places in the text: a new text is searched again
    // (without moving the view).
    if (!m_search.query().isEmpty()) {
        m_search.search(m_text->text->text, m_search.query());
        emit searchChanged();
    }
    restyle();
}

void MafatihContentController::restyle()
{
    if (!m_text)
        return;
    const StyleTheme theme = m_theme ? *m_theme : currentStyleTheme();
    m_paragraphs = std::make_shared<MafatihParagraphs>(m_text, theme, m_search.ranges(), m_search.current());
    emit piecesChanged();
}

void MafatihContentController::setStyleTheme(const StyleTheme &theme)
{
    m_theme = theme;
    restyle();
}

void MafatihContentController::_searchInText(const QString &query)
{
    searchFor(query, true);
}

void MafatihContentController::searchFor(const QString &query, bool showFirst)
{
    if (!m_text || (!m_complete && !query.isEmpty())) {
        // Searched once every row is in.
        m_searchQuery = query;
        return;
    }
    m_searchQuery.clear();
    if (!m_search.search(m_text->text->text, query))
        return;
    emit searchChanged();
    restyle();
    if (showFirst && !m_search.isEmpty())
        emit scrollToMatchRequested(0);
}

void MafatihContentController::_navigateToNextSearchResult()
{
    if (!m_search.step(1, true))
        return;
    emit searchChanged();
    restyle();
    emit scrollToMatchRequested(m_search.current());
}

void MafatihContentController::_navigateToPreviousSearchResult()
{
    if (!m_search.step(-1, true))
        return;
    emit searchChanged();
    restyle();
    emit scrollToMatchRequested(m_search.current());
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
    return m_topic ? fullText(*m_topic, m_rows) : QString();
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
