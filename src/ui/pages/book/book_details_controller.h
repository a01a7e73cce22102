#pragma once

#include "book_paragraphs.h"
#include "footnote_list_model.h"
#include "footnote_pieces_model.h"
#include "helper/styled_text_builder.h"
#include "reader/reader_search.h"
#include "models/book_details.h"

#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// The state of the book reader: the book with its text, subjects,
// footnotes and files, the in-book search with the current match, the
// pieces of the text and the scroll offset recorded on leaving.
class BookDetailsController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs, in the order the openers give them.
    Q_PROPERTY(qint64 bookId MEMBER m_bookId NOTIFY inputsChanged)
    Q_PROPERTY(QString pageType MEMBER m_pageType NOTIFY inputsChanged)
    Q_PROPERTY(double initialScrollPosition MEMBER m_initialScrollPosition NOTIFY inputsChanged)
    Q_PROPERTY(QString searchQuery MEMBER m_searchQuery NOTIFY inputsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool notFound READ notFound NOTIFY loadingChanged)
    Q_PROPERTY(QString title READ title NOTIFY bookChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY bookChanged)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY bookChanged)
    Q_PROPERTY(QVariantList files READ files NOTIFY bookChanged)
    // The files as attachment records, for the file manager.
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY bookChanged)
    Q_PROPERTY(QStringList subjects READ subjects NOTIFY bookChanged)
    // The footnotes for the all-footnotes sheet (their first parts), and the
    // one footnote of the single-footnote sheet in pieces.
    Q_PROPERTY(FootnoteListModel *footnoteList READ footnoteList CONSTANT)
    Q_PROPERTY(FootnotePiecesModel *footnotePieces READ footnotePieces CONSTANT)
    Q_PROPERTY(int footnoteCount READ footnoteCount NOTIFY bookChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY searchChanged)
    // Counted from 1; 0 when there is none.
    Q_PROPERTY(int currentMatch READ currentMatch NOTIFY searchChanged)
    // The text for the paragraph view, a paragraph at a time (StyledParagraphs);
    // `pieces` stays empty.
    Q_PROPERTY(QVariant pieces READ pieces NOTIFY piecesChanged)
    Q_PROPERTY(QVariant paragraphs READ paragraphs NOTIFY piecesChanged)
    Q_PROPERTY(double lastScrollOffset READ lastScrollOffset NOTIFY scrollChanged)
    // The page as the bookmark toggle stores it: the place on screen now, as
    // the history records it on leaving (a bookmark returns where it was made).
    Q_PROPERTY(QVariantMap pageState READ pageState NOTIFY pageStateChanged)
public:
    static constexpr int kMinQueryLength = 3;
    // Texts longer than this are shown before their subject and footnote
    // markers are found (on a worker); shorter ones with them at once.
    static constexpr int kFirstPartLength = 20000;
    // A longer text shows its first lines (this many UTF-16 units at most)
    // while the whole of it is read.
    static constexpr int kOpeningLength = 32768;

    explicit BookDetailsController(QObject *parent = nullptr);
    ~BookDetailsController() override;

    bool loading() const { return m_loading; }
    bool notFound() const { return m_notFound; }
    QString title() const { return m_details ? m_details->book.Name : QString(); }
    bool hasContent() const { return m_details && m_details->content.has_value(); }
    bool hasFiles() const { return m_details && !m_details->files.isEmpty(); }
    QVariantList files() const;
    QVariantList attachments() const;
    QStringList subjects() const;
    FootnoteListModel *footnoteList() { return &m_footnoteList; }
    FootnotePiecesModel *footnotePieces() { return &m_footnotePieces; }
    int footnoteCount() const;
    QString query() const { return m_search.query(); }
    int matchCount() const { return m_search.count(); }
    // Counted from 1 (0 without matches), as the counter shows it.
    int currentMatch() const { return m_search.current() + 1; }
    QVariant pieces() const { return QVariant::fromValue(QList<StyledPiece>()); }
    QVariant paragraphs() const { return QVariant::fromValue(StyledParagraphsPtr(m_paragraphs)); }
    StyledParagraphsPtr paragraphList() const { return m_paragraphs; }
    // The whole text's pieces in the look shown, made at once (for tests:
    // what the paragraphs must add up to).
    QList<StyledPiece> pieceList() const;
    double lastScrollOffset() const { return m_lastScrollOffset; }
    QVariantMap pageState() const;
    const std::optional<BookDetails> &details() const { return m_details; }
    QList<std::pair<int, int>> matches() const { return m_search.ranges(); }
    // False while the markers of a long text are still being found.
    bool wholeTextShown() const { return m_wholeText; }
    // Whether a query is searched as soon as it is typed: not while a long
    // text's markers or folded words are still being made on the workers
    // (a query typed meanwhile is searched when they are in).
    bool searchReady() const;

    // The theme the text is styled with; the theme in force unless set.
    void setStyleTheme(const StyleTheme &theme);

    // The Material icon of a file type, compared in lower case.
    Q_INVOKABLE static QString _getFileIcon(const QString &type);
    // The scroll keys of matches, subjects and footnotes ("" when none).
    Q_INVOKABLE QString highlightKey(int index) const;
    Q_INVOKABLE QString subjectKey(const QString &subject) const { return m_subjectKeys.value(subject); }
    Q_INVOKABLE QString footnoteKey(qint64 number) const { return m_footnoteKeys.value(number); }
    // The first footnote with a number, or one with that number and no text.
    Q_INVOKABLE QVariantMap footnote(qint64 number) const;
    // The footnote for the single-footnote sheet: a marker's, or the one at
    // an index of the list.
    Q_INVOKABLE void showFootnote(qint64 number, const QString &text);
    Q_INVOKABLE void showFootnoteAt(int index);

    Q_INVOKABLE void _loadData();
    Q_INVOKABLE void _performSearch(const QString &query);
    // -1 or +1; no wrap-around.
    Q_INVOKABLE void _navigateToMatch(int step);
    Q_INVOKABLE void _saveScrollPosition(double offset);
    // Opens the file at `index` of the file list when it is a web or mail
    // address; otherwise gives the message to show ("" when it opened, or
    // when the file has no address).
    Q_INVOKABLE QString _openFile(int index);
    // Records the book in the history once; nothing when it never loaded.
    Q_INVOKABLE void _savePageState();

    void classBegin() override { }
    void componentComplete() override { _loadData(); }

signals:
    void inputsChanged();
    void loadingChanged();
    void bookChanged();
    void searchChanged();
    void piecesChanged();
    void scrollChanged();
    void pageStateChanged();
    // After the next frame the view scrolls the match's anchor to 30 %.
    void scrollToMatchRequested(int index);
    // After the next frame the view scrolls to the saved position (400 ms).
    void restoreScrollRequested(double position);

private:
    void applyLoaded(BookDetails details);
    void showOpening(const BookOpening &opening);
    void showWholeText(QList<TextEntity> markers);
    void indexArrived();
    // Once the markers and the folded words of a long text are in.
    void textPrepared();
    StyleTheme styleTheme() const;
    void _buildHighlightedText();
    QString pageTitle() const;

    qint64 m_bookId = 0;
    QString m_pageType = QStringLiteral("Book");
    double m_initialScrollPosition = 0;
    QString m_searchQuery;

    bool m_loading = true;
    bool m_notFound = false;
    bool m_saved = false;
    std::optional<BookDetails> m_details;
    ReaderSearch m_search;
    QHash<qint64, QString> m_footnoteKeys;
    QHash<QString, QString> m_subjectKeys;
    double m_lastScrollOffset = 0;
    std::optional<StyleTheme> m_theme;
    // The text with its lines and markers (found once), and its look now.
    std::shared_ptr<const BookText> m_book;
    std::shared_ptr<const BookParagraphs> m_paragraphs;
    bool m_wholeText = false;
    bool m_indexPending = false;
    // The last query typed while the text could not be searched yet.
    std::optional<QString> m_pendingQuery;
    QTimer m_restyleTimer;
    FootnoteListModel m_footnoteList;
    FootnotePiecesModel m_footnotePieces;
};
