#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One selection over a list of paragraphs (the rows of a model), so that a
// reader can select from the first paragraph into the fifth although each
// paragraph is an item of its own, laid out only while on screen.
//
// The anchor (where the selection began) and the end (where it is now) are
// each a paragraph and a position inside its text (UTF-16 units). Each
// paragraph's item asks for its share (`startIn`/`endIn`) and draws it;
// `revision` grows at every change so that bindings follow. The text is
// read from the model: StyledTextModel's rows, or any model with a "text"
// role; rows whose "kind" role is not "text" (pictures, link chips) hold no
// text and add no line to the copied text.
class TextSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(int anchorRow READ anchorRow NOTIFY changed)
    Q_PROPERTY(int anchorOffset READ anchorOffset NOTIFY changed)
    Q_PROPERTY(int endRow READ endRow NOTIFY changed)
    Q_PROPERTY(int endOffset READ endOffset NOTIFY changed)
public:
    explicit TextSelection(QObject *parent = nullptr) : QObject(parent) { }

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);

    // Something is selected: anchor and end differ.
    bool hasSelection() const
    {
        return m_anchorRow >= 0 && (m_anchorRow != m_endRow || m_anchorOffset != m_endOffset);
    }
    int revision() const { return m_revision; }
    int anchorRow() const { return m_anchorRow; }
    int anchorOffset() const { return m_anchorOffset; }
    int endRow() const { return m_endRow; }
    int endOffset() const { return m_endOffset; }

    // A press: anchor and end at the point, nothing selected yet.
    Q_INVOKABLE void start(int row, int offset);
    // A drag or a Shift+click: the end moves, the anchor stays (without an
    // anchor, the selection runs from the start of the text).
    Q_INVOKABLE void extend(int row, int offset);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clear();
    // The word around a point (a double click); nothing on a blank.
    Q_INVOKABLE void selectWord(int row, int offset);

    // The selected part of a row: [startIn, endIn); -1 for both when the
    // row has none.
    Q_INVOKABLE int startIn(int row) const;
    Q_INVOKABLE int endIn(int row) const;

    // The length of a row's text (0 for pictures and chips).
    Q_INVOKABLE int rowLength(int row) const { return int(rowText(row).size()); }

    // The selected text, paragraphs joined by line breaks.
    Q_INVOKABLE QString selectedText() const;
    // Puts the selected text on the clipboard; false (and the clipboard
    // untouched) when nothing is selected.
    Q_INVOKABLE bool copy() const;

signals:
    void modelChanged();
    void changed();

private:
    QString rowText(int row) const;
    bool isTextRow(int row) const;
    int rowCount() const { return m_model ? m_model->rowCount() : 0; }
    std::pair<int, int> clamp(int row, int offset) const;
    // The selection in reading order: (row, offset) of its start and end.
    std::pair<std::pair<int, int>, std::pair<int, int>> ordered() const;
    void set(int anchorRow, int anchorOffset, int endRow, int endOffset);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    int m_anchorRow = -1;
    int m_anchorOffset = 0;
    int m_endRow = -1;
    int m_endOffset = 0;
    int m_revision = 0;
};
