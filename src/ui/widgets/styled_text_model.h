#pragma once

#include "helper/styled_text_builder.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QTextCharFormat>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QTextDocument;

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
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "text", "image" or "chip"
        UrlRole,                     // image and chip: the address ("" when absent)
        HasUrlRole,
        RightToLeftRole,  // image and chip: the direction of the text around them
        BlockHeightRole,  // image and chip: their height
        VersionRole,      // grows when the row's runs change
    };
    static constexpr double kImageBlockHeight = 150 + 2 * 8; // picture and its margins
    static constexpr double kChipBlockHeight = 48;            // chip, padding and margins

    explicit StyledTextModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant pieces() const { return QVariant::fromValue(m_pieces); }
    void setPieces(const QVariant &pieces);
    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    void render(const QList<StyledPiece> &pieces);

    // Fills the document of a QML TextEdit with the runs of a text row.
    Q_INVOKABLE void write(int row, QQuickItem *textEdit) const;
    void writeDocument(int row, QTextDocument *doc) const;
    // The row of an anchor's key and its position inside that row's text;
    // -1 when the key was not placed.
    Q_INVOKABLE int anchorRow(const QString &key) const { return m_anchors.value(key, {-1, -1}).first; }
    Q_INVOKABLE int anchorOffset(const QString &key) const { return m_anchors.value(key, {-1, -1}).second; }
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

signals:
    void piecesChanged();
    void sourceChanged();
    void feedRequested(const QString &url);
    void footnoteTapped(qint64 number, const QString &text);

private:
    struct Run
    {
        int from;   // inside the row's text
        int length;
        int format; // index into m_formats
        int tap;    // index into the row's taps, -1 for none
        friend bool operator==(const Run &, const Run &) = default;
    };
    enum Kind { Text, Image, Chip };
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
    Plan plan(const QList<StyledPiece> &pieces, const QList<Block> *existing = nullptr);
    int formatFor(const TextStyle &style);

    Q_INVOKABLE void readSource();

    QPointer<QObject> m_source;
    QMetaObject::Connection m_sourceConnection;
    QList<StyledPiece> m_pieces;
    QList<Block> m_blocks;
    QHash<QString, QPair<int, int>> m_anchors;
    // One format per distinct style, kept across renders so that equal
    // styles compare equal by index.
    static constexpr int kMaxStyles = 64;
    QList<TextStyle> m_styles;
    QList<QTextCharFormat> m_formats; // one per style
    int m_lastStyle = -1;
    bool m_lastRestyle = false;
    int m_lastChangedRows = 0;
};
