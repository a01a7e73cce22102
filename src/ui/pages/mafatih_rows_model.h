#pragma once

#include "models/mafatih_content.h"

#include <QAbstractListModel>
#include <QFont>
#include <QQuickItem>
#include <memory>

class QTextDocument;
class QTimer;
#include <QtQml/qqmlregistration.h>

// The content rows of a prayer-book topic, one list row each, for a list
// view that lays out only the rows on screen.
class MafatihRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MafatihContentController")
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        TranslateRole, // "" when absent
        HasTranslateRole, // a translation, possibly empty, is present
        HighlightedRole, // Type 2
    };

    explicit MafatihRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<MafatihContent> rows);
    // More rows after the last (a long topic read in steps).
    void appendRows(QList<MafatihContent> rows);

    ~MafatihRowsModel() override;

    // Sets the line height of a TextEdit's text to `percent` of its font's
    // own, so that the vowel marks of adjacent lines stay apart.
    Q_INVOKABLE void spaceLines(QQuickItem *textEdit, int percent) const;
    const QList<MafatihContent> &rows() const { return m_rows; }

    // Where rows stand, measured as the delegates lay them out: 16 px
    // above and below, the line (`percent` line height), and when shown
    // the translation 8 px below it. The view's own positions for rows it
    // has not laid out are guesses; these are not, so a scroll offset
    // taken from them finds the same place again.
    Q_INVOKABLE void setLayout(const QFont &line, const QFont &highlightedLine, const QFont &translation,
        const QFont &highlightedTranslation, qreal width, bool translations, int percent);
    // The top of a row (measuring the rows above it first).
    Q_INVOKABLE double rowTop(int row);
    // The same when at most a few rows need measuring; otherwise -1, and
    // they are measured a slice at a time while the program goes on
    // (then rowsMeasured()).
    Q_INVOKABLE double rowTopSoon(int row);
    // The row that holds an offset (the last one past the end).
    Q_INVOKABLE int rowAt(double offset);

signals:
    void rowsMeasured();

private:
    double rowHeight(int row) const;
    double textHeight(const QString &text, const QFont &font, int percent) const;
    void measureMore();

    QList<MafatihContent> m_rows;
    QFont m_line, m_highlightedLine, m_translation, m_highlightedTranslation;
    qreal m_width = 0;
    bool m_translations = true;
    int m_percent = 100;
    QList<double> m_tops{0}; // m_tops[i]: top of row i, measured so far
    int m_measureTarget = -1;
    QTimer *m_measureTimer = nullptr;
    mutable std::unique_ptr<QTextDocument> m_measureDoc;
    static constexpr int kMeasureAtOnce = 60;
    static constexpr int kMeasurePerTurn = 60;
};
