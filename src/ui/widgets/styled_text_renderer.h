#pragma once

#include "helper/styled_text_builder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

Q_DECLARE_METATYPE(QList<StyledPiece>)

// Writes styled pieces into the document of a QML TextEdit: runs as
// formatted text (tap targets as anchors), line breaks as new paragraphs,
// anchors as remembered positions, and each embedded block as a paragraph
// of its own height that the view covers with the block's item.
//
// When only styles change over the same text (search highlights moving),
// the document is not rebuilt: only the ranges whose format changed are
// formatted anew, which keeps typing in the search box fast on long posts.
class StyledTextRenderer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *textEdit READ textEdit WRITE setTextEdit NOTIFY textEditChanged)
    // A QList<StyledPiece> in a QVariant, as the controllers hand it over.
    Q_PROPERTY(QVariant pieces READ pieces WRITE setPieces NOTIFY piecesChanged)
    // Image blocks and link chips: {kind: "image"|"chip", url, hasUrl, position,
    // height, rightToLeft (the direction of the text around it)}.
    Q_PROPERTY(QVariantList embeds READ embeds NOTIFY embedsChanged)
    // Grows on every change of the document; bindings on positions read it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    static constexpr double kImageBlockHeight = 150 + 2 * 8; // picture and its margins
    static constexpr double kChipBlockHeight = 48;            // chip, padding and margins
    // Characters written before the first frame, then per turn of the loop.
    static constexpr int kFirstChunk = 6000;
    static constexpr int kLaterChunk = 40000;

    explicit StyledTextRenderer(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *textEdit() const { return m_textEdit; }
    void setTextEdit(QQuickItem *item);
    QVariant pieces() const { return QVariant::fromValue(m_pieces); }
    void setPieces(const QVariant &pieces);
    void render(const QList<StyledPiece> &pieces);
    QVariantList embeds() const { return m_embeds; }
    int revision() const { return m_revision; }

    // The document position of an anchor's key; -1 when it was not placed.
    Q_INVOKABLE int anchorPosition(const QString &key) const { return m_anchors.value(key, -1); }
    // Called with the TextEdit's activated link: runs the piece's tap.
    Q_INVOKABLE void activate(const QString &link);
    // What a link chip or image shows on tap; the same rules as a run.
    Q_INVOKABLE void openUrl(const QString &url);

    // For tests and benchmarks: the document the pieces went into.
    QTextDocument *document() const;
    // How the last render went: true when it only changed formats.
    bool lastRenderWasRestyle() const { return m_lastRestyle; }
    // Whether the whole text is in the document yet.
    bool isComplete() const { return m_pending.next < 0; }
    // Writes what is still missing at once.
    void finishWriting();

signals:
    void textEditChanged();
    void piecesChanged();
    void embedsChanged();
    void revisionChanged();
    void feedRequested(const QString &url);
    void footnoteTapped(qint64 number, const QString &text);

private:
    struct Segment
    {
        int start;
        int end;
        int format; // index into m_formats
    };
    enum OpKind { OpText, OpBlock, OpEmbed };
    struct Op
    {
        OpKind kind;
        int piece;  // index of the piece, -1 for a block the layout adds
        int format; // OpText
        double height = 0; // OpEmbed
    };
    struct Layout; // where each piece lands in the document
    Layout plan(const QList<StyledPiece> &pieces);
    void rebuild(const Layout &layout, const QList<StyledPiece> &pieces);
    void restyle(const Layout &layout);
    void writeChunk(int budget);
    void writeMore();

    struct Pending
    {
        QList<Op> ops;
        QList<QTextCharFormat> formats;
        QTextCursor cursor;
        int next = -1; // the next op to write; -1 when all are written
    };

    QPointer<QQuickItem> m_textEdit;
    Pending m_pending;
    QList<StyledPiece> m_pieces;
    QList<QTextCharFormat> m_formats;
    QList<TapTarget> m_taps;
    QList<Segment> m_segments;
    QString m_skeleton;
    QHash<QString, int> m_anchors;
    QVariantList m_embeds;
    int m_revision = 0;
    bool m_lastRestyle = false;
};
