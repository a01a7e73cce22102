#include "book_details_controller.h"
#include "reader/theme_restyle.h"

#include "app_theme.h"
#include "data/database_helper.h"
#include "helper/app_utils.h"
#include "helper/free_heap.h"
#include "helper/phrase_index.h"
#include "helper/url_policy.h"
#include "helper/when_finished.h"
#include "l10n/localization_scope.h"
#include "post_detail_controller.h"
#include "services/history_manager.h"

#include <QDesktopServices>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

BookDetailsController::BookDetailsController(QObject *parent)
    : QObject(parent), m_footnoteList(this),
      m_footnotePieces(this)
{
    restyleWhenThemeSettles(this, m_restyleTimer, [this] {
        if (!m_theme && hasContent())
            _buildHighlightedText();
    });
    connect(this, &BookDetailsController::bookChanged, this, &BookDetailsController::pageStateChanged);
    connect(this, &BookDetailsController::scrollChanged, this, &BookDetailsController::pageStateChanged);
}

BookDetailsController::~BookDetailsController()
{
    _savePageState();
}

void BookDetailsController::setStyleTheme(const StyleTheme &theme)
{
    m_theme = theme;
    if (hasContent())
        _buildHighlightedText();
}

QString BookDetailsController::_getFileIcon(const QString &type)
{
    const QString t = type.toLower();
    if (t == u"pdf")
        return QStringLiteral("picture_as_pdf");
    if (t == u"doc" || t == u"docx")
        return QStringLiteral("description");
    if (t == u"epub")
        return QStringLiteral("menu_book");
    return QStringLiteral("insert_drive_file");
}

QVariantList BookDetailsController::files() const
{
    QVariantList list;
    if (!m_details)
        return list;
    for (const BookFile &f : m_details->files)
        list.append(QVariantMap{{QStringLiteral("name"), f.Name},
            {QStringLiteral("type"), f.Type.value_or(QString())},
            {QStringLiteral("urlAddress"), f.UrlAddress.value_or(QString())},
            {QStringLiteral("icon"), _getFileIcon(f.Type.value_or(QString()))}});
    return list;
}

QVariantList BookDetailsController::attachments() const
{
    QVariantList list;
    if (!m_details)
        return list;
    for (const PostFile &f : AppUtils::fromBookFiles(m_details->files))
        list.append(f.toJson().toVariantMap());
    return list;
}

QStringList BookDetailsController::subjects() const
{
    return hasContent() ? m_details->content->Subjects : QStringList();
}

int BookDetailsController::footnoteCount() const
{
    return hasContent() ? int(m_details->content->FootNotes.size()) : 0;
}

QVariantMap BookDetailsController::footnote(qint64 number) const
{
    if (hasContent()) {
        for (const Footnote &f : m_details->content->FootNotes)
            if (f.number == number)
                return {{QStringLiteral("number"), f.number}, {QStringLiteral("text"), f.text}};
    }
    return {{QStringLiteral("number"), number}, {QStringLiteral("text"), QString()}};
}

void BookDetailsController::showFootnote(qint64 number, const QString &text)
{
    m_footnotePieces.show(number, text);
}

void BookDetailsController::showFootnoteAt(int index)
{
    const QList<Footnote> &notes = m_footnoteList.footnotes();
    if (index >= 0 && index < notes.size())
        m_footnotePieces.show(notes[index].number, notes[index].text);
}

bool BookDetailsController::searchReady() const
{
    if (!m_details || (hasContent() && !m_wholeText))
        return false;
    return !m_indexPending || !hasContent() || m_details->content->Text.size() <= kFirstPartLength;
}

QString BookDetailsController::highlightKey(int index) const
{
    return m_search.key(index);
}

QString BookDetailsController::pageTitle() const
{
    LocalizationScope *scope = LocalizationScope::instance();
    const QString label
        = scope ? scope->translate(QStringLiteral("Page Title")) : QStringLiteral("Page Title");
    return label + u' ' + title();
}

QVariantMap BookDetailsController::pageState() const
{
    if (!m_details)
        return {};
    return {{QStringLiteral("pageType"), QStringLiteral("Book")},
        {QStringLiteral("pageId"), QString::number(m_bookId)},
        {QStringLiteral("scrollPosition"), m_lastScrollOffset}, {QStringLiteral("title"), pageTitle()},
        {QStringLiteral("subtitle"), QVariant()}};
}

void BookDetailsController::_loadData()
{
    m_loading = true;
    emit loadingChanged();
    // Every step continues only while this page exists. The first lines of
    // the text are read first (and shown if the whole takes longer).
    whenFinished(this, DatabaseHelper::instance().getBookOpening(m_bookId, kOpeningLength),
        [this](const BookOpening &opening) { showOpening(opening); });
    whenFinished(
        this, DatabaseHelper::instance().getBookDetails(m_bookId),
        [this](const BookDetails &details) { applyLoaded(details); },
        [this] {
            // No such book (or no database): the header with its back
            // action and a message instead of a progress ring for ever.
            m_notFound = true;
            m_loading = false;
            emit loadingChanged();
        });
}

void BookDetailsController::showOpening(const BookOpening &opening)
{
    // Already read whole, or short enough to wait for.
    if (m_details || opening.wholeText || opening.text.isEmpty())
        return;
    // The book with the start of its text and nothing else yet: no
    // subjects, footnotes or files, no search until the rest is in.
    BookDetails start;
    start.book = opening.book;
    start.content = BookContent{};
    start.content->Text = opening.text;
    m_details = std::move(start);
    m_book = BookText::make(opening.text, {}, {}, {}, {});
    m_paragraphs = std::make_shared<BookParagraphs>(m_book, styleTheme());
    emit bookChanged();
    emit piecesChanged();
    m_loading = false;
    emit loadingChanged();
}

StyleTheme BookDetailsController::styleTheme() const
{
    return m_theme ? *m_theme : currentStyleTheme();
}

void BookDetailsController::applyLoaded(BookDetails details)
{
    m_details = std::move(details);
    m_wholeText = false;
    m_footnoteKeys.clear();
    m_subjectKeys.clear();
    if (m_details->content) {
        const BookContent &content = *m_details->content;
        // A number that occurs twice keeps the key made last; the keys of a
        // number are equal anyway.
        for (const Footnote &f : content.FootNotes)
            m_footnoteKeys.insert(f.number, QStringLiteral("footnote-") + QString::number(f.number));
        for (int i = 0; i < content.Subjects.size(); ++i)
            if (!m_subjectKeys.contains(content.Subjects[i]))
                m_subjectKeys.insert(content.Subjects[i], QStringLiteral("subject-") + QString::number(i));
        // The folded words are made while the reader looks at the first page;
        // a query typed before they are in waits for them rather than making
        // them a second time on this thread.
        m_indexPending = true;
        whenFinished(
            this, PhraseIndex::buildInBackground(content.Text),
            [this](std::shared_ptr<const PhraseIndex> index) {
                m_search.searcher().setIndex(std::move(index));
                indexArrived();
            },
            // Without them the search makes its own, here.
            [this] { indexArrived(); });
    }
    m_footnoteList.setFootnotes(m_details->content ? m_details->content->FootNotes : QList<Footnote>());
    emit bookChanged();
    if (!m_details->content) {
        m_wholeText = true;
        m_book.reset();
        _buildHighlightedText();
        m_loading = false;
        emit loadingChanged();
        return;
    }
    const BookContent &content = *m_details->content;
    // The lines are found in one pass; the paragraph view makes the runs of
    // the ones it lays out.
    m_book = BookText::make(content.Text, content.Subjects, content.FootNotes, m_footnoteKeys, m_subjectKeys);
    if (content.Text.size() <= kFirstPartLength) {
        showWholeText(AppUtils::addSubjectsAndFootnotesToEntities(
            content.FootNotes, {}, content.Subjects, content.Text));
        m_loading = false;
        emit loadingChanged();
        return;
    }
    // A long text is shown at once (after its first lines, if those were
    // shown); its subject and footnote markers follow from a worker.
    m_paragraphs = std::make_shared<BookParagraphs>(m_book, styleTheme());
    emit piecesChanged();
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
    whenFinished(this,
        QtConcurrent::run([text = content.Text, subjects = content.Subjects, footnotes = content.FootNotes] {
            return AppUtils::addSubjectsAndFootnotesToEntities(footnotes, {}, subjects, text);
        }),
        [this](const QList<TextEntity> &markers) { showWholeText(markers); });
}

namespace {

// Reading, splitting and folding a long text leave tens of megabytes free
// in the allocator's pools of the threads that did it; hand them back to
// the system once, on a worker.
void releaseFreedMemory()
{
    QThreadPool::globalInstance()->start(returnFreeHeap);
}

} // namespace

void BookDetailsController::textPrepared()
{
    if (m_wholeText && !m_indexPending && hasContent() && m_details->content->Text.size() > kFirstPartLength)
        releaseFreedMemory();
}

void BookDetailsController::indexArrived()
{
    m_indexPending = false;
    textPrepared();
    if (m_pendingQuery && m_wholeText)
        _performSearch(*std::exchange(m_pendingQuery, std::nullopt));
}

void BookDetailsController::showWholeText(QList<TextEntity> markers)
{
    m_book = m_book->withMarkers(std::move(markers));
    m_wholeText = true;
    textPrepared();
    const QString query = std::exchange(m_pendingQuery, std::nullopt).value_or(m_searchQuery);
    if (query.size() >= kMinQueryLength)
        _performSearch(query);
    else
        _buildHighlightedText();
    if (m_initialScrollPosition > 0)
        emit restoreScrollRequested(m_initialScrollPosition);
}

void BookDetailsController::_performSearch(const QString &query)
{
    if (hasContent() && !m_wholeText) {
        // Searched as soon as the markers are in place.
        m_pendingQuery = query;
        return;
    }
    m_pendingQuery.reset();
    if (hasContent() && query.size() >= kMinQueryLength && m_indexPending
        && m_details->content->Text.size() > kFirstPartLength) {
        // Searched as soon as the folded words are in (a short text is
        // folded here at once).
        m_pendingQuery = query;
        return;
    }
    const bool hadSearch = !m_search.isEmpty() || !m_search.query().isEmpty();
    if (!hasContent() || query.size() < kMinQueryLength) {
        m_search.clear();
        emit searchChanged();
        if (hadSearch)
            _buildHighlightedText();
        return;
    }
    // The matches stay (start, end) pairs in one block, shared with the
    // paragraphs; the counter and the current match come from them alone.
    m_search.search(m_details->content->Text, query);
    emit searchChanged();
    if (hadSearch || !m_search.isEmpty())
        _buildHighlightedText();
    if (!m_search.isEmpty())
        emit scrollToMatchRequested(0);
}

void BookDetailsController::_navigateToMatch(int step)
{
    // The book's counter stops at either end.
    if (!m_search.step(step, false))
        return;
    emit searchChanged();
    _buildHighlightedText();
    emit scrollToMatchRequested(m_search.current());
}

void BookDetailsController::_buildHighlightedText()
{
    if (hasContent() && !m_wholeText)
        return;
    if (!hasContent() || !m_book) {
        if (m_paragraphs) {
            m_paragraphs.reset();
            emit piecesChanged();
        }
        return;
    }
    // A new look of the same paragraphs: the matches stay positions, and
    // the view restyles the paragraphs it shows.
    m_paragraphs = std::make_shared<BookParagraphs>(m_book, styleTheme(), m_search.ranges(), m_search.current());
    emit piecesChanged();
}

QList<StyledPiece> BookDetailsController::pieceList() const
{
    if (!m_paragraphs)
        return {};
    QStringList keys;
    for (int i = 0; i < m_search.count(); ++i)
        keys.append(m_search.key(i));
    const BookText &book = m_paragraphs->book();
    return StyledTextBuilder::buildTextSpansWithMarkers(book.text, m_paragraphs->entities(), styleTheme(),
        book.subjects, book.footnotes, m_footnoteKeys,
        m_search.isEmpty() ? std::nullopt : std::optional<QStringList>(keys), m_subjectKeys);
}

void BookDetailsController::_saveScrollPosition(double offset)
{
    m_lastScrollOffset = offset;
    emit scrollChanged();
}

QString BookDetailsController::_openFile(int index)
{
    if (!m_details || index < 0 || index >= m_details->files.size())
        return QString();
    const BookFile &file = m_details->files[index];
    if (!file.UrlAddress)
        return QString();
    const QUrl url(*file.UrlAddress);
    // Content decides the address: only web and mail addresses leave the program.
    if (UrlPolicy::isSafeToOpen(url) && QDesktopServices::openUrl(url))
        return QString();
    LocalizationScope *scope = LocalizationScope::instance();
    const QString key = QStringLiteral("Displaying {filetype} files is not supported");
    const QString type = file.Type.value_or(QString());
    if (!scope)
        return QString(key).replace(QStringLiteral("{filetype}"), type);
    return scope->translate(key, QVariantMap{{QStringLiteral("filetype"), type}});
}

void BookDetailsController::_savePageState()
{
    if (!m_details || m_saved)
        return;
    m_saved = true;
    PageState state{QStringLiteral("Book"), QString::number(m_bookId), m_lastScrollOffset, pageTitle(),
        std::nullopt, PageState::now()};
    HistoryManager::savePageState(state);
}
