#pragma once

#include "helper/styled_text_builder.h"
#include "styled_paragraphs.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickItem;

Q_DECLARE_METATYPE(QList<StyledPiece>)

// Styled pieces as a list of paragraphs, one row each, for a ListView that
// creates only the paragraphs on screen. A text row is written into the
// document of its delegate's TextEdit (runs as formatted text, tap targets
// as anchors); image blocks and link chips are rows of their own height.
//
// When only styles change over the same text (search highlights moving, a
// theme switch), the rows keep their place and only the paragraphs whose
// runs changed are reported changed, so a keystroke in the search box of a
// long text rewrites a handful of small documents, never the whole text.
//
// A text of megabytes is better handed over as StyledParagraphs (a source's
// `paragraphs` property): the rows are its lines, and a row's runs are made
// only when a view lays it out or it is measured, and kept for a while.
class StyledTextModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // A QList<StyledPiece> in a QVariant, as the controllers hand it over.
    Q_PROPERTY(QVariant pieces READ pieces WRITE setPieces NOTIFY piecesChanged)
    // Or an object with such a `pieces` property (a screen's controller):
    // the model follows it from C++. Long texts are better handed over this
    // way: a list passed through a QML binding stays alive in the script
    // engine until its next garbage collection, so every keystroke would
    // take fresh memory.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    // The width and font the text rows are laid out at (their TextEdits'),
    // for measuring rows that have no delegate.
    Q_PROPERTY(qreal layoutWidth READ layoutWidth WRITE setLayoutWidth NOTIFY layoutChanged)
    Q_PROPERTY(QFont layoutFont READ layoutFont WRITE setLayoutFont NOTIFY layoutChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "text", "image" or "chip"
        UrlRole, // image and chip: the address ("" when absent)
        HasUrlRole,
        RightToLeftRole, // image and chip: the direction of the text around them
        BlockHeightRole, // image and chip: their height
        VersionRole, // grows when the row's runs change
        SpaceAboveRole, // text: room above and below it, inside its row
        SpaceBelowRole,
    };
    static constexpr double kImageBlockHeight = 150 + 2 * 8; // picture and its margins
    static constexpr double kChipBlockHeight = 48; // chip, padding and margins

    explicit StyledTextModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant pieces() const { return QVariant::fromValue(m_pieces); }
    void setPieces(const QVariant &pieces);
    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    void render(const QList<StyledPiece> &pieces);
    // The paragraph mode (see StyledParagraphs). The same text in another
    // look keeps the rows and their measured heights (but those of
    // `metricsChangedFrom`), and only the rows a view shows are written again.
    void showParagraphs(StyledParagraphsPtr paragraphs);
    bool paragraphMode() const { return bool(m_paragraphs); }

    qreal layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(qreal width);
    QFont layoutFont() const { return m_layoutFont; }
    void setLayoutFont(const QFont &font);

    // Where rows stand, measured the way their delegates lay them out, so
    // that a scroll offset means the same place whichever rows a list view
    // has created (it only guesses the height of the others). Rows are
    // measured once, as far as asked, and again when they change.
    // The distance from the top of the first row to the top of `row`.
    Q_INVOKABLE double rowTop(int row);
    // The same when no more than a few dozen rows above it are still to be
    // measured; otherwise -1, and the rest is measured a part at
    // a time while the program goes on (then `rowsMeasured`).
    Q_INVOKABLE double rowTopSoon(int row);
    // The row at a distance from the top of the first row (the last row
    // beyond the end, -1 without rows).
    Q_INVOKABLE int rowAt(double offset);
    double rowHeight(int row) const;

    // Fills the document of a QML TextEdit with the runs of a text row.
    Q_INVOKABLE void write(int row, QQuickItem *textEdit) const;
    void writeDocument(int row, QTextDocument *doc) const;
    // The row of an anchor's key and its position inside that row's text;
    // -1 when the key was not placed.
    Q_INVOKABLE int anchorRow(const QString &key) const { return anchor(key).first; }
    Q_INVOKABLE int anchorOffset(const QString &key) const { return anchor(key).second; }
    // Called with a TextEdit's activated link: runs the piece's tap.
    Q_INVOKABLE void activate(const QString &link);
    // What a link chip or image shows on tap; the same rules as a run.
    Q_INVOKABLE void openUrl(const QString &url);

    // For tests and benchmarks.
    QString rowText(int row) const;
    // How the last render went: true when it kept the rows and only
    // reported the changed ones.
    bool lastRenderWasRestyle() const { return m_lastRestyle; }
    int lastChangedRows() const { return m_lastChangedRows; }
    // Paragraph mode: how many rows' runs are made and kept now.
    int styledRowsKept() const { return int(m_styledRows.size()); }

signals:
    void piecesChanged();
    void sourceChanged();
    void layoutChanged();
    void rowsMeasured();
    void feedRequested(const QString &url);
    void footnoteTapped(qint64 number, const QString &text);

private:
    struct Run
    {
        int from; // inside the row's text
        int length;
        int format; // index into m_formats
        int tap; // index into the row's taps, -1 for none
        friend bool operator==(const Run &, const Run &) = default;
    };
    enum Kind { Text, Image, Chip };
    // A row's kind, its name for the delegates, and the height of a block
    // that is no text (0 for text).
    Kind kindOf(int row) const;
    static Kind kindOf(StyledPiece::Kind embedded);
    static QString kindName(Kind kind);
    static double blockHeight(Kind kind);
    struct Block
    {
        Kind kind = Text;
        QString text;
        int length = 0; // of the text, also when a comparing plan leaves it out
        QList<Run> runs;
        QList<TapTarget> taps;
        QString url;
        bool hasUrl = false;
        bool rightToLeft = false;
        StyledParagraphs::Spacing spacing;
        int version = 0;

        bool sameRuns(const Block &o) const { return runs == o.runs && taps == o.taps; }
    };
    struct Plan
    {
        QList<Block> blocks;
        QHash<QString, QPair<int, int>> anchors;
        bool sameText = true; // a comparing plan: every paragraph as in `existing`
    };
    // With `existing`, the plan compares the text with those paragraphs
    // instead of copying it (a restyle allocates no text), and stops at the
    // first difference.
    Plan plan(const QList<StyledPiece> &pieces, const QList<Block> *existing = nullptr) const;
    int formatFor(const TextStyle &style) const;
    int rows() const { return m_paragraphs ? m_paragraphs->count() : int(m_blocks.size()); }
    // A row's paragraph: from the list, or made from the paragraphs and kept.
    const Block &block(int row) const;
    Block makeBlock(int row) const;
    void writeBlock(const Block &b, int row, QTextDocument *doc) const;
    QPair<int, int> anchor(const QString &key) const;

    Q_INVOKABLE void readSource();

    QPointer<QObject> m_source;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_paragraphsConnection;
    QList<StyledPiece> m_pieces;
    QList<Block> m_blocks;
    QHash<QString, QPair<int, int>> m_anchors;
    // One format per distinct style, kept across renders so that equal
    // styles compare equal by index.
    static constexpr int kMaxStyles = 64;
    mutable QList<TextStyle> m_styles;
    mutable QList<QTextCharFormat> m_formats; // one per style
    mutable int m_lastStyle = -1;
    // Paragraph mode: the source, the rows made from it (a few screens'
    // worth; forgotten all at once beyond that) and the look's revision.
    static constexpr int kStyledRowsKept = 2048;
    static constexpr int kChangedRunsReported = 256;
    StyledParagraphsPtr m_paragraphs;
    mutable QHash<int, Block> m_styledRows;
    int m_revision = 0;
    qreal m_layoutWidth = 0;
    QFont m_layoutFont;
    // Measuring a paragraph of Persian or Arabic text takes up to half a
    // millisecond: a few dozen at once, then a score per turn of the loop.
    static constexpr int kMeasureAtOnce = 50;
    static constexpr int kMeasurePerTurn = 20;
    QList<double> m_heights; // per row, -1 until measured
    int m_measureTarget = -1;
    QTimer *m_measureTimer = nullptr;
    void measureMore();
    mutable std::unique_ptr<QTextDocument> m_measureDoc; // reused: one per row is slower
    QList<double> m_tops{0}; // tops of the first rows, from the heights
    double measuredHeight(int row);
    void measureNextRow(); // the top of the row after the last measured one
    void forgetHeight(int row);
    void forgetHeights();
    // Whether two rows' runs lay out alike (same fonts over the same ranges;
    // colours and backgrounds do not move lines).
    bool sameMetrics(const QList<Run> &a, const QList<Run> &b) const;
    // Whether a view has asked for the rows since they were last replaced
    // (it has made delegates for some).
    mutable bool m_rowsAskedFor = false;
    bool m_lastRestyle = false;
    int m_lastChangedRows = 0;
};
