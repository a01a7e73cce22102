/*
 * Serves a topic's rows to a list view and works out where each row stands without asking the
 * view. The tops are a running sum in m_tops, filled from row 0 only as far as someone asks, with
 * heights taken from an off-screen text document. Positions need setLayout() first, as its fonts
 * and width decide the heights; a new layout or new rows start the sum again. A far row is
 * measured in slices on a timer, and after rowsMeasured() the caller can ask again.
 */
#include "mafatih_rows_model.h"

#include "widgets/measuring_document.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

MafatihRowsModel::MafatihRowsModel(QObject *parent) : QAbstractListModel(parent) { }

MafatihRowsModel::~MafatihRowsModel() = default;

int MafatihRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MafatihRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MafatihContent &row = m_rows.at(index.row());
    switch (role) {
    case TextRole:
        return row.Text;
    case TranslateRole:
        return row.Translate.value_or(QString());
    case HasTranslateRole:
        return row.Translate.has_value();
    case HighlightedRole:
        return row.Type == MafatihContent::kHighlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> MafatihRowsModel::roleNames() const
{
    return {{TextRole, "text"}, {TranslateRole, "translate"}, {HasTranslateRole, "hasTranslate"},
        {HighlightedRole, "highlighted"}};
}

void MafatihRowsModel::setRows(QList<MafatihContent> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Row 0 stands at 0 whatever the rows are, so m_tops is never empty and its last() can be
    // read.
    m_tops = {0};
    endResetModel();
}

void MafatihRowsModel::appendRows(QList<MafatihContent> rows)
{
    if (rows.isEmpty())
        return;
    // The rows measured so far keep their places.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}

void MafatihRowsModel::spaceLines(QQuickItem *textEdit, int percent) const
{
    // A null item, or one without a textDocument property, ends with a null document and nothing
    // is changed.
    auto *handle = textEdit ? textEdit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    QTextDocument *doc = handle ? handle->textDocument() : nullptr;
    if (!doc)
        return;
    // Only blocks not spaced yet: a change to the document tells the
    // TextEdit its text changed, which calls this again.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat current = block.blockFormat();
        if (current.lineHeightType() == QTextBlockFormat::ProportionalHeight
            && current.lineHeight() == percent)
            continue;
        // Starts from the block's own format because setBlockFormat() replaces the whole format,
        // not just the line height.
        QTextBlockFormat format = current;
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        QTextCursor(block).setBlockFormat(format);
    }
}

void MafatihRowsModel::setLayout(const QFont &line, const QFont &highlightedLine, const QFont &translation,
    const QFont &highlightedTranslation, qreal width, bool translations, int percent)
{
    if (line == m_line && highlightedLine == m_highlightedLine && translation == m_translation
        && highlightedTranslation == m_highlightedTranslation && width == m_width
        && translations == m_translations && percent == m_percent)
        return;
    m_line = line;
    m_highlightedLine = highlightedLine;
    m_translation = translation;
    m_highlightedTranslation = highlightedTranslation;
    m_width = width;
    m_translations = translations;
    m_percent = percent;
    m_tops = {0};
}

double MafatihRowsModel::textHeight(const QString &text, const QFont &font, int percent) const
{
    // Made on first use and kept for later rows, which is why the member is mutable.
    if (!m_measureDoc)
        m_measureDoc = makeMeasuringDocument();
    QTextDocument &doc = *m_measureDoc;
    if (doc.defaultFont() != font)
        doc.setDefaultFont(font);
    doc.setTextWidth(m_width);
    doc.setPlainText(text);
    if (percent != 100) {
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    return doc.size().height();
}

double MafatihRowsModel::rowHeight(int row) const
{
    const MafatihContent &content = m_rows.at(row);
    const bool highlighted = content.Type == MafatihContent::kHighlighted;
    double height = 32 + textHeight(content.Text, highlighted ? m_highlightedLine : m_line, m_percent);
    if (m_translations && content.Translate)
        height += 8
            + textHeight(*content.Translate, highlighted ? m_highlightedTranslation : m_translation, 100);
    return height;
}

double MafatihRowsModel::rowTop(int row)
{
    // The row count itself is allowed and gives the bottom of the last row, that is, the height of
    // all rows.
    row = std::clamp(row, 0, int(m_rows.size()));
    // m_tops holds one entry more than the rows measured, so its size less one is the next row to
    // measure.
    while (m_tops.size() <= row)
        m_tops.append(m_tops.last() + rowHeight(int(m_tops.size()) - 1));
    return m_tops[row];
}

double MafatihRowsModel::rowTopSoon(int row)
{
    row = std::clamp(row, 0, int(m_rows.size()));
    if (row - (m_tops.size() - 1) <= kMeasureAtOnce)
        return rowTop(row);
    // The farthest row asked for wins, so a nearer request does not cut short one still being
    // measured.
    m_measureTarget = std::max(m_measureTarget, row);
    if (!m_measureTimer) {
        m_measureTimer = new QTimer(this);
        m_measureTimer->setSingleShot(true);
        m_measureTimer->setInterval(0);
        connect(m_measureTimer, &QTimer::timeout, this, &MafatihRowsModel::measureMore);
    }
    m_measureTimer->start();
    return -1;
}

void MafatihRowsModel::measureMore()
{
    // setRows() may have put in fewer rows since the target was set.
    const int target = std::min(m_measureTarget, int(m_rows.size()));
    // With nothing measured and a target of 150, the turns reach rows 60, 120 and 150, and the
    // third one emits rowsMeasured().
    rowTop(std::min(target, int(m_tops.size()) - 1 + kMeasurePerTurn));
    if (m_tops.size() > target) {
        m_measureTarget = -1;
        emit rowsMeasured();
    } else {
        m_measureTimer->start();
    }
}

int MafatihRowsModel::rowAt(double offset)
{
    if (m_rows.isEmpty())
        return -1;
    // Measures one row at a time until a top lies past the offset or the rows run out.
    while (m_tops.size() <= m_rows.size() && m_tops.last() <= offset)
        rowTop(int(m_tops.size()));
    // With tops 0, 100 and 250, an offset of 100 finds 250 as the first top beyond it, so the row
    // is 1: a row owns its top edge. The clamp turns a negative offset into row 0 and one past the
    // end into the last row.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), offset);
    return std::clamp(int(after - m_tops.cbegin()) - 1, 0, int(m_rows.size()) - 1);
}
