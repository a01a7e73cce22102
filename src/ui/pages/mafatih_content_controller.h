#pragma once

#include "mafatih_rows_model.h"
#include "mafatih_selection_rows.h"
#include "models/mafatih_content.h"
#include "models/mafatih_topic.h"
#include "models/mafatih_topic_page.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The state of the prayer-book topic reader: the topic, its rows and its
// readable neighbours in the section, the back-to-top flag and the scroll
// offset recorded in the history on leaving.
class MafatihContentController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs, in the order the openers give them.
    Q_PROPERTY(qint64 topicId MEMBER m_topicId NOTIFY inputsChanged)
    Q_PROPERTY(QString pageType MEMBER m_pageType NOTIFY inputsChanged)
    Q_PROPERTY(double initialScrollPosition MEMBER m_initialScrollPosition NOTIFY inputsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The topic loaded, all its rows (it may have none).
    Q_PROPERTY(bool loaded READ loaded NOTIFY topicChanged)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY topicChanged)
    Q_PROPERTY(QString title READ title NOTIFY topicChanged)
    Q_PROPERTY(MafatihRowsModel *rows READ rows CONSTANT)
    // The lines and translations as one selection sees them.
    Q_PROPERTY(MafatihSelectionRows *selectionRows READ selectionRows CONSTANT)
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
    bool hasRows() const { return m_rows->rowCount() > 0; }
    QString title() const { return m_topic ? m_topic->Text : QString(); }
    MafatihRowsModel *rows() const { return m_rows; }
    MafatihSelectionRows *selectionRows() const { return m_selectionRows; }
    qint64 previousTopicId() const { return m_previous && m_previous->Id ? *m_previous->Id : -1; }
    qint64 nextTopicId() const { return m_next && m_next->Id ? *m_next->Id : -1; }
    bool showBackToTop() const { return m_showBackToTop; }
    double lastScrollOffset() const { return m_lastScrollOffset; }
    bool showTranslations() const { return m_showTranslations; }
    void setShowTranslations(bool show);
    const std::optional<MafatihTopic> &topic() const { return m_topic; }

    Q_INVOKABLE void _loadData();
    Q_INVOKABLE void _saveScrollPosition(double offset);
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
    // After the next frame the view scrolls to the saved position (400 ms).
    void restoreScrollRequested(double position);

private:
    void applyStep(MafatihTopicPage page);
    void fail(const QString &error);

    qint64 m_topicId = 0;
    QString m_pageType = QStringLiteral("Mafatih");
    double m_initialScrollPosition = 0;

    bool m_loading = true;
    bool m_saved = false;
    bool m_complete = false; // every row of the topic is in
    std::optional<MafatihTopic> m_topic;
    std::optional<MafatihTopic> m_next;
    std::optional<MafatihTopic> m_previous;
    MafatihRowsModel *m_rows;
    MafatihSelectionRows *m_selectionRows;
    bool m_showBackToTop = false;
    double m_lastScrollOffset = 0;
    bool m_showTranslations = true;
};
