#pragma once

#include "helper/styled_text_builder.h"
#include "reader/reader_search.h"
#include "models/post.h"
#include "models/post_link.h"
#include "post_paragraphs.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// The state of the post reader: the post and its neighbours, the search in
// its body with the current match, the body's paragraphs in their current
// look, the back-to-top flag and the scroll offset that is recorded in the
// history on leaving.
//
// The body is handed to the view as PostParagraphs: a paragraph's runs are
// made when it is laid out, and the matches of a search stay (start, end)
// positions, so a long post costs what is on screen. The folded words of a
// long post are made on a worker while it is read; a query typed before
// they are in is searched when they arrive.
class PostDetailController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs, in the order the openers give them.
    Q_PROPERTY(qint64 postId MEMBER m_postId NOTIFY inputsChanged)
    Q_PROPERTY(QString pageType MEMBER m_pageType NOTIFY inputsChanged)
    Q_PROPERTY(double initialScrollPosition MEMBER m_initialScrollPosition NOTIFY inputsChanged)
    Q_PROPERTY(QString searchQuery MEMBER m_searchQuery NOTIFY inputsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // No post of this id (history or a bookmark kept from older content).
    Q_PROPERTY(bool notFound READ notFound NOTIFY loadingChanged)
    Q_PROPERTY(QString title READ title NOTIFY postChanged)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY postChanged)
    Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY postChanged)
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY postChanged)
    Q_PROPERTY(qint64 previousPostId READ previousPostId NOTIFY postChanged) // -1: none
    Q_PROPERTY(qint64 nextPostId READ nextPostId NOTIFY postChanged)         // -1: none
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY searchChanged)
    Q_PROPERTY(int currentMatch READ currentMatch NOTIFY searchChanged)
    Q_PROPERTY(QStringList highlightKeys READ highlightKeys NOTIFY searchChanged)
    // The keys one at a time: a long list is costly to hand to QML whole.
    Q_PROPERTY(int highlightKeyCount READ highlightKeyCount NOTIFY searchChanged)
    // The whole body as one list of pieces (made when asked: for tests);
    // the view takes `paragraphs`.
    Q_PROPERTY(QVariant pieces READ pieces NOTIFY piecesChanged)
    Q_PROPERTY(QVariant paragraphs READ paragraphs NOTIFY piecesChanged)
    Q_PROPERTY(bool showBackToTop READ showBackToTop NOTIFY scrollChanged)
    Q_PROPERTY(double lastScrollOffset READ lastScrollOffset NOTIFY scrollChanged)
public:
    static constexpr double kBackToTopThreshold = 300;

    explicit PostDetailController(QObject *parent = nullptr);
    ~PostDetailController() override;

    bool loading() const { return m_loading; }
    bool notFound() const { return m_notFound; }
    QString title() const { return m_post ? m_post->Title : m_openingTitle; }
    bool canCopy() const { return m_post && !m_post->Body.isEmpty(); }
    bool hasAttachments() const { return !m_attachments.isEmpty(); }
    QVariantList attachments() const;
    qint64 previousPostId() const { return m_previous ? m_previous->Id : -1; }
    qint64 nextPostId() const { return m_next ? m_next->Id : -1; }
    QString query() const { return m_search.query(); }
    int matchCount() const { return m_search.count(); }
    int currentMatch() const { return m_search.current(); }
    QStringList highlightKeys() const;
    int highlightKeyCount() const { return m_search.count(); }
    Q_INVOKABLE QString highlightKey(int index) const;
    QVariant pieces() const { return QVariant::fromValue(pieceList()); }
    QList<StyledPiece> pieceList() const;
    QVariant paragraphs() const { return QVariant::fromValue(StyledParagraphsPtr(m_paragraphs)); }
    std::shared_ptr<const PostParagraphs> postParagraphs() const { return m_paragraphs; }
    // Whether a query typed now is searched at once (the folded words of a
    // long post are made on a worker first).
    bool searchReady() const { return m_post && !m_indexPending; }
    bool showBackToTop() const { return m_showBackToTop; }
    double lastScrollOffset() const { return m_lastScrollOffset; }
    const std::optional<Post> &post() const { return m_post; }
    QList<std::pair<int, int>> matches() const { return m_search.ranges(); }

    // The theme the body is styled with; the theme in force unless set.
    void setStyleTheme(const StyleTheme &theme);

    Q_INVOKABLE void _loadPostDetails();
    Q_INVOKABLE void _searchInPost(const QString &query);
    Q_INVOKABLE void _navigateToNextSearchResult();
    Q_INVOKABLE void _navigateToPreviousSearchResult();
    Q_INVOKABLE void _saveScrollPosition(double offset);
    // Title, a line break, an empty line, the body and a final line break.
    Q_INVOKABLE QString _copyAllTextToClipboard();
    // Records the post in the history once per screen, also while only a
    // long post's first lines are in; nothing when the post never loaded.
    // Runs on leaving, and before moving to a neighbour.
    Q_INVOKABLE void _savePageState();
    // The text the clipboard receives.
    QString clipboardText() const;

    void classBegin() override {}
    void componentComplete() override { _loadPostDetails(); }

signals:
    void inputsChanged();
    void loadingChanged();
    void postChanged();
    void searchChanged();
    void piecesChanged();
    void scrollChanged();
    // After the next frame the view scrolls the match's anchor into place.
    void scrollToMatchRequested(int index);
    // After the next frame the view scrolls to the saved position (400 ms).
    void restoreScrollRequested(double position);

private:
    void _buildHighlightedText();
    void _stepMatch(int by);
    void indexArrived();
    void showOpening(const PostOpening &opening);
    void applyLoaded(std::optional<Post> post, std::optional<PostLink> previous, std::optional<PostLink> next);

    qint64 m_postId = 0;
    QString m_pageType = QStringLiteral("Post");
    double m_initialScrollPosition = 0;
    QString m_searchQuery;

    bool m_loading = true;
    bool m_notFound = false;
    bool m_saved = false;
    std::optional<Post> m_post;
    // What the pieces were last built from: the same inputs give the same
    // pieces, so typing a word that is not in the text costs no rebuild.
    struct BuiltFrom
    {
        QList<std::pair<int, int>> matches;
        int currentMatch = -1;
        StyleTheme theme;
        friend bool operator==(const BuiltFrom &, const BuiltFrom &) = default;
    };
    std::optional<BuiltFrom> m_builtFrom;
    std::optional<PostLink> m_previous;
    std::optional<PostLink> m_next;
    QList<PostFile> m_attachments;
    ReaderSearch m_search;
    // A post longer than this has its folded words made on a worker.
    static constexpr int kSearchOnWorkerLength = 64 * 1024;
    // The first lines of a longer post are shown while the rest is read.
    static constexpr int kOpeningLength = 32 * 1024;
    QString m_openingTitle;
    bool m_indexPending = false;
    std::optional<QString> m_pendingQuery;
    bool m_showBackToTop = false;
    double m_lastScrollOffset = 0;
    std::optional<StyleTheme> m_theme;
    std::shared_ptr<const PostText> m_text;
    std::shared_ptr<const PostParagraphs> m_paragraphs;
    // The whole body's pieces, made when asked, for the look they show.
    mutable std::shared_ptr<const PostParagraphs> m_wholeFor;
    mutable QList<StyledPiece> m_wholePieces;
    QTimer m_restyleTimer;
};
