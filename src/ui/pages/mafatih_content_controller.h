#pragma once

#include "mafatih_paragraphs.h"
#include "models/mafatih_content.h"
#include "reader/reader_search.h"
#include "models/mafatih_topic.h"
#include "models/mafatih_topic_page.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The state of the prayer-book topic reader: the topic, its rows and its
// readable neighbours in the section, the search in its text with the
// current match, the rows as the reader's paragraphs in their current look,
// the back-to-top flag and the scroll offset recorded in the history on
// leaving.
class MafatihContentController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs, in the order the openers give them.
    Q_PROPERTY(qint64 topicId MEMBER m_topicId NOTIFY inputsChanged)
    Q_PROPERTY(QString pageType MEMBER m_pageType NOTIFY inputsChanged)
    Q_PROPERTY(double initialScrollPosition MEMBER m_initialScrollPosition NOTIFY inputsChanged)
    // A query typed in the prayer-book search, searched in the topic once
    // it is in.
    Q_PROPERTY(QString searchQuery MEMBER m_searchQuery NOTIFY inputsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The topic loaded, all its rows (it may have none).
    Q_PROPERTY(bool loaded READ loaded NOTIFY topicChanged)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY topicChanged)
    Q_PROPERTY(QString title READ title NOTIFY topicChanged)
    // The lines and their shown translations, a paragraph each.
    Q_PROPERTY(QVariant paragraphs READ paragraphs NOTIFY piecesChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY searchChanged)
    Q_PROPERTY(int currentMatch READ currentMatch NOTIFY searchChanged)
    Q_PROPERTY(int highlightKeyCount READ matchCount NOTIFY searchChanged)
    Q_PROPERTY(qint64 previousTopicId READ previousTopicId NOTIFY topicChanged) // -1: none
    Q_PROPERTY(qint64 nextTopicId READ nextTopicId NOTIFY topicChanged) // -1: none
    Q_PROPERTY(bool showBackToTop READ showBackToTop NOTIFY scrollChanged)
    Q_PROPERTY(double lastScrollOffset READ lastScrollOffset NOTIFY scrollChanged)
    // Whether the translation lines are shown; kept in the preferences.
    Q_PROPERTY(
        bool showTranslations READ showTranslations WRITE setShowTranslations NOTIFY showTranslationsChanged)
public:
    static constexpr double kBackToTopThreshold = 300;
    // A long topic is shown from its first rows (more than a tall window
    // holds) while the rest is read.
    static constexpr int kFirstRows = 60;
    static inline const QString kShowTranslationsKey = QStringLiteral("mafatih_show_translation");

    explicit MafatihContentController(QObject *parent = nullptr);
    ~MafatihContentController() override;

    bool loading() const { return m_loading; }
    bool loaded() const { return m_topic.has_value() && m_complete; }
    bool hasRows() const { return !m_rows.isEmpty(); }
    QString title() const { return m_topic ? m_topic->Text : QString(); }
    const QList<MafatihContent> &rows() const { return m_rows; }
    QVariant paragraphs() const { return QVariant::fromValue(StyledParagraphsPtr(m_paragraphs)); }
    std::shared_ptr<const MafatihParagraphs> topicParagraphs() const { return m_paragraphs; }
    QString query() const { return m_search.query(); }
    int matchCount() const { return m_search.count(); }
    int currentMatch() const { return m_search.current(); }
    QList<std::pair<int, int>> matches() const { return m_search.ranges(); }
    Q_INVOKABLE QString highlightKey(int index) const { return m_search.key(index); }
    qint64 previousTopicId() const { return m_previous && m_previous->Id ? *m_previous->Id : -1; }
    qint64 nextTopicId() const { return m_next && m_next->Id ? *m_next->Id : -1; }
    bool showBackToTop() const { return m_showBackToTop; }
    double lastScrollOffset() const { return m_lastScrollOffset; }
    bool showTranslations() const { return m_showTranslations; }
    void setShowTranslations(bool show);
    const std::optional<MafatihTopic> &topic() const { return m_topic; }

    Q_INVOKABLE void _loadData();
    Q_INVOKABLE void _saveScrollPosition(double offset);
    // The search in the topic's lines and shown translations; the current
    // match steps round at either end.
    Q_INVOKABLE void _searchInText(const QString &query);
    Q_INVOKABLE void _navigateToNextSearchResult();
    Q_INVOKABLE void _navigateToPreviousSearchResult();
    // The theme the text is styled with; the theme in force unless set.
    void setStyleTheme(const StyleTheme &theme);
    // The title, a blank line, then every row's text and its non-empty
    // translation, each row followed by a blank line.
    Q_INVOKABLE QString _generateFullText() const;
    // Puts the full text on the clipboard and returns it.
    Q_INVOKABLE QString _copyAllTextToClipboard();
    // Records the topic in the history once per page; nothing when it never
    // loaded. Runs on leaving, and before moving to a neighbour.
    Q_INVOKABLE void _savePageState();

    static QString fullText(const MafatihTopic &topic, const QList<MafatihContent> &rows);

    void classBegin() override { }
    void componentComplete() override { _loadData(); }

signals:
    void inputsChanged();
    void loadingChanged();
    void topicChanged();
    void scrollChanged();
    void showTranslationsChanged();
    void searchChanged();
    void piecesChanged();
    // After the next frame the view scrolls the match's anchor into place.
    void scrollToMatchRequested(int index);
    // After the next frame the view scrolls to the saved position (400 ms).
    void restoreScrollRequested(double position);

private:
    void applyStep(MafatihTopicPage page);
    void fail(const QString &error);
    // The rows as paragraphs again (rows or translations changed): the
    // search runs over the new text.
    void rebuildText();
    void setText(std::shared_ptr<const MafatihText> text);
    void textComplete();
    void restyle();
    void searchFor(const QString &query, bool showFirst);

    qint64 m_topicId = 0;
    QString m_pageType = QStringLiteral("Mafatih");
    double m_initialScrollPosition = 0;
    QString m_searchQuery;

    bool m_loading = true;
    bool m_saved = false;
    bool m_complete = false; // every row of the topic is in its text
    bool m_rowsRead = false; // every row of the topic is read (its text may still be in the making)
    // Grows with every text made, so that a text made on a worker for rows
    // that changed meanwhile is dropped.
    quint64 m_textGeneration = 0;
    std::optional<MafatihTopic> m_topic;
    std::optional<MafatihTopic> m_next;
    std::optional<MafatihTopic> m_previous;
    QList<MafatihContent> m_rows;
    std::shared_ptr<const MafatihText> m_text;
    std::shared_ptr<const MafatihParagraphs> m_paragraphs;
    ReaderSearch m_search;
    std::optional<StyleTheme> m_theme;
    QTimer m_restyleTimer;
    bool m_showBackToTop = false;
    double m_lastScrollOffset = 0;
    bool m_showTranslations = true;
};
