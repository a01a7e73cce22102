/*
 * Holds one selection as two points, anchor and end, each a row and an offset into that row's
 * text. Points from the view pass through clamp(), and set() is the only place that writes the
 * four fields, raises the revision and emits changed(). The points are stored as they were made,
 * so a selection dragged upwards has its end before its anchor; startIn(), endIn() and
 * selectedText() sort them through ordered() on each call. The model's own signals clear the
 * selection when its rows may have shifted.
 */
#include "text_selection.h"

#include "styled_text_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

void TextSelection::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // The old model may live on, and its resets would otherwise clear a selection made in the new
    // one.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Another text: the old selection means nothing there. A restyle
        // (highlights, theme) keeps the rows and the selection.
        auto drop = [this] { clear(); };
        // Rows added after it (the rest of a long text coming in after its
        // first lines) leave its rows and offsets as they were.
        auto added = [this](const QModelIndex &, int first, int) {
            // With rows 1 to 2 selected, an insert at 3 keeps the selection and one at 2 clears
            // it. With no selection both rows are -1, so nothing happens.
            if (first <= std::max(m_anchorRow, m_endRow))
                clear();
        };
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, drop)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, added)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, drop)
                      << connect(model, &QAbstractItemModel::rowsMoved, this, drop);
    }
    clear();
    emit modelChanged();
}

QString TextSelection::rowText(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    if (auto *styled = qobject_cast<StyledTextModel *>(m_model.data()))
        return styled->rowText(row);
    // key() searches the hash by value; -1 means that the model has no such role, and the row then
    // reads as empty.
    const int role = m_model->roleNames().key("text", -1);
    return role < 0 ? QString() : m_model->index(row, 0).data(role).toString();
}

bool TextSelection::isTextRow(int row) const
{
    if (!m_model)
        return false;
    const int role = m_model->roleNames().key("kind", -1);
    // A model without a "kind" role counts as text throughout.
    return role < 0 || m_model->index(row, 0).data(role).toString() == QLatin1String("text");
}

// Brings a point into the text. In a model of three rows, row 7 becomes the end of row 2 and row
// -4 the start of row 0; an offset of 99 in a row of ten characters becomes 10. An empty model
// gives row -1, which callers test for.
std::pair<int, int> TextSelection::clamp(int row, int offset) const
{
    const int rows = rowCount();
    if (rows == 0)
        return {-1, 0};
    if (row < 0)
        return {0, 0};
    if (row >= rows)
        return {rows - 1, int(rowText(rows - 1).size())};
    return {row, std::clamp(offset, 0, int(rowText(row).size()))};
}

void TextSelection::set(int anchorRow, int anchorOffset, int endRow, int endOffset)
{
    // A drag that stays on the same character stops here, so bindings are not evaluated again for
    // nothing.
    if (anchorRow == m_anchorRow && anchorOffset == m_anchorOffset && endRow == m_endRow
        && endOffset == m_endOffset)
        return;
    m_anchorRow = anchorRow;
    m_anchorOffset = anchorOffset;
    m_endRow = endRow;
    m_endOffset = endOffset;
    ++m_revision;
    emit changed();
}

void TextSelection::start(int row, int offset)
{
    const auto [r, o] = clamp(row, offset);
    set(r, o, r, o);
}

void TextSelection::extend(int row, int offset)
{
    const auto [r, o] = clamp(row, offset);
    if (r < 0)
        return;
    if (m_anchorRow < 0)
        set(0, 0, r, o);
    else
        set(m_anchorRow, m_anchorOffset, r, o);
}

void TextSelection::selectAll()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    set(0, 0, rows - 1, int(rowText(rows - 1).size()));
}

void TextSelection::clear()
{
    set(-1, 0, -1, 0);
}

void TextSelection::selectWord(int row, int offset)
{
    const auto [r, o] = clamp(row, offset);
    if (r < 0)
        return;
    const QString text = rowText(r);
    // Letters, digits and the marks on them (Arabic vowel signs, the
    // zero-width non-joiner inside Persian words).
    auto inWord = [&text](int i) {
        const QChar c = text.at(i);
        return c.isLetterOrNumber() || c.isMark() || c == QChar(0x200C);
    };
    // In "one two", offset 5 widens to 4..7. Offset 3, just behind "one", still takes 0..3,
    // because the character before the point is looked at too.
    int from = o, to = o;
    while (from > 0 && inWord(from - 1))
        --from;
    while (to < text.size() && inWord(to))
        ++to;
    if (to == from)
        start(r, o);
    else
        set(r, from, r, to);
}

std::pair<std::pair<int, int>, std::pair<int, int>> TextSelection::ordered() const
{
    const std::pair a(m_anchorRow, m_anchorOffset), b(m_endRow, m_endOffset);
    // Pairs compare by row first and by offset only within the same row.
    return a <= b ? std::pair(a, b) : std::pair(b, a);
}

int TextSelection::startIn(int row) const
{
    if (!hasSelection())
        return -1;
    const auto [from, to] = ordered();
    if (row < from.first || row > to.first)
        return -1;
    // For a selection from (1, 4) to (3, 2), row 1 starts at 4 while rows 2 and 3 start at 0.
    return row == from.first ? from.second : 0;
}

int TextSelection::endIn(int row) const
{
    if (!hasSelection())
        return -1;
    const auto [from, to] = ordered();
    if (row < from.first || row > to.first)
        return -1;
    return row == to.first ? to.second : int(rowText(row).size());
}

QString TextSelection::selectedText() const
{
    if (!hasSelection())
        return {};
    const auto [from, to] = ordered();
    QStringList lines;
    for (int row = from.first; row <= to.first; ++row) {
        if (!isTextRow(row))
            continue;
        const QString text = rowText(row);
        const int begin = row == from.first ? from.second : 0;
        const int end = row == to.first ? to.second : int(text.size());
        // mid() takes a negative length as "up to the end of the text", hence the floor of 0.
        lines << text.mid(begin, std::max(0, end - begin));
    }
    return lines.join(QLatin1Char('\n'));
}

bool TextSelection::copy() const
{
    const QString text = selectedText();
    // A selection over picture rows alone has no text either, and leaves the clipboard as it was.
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}
