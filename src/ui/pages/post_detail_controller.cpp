#include "post_detail_controller.h"
#include "reader/theme_restyle.h"

#include "app_theme.h"
#include "data/database_helper.h"
#include "l10n/localization_scope.h"
#include "services/history_manager.h"
#include "helper/free_heap.h"
#include "helper/phrase_index.h"
#include "helper/when_finished.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThreadPool>
#include <algorithm>

PostDetailController::PostDetailController(QObject *parent)
    : QObject(parent)
{
    restyleWhenThemeSettles(this, m_restyleTimer, [this] {
        // Also a long post's first lines, while the rest is read.
        if (!m_theme && m_text)
            _buildHighlightedText();
    });
}

PostDetailController::~PostDetailController()
{
    _savePageState();
}

void PostDetailController::setStyleTheme(const StyleTheme &theme)
{
    m_theme = theme;
    if (m_text)
        _buildHighlightedText();
}

QStringList PostDetailController::highlightKeys() const
{
    QStringList keys;
    keys.reserve(m_search.count());
    for (int i = 0; i < m_search.count(); ++i)
        keys.append(m_search.key(i));
    return keys;
}

QString PostDetailController::highlightKey(int index) const
{
    return m_search.key(index);
}

QList<StyledPiece> PostDetailController::pieceList() const
{
    if (m_wholeFor != m_paragraphs) {
        m_wholeFor = m_paragraphs;
        m_wholePieces = m_paragraphs ? m_paragraphs->wholePieces() : QList<StyledPiece>();
    }
    return m_wholePieces;
}

QVariantList PostDetailController::attachments() const
{
    QVariantList list;
    for (const PostFile &f : m_attachments)
        list.append(f.toJson().toVariantMap());
    return list;
}

void PostDetailController::_loadPostDetails()
{
    m_loading = true;
    emit loadingChanged();
    DatabaseHelper &db = DatabaseHelper::instance();
    // The first lines of a long post are read first, and shown while the
    // whole of it is read.
    whenFinished(this, db.getPostOpening(m_postId, kOpeningLength),
        [this](const PostOpening &opening) { showOpening(opening); });
    // Each step continues only while this screen exists. A post id with no
    // post (a history entry or bookmark kept from older content) ends the
    // loading here, and the screen says the post is no longer available.
    whenFinished(this, db.getPostDetailsById(m_postId), [this](std::optional<Post> post) {
        if (!post) {
            m_notFound = true;
            m_loading = false;
            emit loadingChanged();
            return;
        }
        const qint64 id = post->Id, category = post->CategoryId;
        // The neighbours' ids and titles only: a neighbour may be megabytes long.
        whenFinished(this, DatabaseHelper::instance().getPreviousPostLink(id, category), [this, post, id, category](std::optional<PostLink> previous) {
            whenFinished(this, DatabaseHelper::instance().getNextPostLink(id, category), [this, post, previous](std::optional<PostLink> next) {
                applyLoaded(post, previous, next);
            });
        });
    });
}

void PostDetailController::showOpening(const PostOpening &opening)
{
    // Already read whole, or short enough to wait for.
    if (m_post || !opening.found || opening.wholeText || opening.text.isEmpty())
        return;
    // The title and the first lines alone: no neighbours, attachments,
    // copying or search until the rest is in.
    m_openingTitle = opening.title;
    m_text = PostText::make(opening.text, opening.textEntities);
    _buildHighlightedText();
    m_loading = false;
    emit postChanged();
    emit loadingChanged();
}

void PostDetailController::applyLoaded(std::optional<Post> post, std::optional<PostLink> previous, std::optional<PostLink> next)
{
    // The first lines were shown already: the search box was handed the
    // query then, and what the reader typed since stands.
    const bool openingShown = !m_loading;
    m_attachments = post->postFiles.value_or(QList<PostFile>());
    m_post = std::move(post);
    m_builtFrom.reset();
    m_previous = std::move(previous);
    m_next = std::move(next);
    // The rows are found in one pass over the body; a row's runs are made
    // when the view lays it out.
    m_text = PostText::make(m_post->Body, m_post->textEntities);
    if (m_post->Body.size() > kSearchOnWorkerLength) {
        // The folded words of a long post are made while the reader looks
        // at its start.
        m_indexPending = true;
        whenFinished(
            this, PhraseIndex::buildInBackground(m_post->Body),
            [this](std::shared_ptr<const PhraseIndex> index) {
                m_search.searcher().setIndex(std::move(index));
                indexArrived();
            },
            // Without them the search makes its own, here.
            [this] { indexArrived(); });
    }
    m_loading = false;
    emit postChanged();
    if (!openingShown)
        emit loadingChanged();
    const std::optional<QString> query
        = openingShown ? std::exchange(m_pendingQuery, std::nullopt) : std::optional<QString>(m_searchQuery);
    // The whole text is shown at once, also while a query waits for the
    // folded words of a long post.
    _buildHighlightedText();
    if (query && !query->isEmpty())
        _searchInPost(*query);
    if (m_initialScrollPosition > 0)
        emit restoreScrollRequested(m_initialScrollPosition);
}

void PostDetailController::indexArrived()
{
    m_indexPending = false;
    // Reading and folding a long body leave tens of megabytes free in the
    // allocator's pools: handed back to the system, on a worker.
    QThreadPool::globalInstance()->start(returnFreeHeap);
    if (m_pendingQuery)
        _searchInPost(*std::exchange(m_pendingQuery, std::nullopt));
}

void PostDetailController::_searchInPost(const QString &query)
{
    if ((m_indexPending || (!m_post && m_text)) && !query.isEmpty()) {
        // Searched as soon as the whole post and its folded words are in;
        // the last query typed wins.
        m_pendingQuery = query;
        return;
    }
    m_pendingQuery.reset();
    if (!m_post || query.isEmpty()) {
        const bool changed = m_search.clear();
        emit searchChanged();
        if (changed && m_post)
            _buildHighlightedText();
        return;
    }
    // The hits as (start, end) ranges alone: nothing is made per match.
    m_search.search(m_post->Body, query);
    emit searchChanged();
    _buildHighlightedText();
    if (!m_search.isEmpty())
        emit scrollToMatchRequested(0);
}

void PostDetailController::_navigateToNextSearchResult()
{
    _stepMatch(1);
}

void PostDetailController::_navigateToPreviousSearchResult()
{
    _stepMatch(-1);
}

void PostDetailController::_stepMatch(int by)
{
    // Past the last match the first comes round again, and back.
    if (!m_search.step(by, true))
        return;
    emit searchChanged();
    _buildHighlightedText();
    emit scrollToMatchRequested(m_search.current());
}

void PostDetailController::_buildHighlightedText()
{
    if (!m_text)
        return;
    const StyleTheme theme = m_theme ? *m_theme : currentStyleTheme();
    const bool highlighted = !m_search.query().isEmpty() && !m_search.isEmpty();
    BuiltFrom from{highlighted ? m_search.ranges() : QList<std::pair<int, int>>(), highlighted ? m_search.current() : -1,
                   theme};
    if (m_builtFrom == from)
        return;
    // A new look of the same rows: the view keeps them and their heights
    // (but those of the current match) and restyles the rows it shows.
    m_paragraphs = std::make_shared<PostParagraphs>(m_text, theme, from.matches, from.currentMatch);
    m_builtFrom = std::move(from);
    emit piecesChanged();
}

void PostDetailController::_saveScrollPosition(double offset)
{
    m_lastScrollOffset = offset;
    m_showBackToTop = offset > kBackToTopThreshold;
    emit scrollChanged();
}

QString PostDetailController::clipboardText() const
{
    if (!m_post)
        return QString();
    return m_post->Title + QStringLiteral("\n\n") + m_post->Body + u'\n';
}

QString PostDetailController::_copyAllTextToClipboard()
{
    const QString text = clipboardText();
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}

void PostDetailController::_savePageState()
{
    // A long post's first lines count as the post: the reader saw it.
    if ((!m_post && !m_text) || m_saved)
        return;
    m_saved = true;
    LocalizationScope *scope = LocalizationScope::instance();
    const QString label = scope ? scope->translate(QStringLiteral("Page Title")) : QStringLiteral("Page Title");
    PageState state{QStringLiteral("Post"), QString::number(m_postId), m_lastScrollOffset,
                    label + u' ' + title(), QString(), PageState::now()};
    HistoryManager::savePageState(state);
}
