/*
 * Serves a text to a list view as rows and writes each row's styled content into a text edit's
 * document. The text comes either as a flat list of pieces, cut into blocks up front, or as a
 * StyledParagraphs object, whose rows are styled when asked for; at most one of m_blocks and
 * m_paragraphs is filled. A new look for the same text keeps the rows and reports the changed
 * ones, while another text resets the model. Row heights are measured lazily in a spare document
 * and summed into tops, which answer where a row begins and which row lies at an offset.
 */
#include "styled_text_model.h"

#include "helper/app_utils.h"
#include "measuring_document.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

namespace {

// The direction of a text as a text edit finds it: that of its first letter
// with one, else the keyboard's.
Qt::LayoutDirection contentDirection(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    // Reached when no character has a direction, as in an empty text or one of digits and spaces.
    return QGuiApplication::inputMethod()->inputDirection();
}

// Justified, except right-to-left paragraphs: Qt justifies Arabic script
// by spreading the letters of words apart, which breaks their joined forms,
// so those start at the line's start (the right) instead.
QTextBlockFormat paragraphFormat(const QString &text, const StyledParagraphs::Spacing &spacing)
{
    QTextBlockFormat f;
    f.setAlignment(text.isRightToLeft() ? Qt::AlignLeading : Qt::AlignJustify);
    // The room above and below is the delegate's padding (a document
    // leaves out the margins of its first and last blocks).
    f.setLineHeight(spacing.lineHeight, QTextBlockFormat::ProportionalHeight);
    return f;
}

QTextCharFormat charFormat(const TextStyle &s)
{
    QTextCharFormat f;
    // Only what the style sets is written; the rest falls back to the document's default font and
    // colours.
    if (s.color)
        f.setForeground(*s.color);
    if (s.background)
        f.setBackground(*s.background);
    // The pixel size property holds whole numbers, so 16.5 becomes 17.
    if (s.fontSize)
        f.setProperty(QTextFormat::FontPixelSize, qRound(*s.fontSize));
    if (s.weight)
        f.setFontWeight(*s.weight);
    if (s.italic)
        f.setFontItalic(*s.italic);
    if (s.underline)
        f.setFontUnderline(*s.underline);
    if (s.fontFamily)
        f.setFontFamilies(QStringList{*s.fontFamily});
    return f;
}

// An embedded block takes the direction of the text around it: the run
// before it, or the one after it at the start of the text.
bool nearestRunIsRightToLeft(const QList<StyledPiece> &pieces, int at)
{
    // Runs of nothing but white space are passed over, since they have no direction to lend.
    for (int i = at - 1; i >= 0; --i)
        if (pieces[i].kind == StyledPiece::Run && !pieces[i].text.trimmed().isEmpty())
            return pieces[i].text.isRightToLeft();
    for (int i = at + 1; i < pieces.size(); ++i)
        if (pieces[i].kind == StyledPiece::Run && !pieces[i].text.trimmed().isEmpty())
            return pieces[i].text.isRightToLeft();
    return false;
}

} // namespace

int StyledTextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

QVariant StyledTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows())
        return {};
    // Notes that a view has made rows from the present text; showParagraphs needs this to choose
    // between inserting rows and resetting. Each reset clears it.
    m_rowsAskedFor = true;
    if (m_paragraphs) {
        const StyledParagraphs::Embedded embed = m_paragraphs->embedded(index.row());
        switch (role) {
        case KindRole:
            return kindName(kindOf(embed.kind));
        case UrlRole:
            return embed.url.value_or(QString());
        case HasUrlRole:
            return embed.url.has_value();
        case RightToLeftRole:
            return embed.rightToLeft;
        case BlockHeightRole:
            return blockHeight(kindOf(embed.kind));
        // All rows share one revision here. Which rows a view writes again is decided by the range
        // given to dataChanged, not by comparing versions between rows.
        case VersionRole:
            return m_revision;
        case SpaceAboveRole:
            return m_paragraphs->spacing(index.row()).above;
        case SpaceBelowRole:
            return m_paragraphs->spacing(index.row()).below;
        default:
            return {};
        }
    }
    const Block &b = m_blocks[index.row()];
    switch (role) {
    case KindRole:
        return kindName(b.kind);
    case UrlRole:
        return b.url;
    case HasUrlRole:
        return b.hasUrl;
    case RightToLeftRole:
        return b.rightToLeft;
    case BlockHeightRole:
        return blockHeight(b.kind);
    case VersionRole:
        return b.version;
    // The space roles have no value for rows made from pieces, and rowHeight adds no room for them
    // either.
    default:
        return {};
    }
}

QHash<int, QByteArray> StyledTextModel::roleNames() const
{
    return {{KindRole, "kind"}, {UrlRole, "url"}, {HasUrlRole, "hasUrl"}, {RightToLeftRole, "rightToLeft"},
        {BlockHeightRole, "blockHeight"}, {VersionRole, "version"}, {SpaceAboveRole, "spaceAbove"},
        {SpaceBelowRole, "spaceBelow"}};
}

void StyledTextModel::setPieces(const QVariant &pieces)
{
    render(pieces.value<QList<StyledPiece>>());
}

void StyledTextModel::setSource(QObject *source)
{
    if (m_source == source)
        return;
    // Both old connections go before new ones are made, or the former source would still trigger
    // reads.
    disconnect(m_sourceConnection);
    m_source = source;
    disconnect(m_paragraphsConnection);
    if (source) {
        const QMetaObject *meta = source->metaObject();
        // The slot is looked up by its signature at run time: renaming it, or taking it out of the
        // meta-object, still compiles but leaves the source's signals unconnected.
        const QMetaMethod read = metaObject()->method(metaObject()->indexOfMethod("readSource()"));
        const QMetaProperty property = meta->property(meta->indexOfProperty("pieces"));
        if (property.hasNotifySignal())
            m_sourceConnection = connect(source, property.notifySignal(), this, read);
        // A source may hand a long text over paragraph by paragraph.
        const int paragraphs = meta->indexOfProperty("paragraphs");
        // When both properties share one notify signal, a second connection would read the source
        // twice for each change.
        if (paragraphs >= 0 && meta->property(paragraphs).hasNotifySignal()
            && meta->property(paragraphs).notifySignal() != property.notifySignal())
            m_paragraphsConnection = connect(source, meta->property(paragraphs).notifySignal(), this, read);
        // The source may already hold a text, and its signal only tells of later changes.
        readSource();
    }
    emit sourceChanged();
}

void StyledTextModel::readSource()
{
    if (!m_source)
        return;
    // A source without this property gives an invalid variant, and one may also hold a null
    // pointer; both fall through to the pieces.
    const QVariant paragraphs = m_source->property("paragraphs");
    if (paragraphs.canConvert<StyledParagraphsPtr>() && paragraphs.value<StyledParagraphsPtr>()) {
        showParagraphs(paragraphs.value<StyledParagraphsPtr>());
        return;
    }
    setPieces(m_source->property("pieces"));
}

void StyledTextModel::showParagraphs(StyledParagraphsPtr paragraphs)
{
    if (!paragraphs)
        return render({});
    // The same object means the same look as well, since paragraphs are immutable once handed
    // over.
    if (paragraphs == m_paragraphs)
        return;
    const bool freshStyles = m_styles.size() > kMaxStyles;
    if (freshStyles) {
        m_styles.clear();
        m_formats.clear();
        m_lastStyle = -1;
    }
    // Cached rows go in every case: their runs carry the old look, and their format numbers point
    // into a table that may just have been emptied.
    m_styledRows.clear();
    m_pieces.clear();
    m_anchors.clear();
    if (m_paragraphs && paragraphs->sameTextAs(*m_paragraphs)) {
        // The same rows in another look: the heights stay but where fonts
        // changed, and the rows a view shows are written again.
        const std::optional<QList<int>> changed = paragraphs->metricsChangedFrom(*m_paragraphs);
        // Both questions are put to the new object while m_paragraphs still holds the old one, so
        // they must come before the move below.
        const std::optional<QList<int>> restyled
            = freshStyles ? std::nullopt : paragraphs->rowsChangedFrom(*m_paragraphs);
        m_paragraphs = std::move(paragraphs);
        // No answer and an empty list differ: without an answer every height is dropped, with an
        // empty list every height stays.
        if (!changed) {
            forgetHeights();
        } else {
            for (int row : *changed)
                if (row >= 0 && row < rows())
                    forgetHeight(row);
        }
        ++m_revision;
        m_lastRestyle = true;
        if (restyled) {
            // Only those rows, in runs of neighbours (one report for all
            // when they are scattered too widely).
            m_lastChangedRows = int(restyled->size());
            // Relies on ascending rows: 3, 4, 5, 9 become the runs 3 to 5 and 9 to 9.
            QList<std::pair<int, int>> runs;
            for (int row : *restyled) {
                if (row < 0 || row >= rows())
                    continue;
                if (!runs.isEmpty() && runs.last().second + 1 >= row)
                    runs.last().second = std::max(runs.last().second, row);
                else
                    runs.append({row, row});
            }
            // The single range also covers unchanged rows between the first and the last run;
            // writing them again costs time but shows the same.
            if (runs.size() > kChangedRunsReported)
                runs = {{runs.first().first, runs.last().second}};
            for (const auto &[first, last] : std::as_const(runs))
                emit dataChanged(index(first), index(last), {VersionRole});
        } else {
            m_lastChangedRows = rows();
            if (rows() > 0)
                emit dataChanged(index(0), index(rows() - 1), {VersionRole});
        }
    } else if (m_paragraphs && m_rowsAskedFor && paragraphs->extends(*m_paragraphs)) {
        // More of the same text: the rows shown stay where they are (in
        // their new look), the rest is added after them. Only when a view
        // has made rows: a ListView that has made none yet puts rows
        // inserted at the end at its top, so the text would open where its
        // first lines ended; without rows shown a reset loses nothing.
        const int before = rows();
        if (paragraphs->count() > before) {
            // Going from 100 to 250 paragraphs inserts rows 100 to 249. The new object must be put
            // in place between the begin and end calls, because the view may ask for the count and
            // the new rows as soon as the insertion ends.
            beginInsertRows(QModelIndex(), before, paragraphs->count() - 1);
            m_paragraphs = std::move(paragraphs);
            // Heights are resized to the new count before the view hears of the rows.
            forgetHeights();
            endInsertRows();
        } else {
            m_paragraphs = std::move(paragraphs);
            forgetHeights();
        }
        ++m_revision;
        m_lastRestyle = false;
        m_lastChangedRows = rows();
        // The insertion tells the view nothing about the rows it already had, whose look may have
        // changed too.
        if (before > 0)
            emit dataChanged(index(0), index(before - 1), {VersionRole});
    } else {
        beginResetModel();
        m_rowsAskedFor = false;
        m_blocks.clear();
        m_paragraphs = std::move(paragraphs);
        ++m_revision;
        forgetHeights();
        m_lastRestyle = false;
        m_lastChangedRows = rows();
        endResetModel();
    }
    emit piecesChanged();
}

// In paragraph mode the reference points into the cache and holds only until the cache is next
// filled or cleared, so copy whatever must outlive another call.
const StyledTextModel::Block &StyledTextModel::block(int row) const
{
    if (!m_paragraphs)
        return m_blocks[row];
    auto found = m_styledRows.constFind(row);
    if (found != m_styledRows.constEnd())
        return *found;
    // A full cache is emptied as a whole; the rows still in use are built again when next asked
    // for.
    if (m_styledRows.size() >= kStyledRowsKept)
        m_styledRows.clear();
    return *m_styledRows.insert(row, makeBlock(row));
}

StyledTextModel::Block StyledTextModel::makeBlock(int row) const
{
    // One paragraph's pieces have no line breaks, so the plan holds a single block, or none for an
    // empty paragraph.
    Plan p = plan(m_paragraphs->pieces(row));
    Block b = p.blocks.isEmpty() ? Block{} : std::move(p.blocks.first());
    // The paragraph's own text, also when its pieces leave some of it out.
    b.text = m_paragraphs->text(row);
    b.length = int(b.text.size());
    b.spacing = m_paragraphs->spacing(row);
    return b;
}

QPair<int, int> StyledTextModel::anchor(const QString &key) const
{
    if (m_paragraphs)
        return m_paragraphs->anchor(key);
    return m_anchors.value(key, {-1, -1});
}

// Returns a number that is valid in both m_styles and m_formats. The two lists grow and are
// cleared together, and runs store only the number, so clearing them makes the numbers in existing
// runs meaningless.
int StyledTextModel::formatFor(const TextStyle &style) const
{
    // A text has a handful of distinct styles, and neighbouring runs mostly
    // share one: a look at the last one found, then at all of them.
    if (m_lastStyle >= 0 && m_styles[m_lastStyle] == style)
        return m_lastStyle;
    for (int i = 0; i < m_styles.size(); ++i) {
        if (m_styles[i] == style)
            return m_lastStyle = i;
    }
    m_styles.append(style);
    m_formats.append(charFormat(style));
    return m_lastStyle = int(m_styles.size()) - 1;
}

// Cuts pieces into blocks, one for each row. Given `existing`, it compares the text with those
// blocks instead of copying it, and stops at the first difference; the plan is then incomplete and
// only its sameText may be used.
StyledTextModel::Plan StyledTextModel::plan(
    const QList<StyledPiece> &pieces, const QList<Block> *existing) const
{
    Plan p;
    if (pieces.isEmpty()) {
        p.sameText = existing && existing->isEmpty();
        return p;
    }
    // Any piece at all makes at least one row, even if it is only an anchor.
    p.blocks.append(Block{});
    bool atBlockStart = true;
    bool inEmbed = false;
    auto addBlock = [&] {
        p.blocks.append(Block{});
        atBlockStart = true;
        inEmbed = false;
    };
    for (int i = 0; i < pieces.size(); ++i) {
        const StyledPiece &piece = pieces[i];
        switch (piece.kind) {
        // The first anchor with a key wins. Its place is a row and a character in it: with three
        // blocks, the last 12 characters long, that is {2, 12}, but {3, 0} when the last block is
        // an embed.
        case StyledPiece::Anchor:
            // After an embed the anchored run starts the next paragraph.
            if (!p.anchors.contains(piece.key))
                p.anchors.insert(piece.key,
                    inEmbed ? qMakePair(int(p.blocks.size()), 0)
                            : qMakePair(int(p.blocks.size()) - 1, p.blocks.last().length));
            break;
        case StyledPiece::LineBreak:
            addBlock();
            break;
        case StyledPiece::Run: {
            if (piece.text.isEmpty())
                break;
            if (inEmbed)
                addBlock();
            const int format = formatFor(piece.style);
            const bool tapped = piece.tap.kind != TapTarget::None;
            qsizetype from = 0;
            // Splits the run at its line feeds, which are stored in no block: "ab\n\ncd" gives the
            // rows "ab", an empty one, and "cd".
            while (true) {
                const qsizetype newline = piece.text.indexOf(u'\n', from);
                const qsizetype end = newline < 0 ? piece.text.size() : newline;
                if (end > from) {
                    Block &b = p.blocks.last();
                    const QStringView part = QStringView(piece.text).mid(from, end - from);
                    if (existing) {
                        // b.length counts what earlier runs put into this row, so the comparison
                        // goes on from there even if the runs are now cut differently.
                        const qsizetype row = p.blocks.size() - 1;
                        if (row >= existing->size()
                            || QStringView(existing->at(row).text).mid(b.length).left(part.size()) != part) {
                            p.sameText = false;
                            return p;
                        }
                    } else {
                        b.text += part;
                    }
                    // A tapped run that spans several rows gets an entry in each of them, so a
                    // link needs only its row and an index within that row.
                    int tap = -1;
                    if (tapped) {
                        tap = int(b.taps.size());
                        b.taps.append(piece.tap);
                    }
                    b.runs.append({b.length, int(part.size()), format, tap});
                    b.length += int(part.size());
                }
                if (newline < 0)
                    break;
                addBlock();
                from = newline + 1;
            }
            // A run ending in a line feed has just opened an empty block, which a following
            // picture takes over: "text\n" and an image make two rows, not three.
            atBlockStart = piece.text.endsWith(u'\n');
            break;
        }
        case StyledPiece::Image:
        case StyledPiece::LinkChip: {
            // An embed has a row to itself, so two in succession also need a block each.
            if (!atBlockStart || inEmbed)
                addBlock();
            Block &b = p.blocks.last();
            b.kind = kindOf(piece.kind);
            b.url = piece.url.value_or(QString());
            b.hasUrl = piece.url.has_value();
            b.rightToLeft = nearestRunIsRightToLeft(pieces, i);
            atBlockStart = false;
            inEmbed = true;
            break;
        }
        }
    }
    if (existing) {
        // The comparison on the way catches only text that differs. This catches what is left:
        // rows missing at the end, a row that is now shorter, and embeds whose kind or address
        // changed.
        p.sameText = p.blocks.size() == existing->size();
        for (qsizetype i = 0; p.sameText && i < p.blocks.size(); ++i) {
            const Block &a = p.blocks[i], &b = existing->at(i);
            p.sameText
                = a.kind == b.kind && a.length == b.text.size() && a.url == b.url && a.hasUrl == b.hasUrl;
        }
    }
    return p;
}

void StyledTextModel::render(const QList<StyledPiece> &pieces)
{
    if (m_paragraphs) {
        // From paragraphs back to a list of pieces: nothing carries over.
        beginResetModel();
        m_rowsAskedFor = false;
        m_paragraphs.reset();
        m_styledRows.clear();
        m_blocks.clear();
        forgetHeights();
        endResetModel();
    }
    m_pieces = pieces;
    // Styles of earlier texts and themes pile up: now and then start afresh,
    // and write every row again with the new table.
    const bool freshStyles = m_styles.size() > kMaxStyles;
    if (freshStyles) {
        m_styles.clear();
        m_formats.clear();
        m_lastStyle = -1;
    }
    // The same paragraphs in other styles (highlights, a theme) keep their
    // rows; anything else replaces them.
    Plan p;
    bool sameText = false;
    if (!m_blocks.isEmpty()) {
        // Blocks planned this way have no text of their own, which is why only their runs and taps
        // are moved into m_blocks below.
        p = plan(pieces, &m_blocks);
        sameText = p.sameText;
    }
    if (!sameText)
        p = plan(pieces);
    m_anchors = std::move(p.anchors);
    m_lastRestyle = sameText;
    m_lastChangedRows = 0;
    if (sameText) {
        // Report the changed rows in runs of neighbours.
        int first = -1;
        // `end` is the row after the run: if rows 2 to 4 changed and 5 did not, flush(5) reports 2
        // to 4.
        auto flush = [&](int end) {
            if (first >= 0)
                emit dataChanged(index(first), index(end - 1), {VersionRole});
            first = -1;
        };
        for (int i = 0; i < p.blocks.size(); ++i) {
            // After the style table was emptied, old and new format numbers can no longer be
            // compared, so every row counts as changed and its height as unknown.
            if (!freshStyles && p.blocks[i].sameRuns(m_blocks[i])) {
                flush(i);
                continue;
            }
            Block &b = m_blocks[i];
            if (freshStyles || !sameMetrics(b.runs, p.blocks[i].runs))
                forgetHeight(i);
            b.runs = std::move(p.blocks[i].runs);
            b.taps = std::move(p.blocks[i].taps);
            ++b.version;
            ++m_lastChangedRows;
            if (first < 0)
                first = i;
        }
        // A run of changes that reaches the last row has no unchanged row after it to report it.
        flush(int(m_blocks.size()));
    } else {
        beginResetModel();
        m_rowsAskedFor = false;
        m_blocks = std::move(p.blocks);
        forgetHeights();
        m_lastChangedRows = int(m_blocks.size());
        endResetModel();
    }
    emit piecesChanged();
}

void StyledTextModel::setLayoutWidth(qreal width)
{
    if (qFuzzyCompare(m_layoutWidth, width))
        return;
    m_layoutWidth = width;
    forgetHeights();
    emit layoutChanged();
}

void StyledTextModel::setLayoutFont(const QFont &font)
{
    if (m_layoutFont == font)
        return;
    m_layoutFont = font;
    forgetHeights();
    emit layoutChanged();
}

// m_tops[i] is where row i begins and depends only on the rows above it. Forgetting row 3
// therefore keeps the four tops 0 to 3 and drops the later ones, while the measured heights of
// other rows stay.
void StyledTextModel::forgetHeight(int row)
{
    if (row < m_heights.size())
        m_heights[row] = -1;
    // The tops above it stay.
    if (m_tops.size() > row + 1)
        m_tops.resize(row + 1);
}

void StyledTextModel::forgetHeights()
{
    m_heights = QList<double>(rows(), -1);
    // The first row begins at 0; this entry must stay, as measuring builds on the last top.
    m_tops = {0};
}

// Tells whether two looks of the same text take the same height. Colour, background and underline
// are left out, so an ordinary highlight does not cause a new measurement.
bool StyledTextModel::sameMetrics(const QList<Run> &a, const QList<Run> &b) const
{
    auto metrics = [this](int format) {
        const TextStyle &s = m_styles[format];
        return std::tuple(s.fontSize, s.weight, s.italic, s.fontFamily);
    };
    // Walk both in character order; runs may be cut differently.
    qsizetype i = 0, j = 0;
    // One run of 0 to 10 against runs of 0 to 4 and 4 to 10: the first is compared with both, then
    // both lists end together.
    while (i < a.size() && j < b.size()) {
        if (a[i].format != b[j].format && metrics(a[i].format) != metrics(b[j].format))
            return false;
        const int endA = a[i].from + a[i].length, endB = b[j].from + b[j].length;
        if (endA <= endB)
            ++i;
        if (endB <= endA)
            ++j;
    }
    return i == a.size() && j == b.size();
}

StyledTextModel::Kind StyledTextModel::kindOf(int row) const
{
    return m_paragraphs ? kindOf(m_paragraphs->embedded(row).kind) : m_blocks[row].kind;
}

StyledTextModel::Kind StyledTextModel::kindOf(StyledPiece::Kind embedded)
{
    return embedded == StyledPiece::Image ? Image : embedded == StyledPiece::LinkChip ? Chip : Text;
}

QString StyledTextModel::kindName(Kind kind)
{
    return kind == Image ? QStringLiteral("image") : kind == Chip ? QStringLiteral("chip") : QStringLiteral("text");
}

double StyledTextModel::blockHeight(Kind kind)
{
    return kind == Image ? kImageBlockHeight : kind == Chip ? kChipBlockHeight : 0.0;
}

// Lays the row out in a document kept for measuring, with the layout width and font, so the result
// holds only for those; a change of either drops all heights.
double StyledTextModel::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    const Kind kind = kindOf(row);
    if (kind != Text)
        return blockHeight(kind);
    if (!m_measureDoc)
        m_measureDoc = makeMeasuringDocument();
    QTextDocument &doc = *m_measureDoc;
    if (doc.defaultFont() != m_layoutFont)
        doc.setDefaultFont(m_layoutFont);
    doc.setTextWidth(m_layoutWidth);
    // Paragraphs measured on the way to a far place are not kept.
    if (m_paragraphs && !m_styledRows.contains(row))
        writeBlock(makeBlock(row), row, &doc);
    else
        writeDocument(row, &doc);
    // The document does not contain the room above and below, so it is added to match what the
    // delegate pads.
    const StyledParagraphs::Spacing spacing
        = m_paragraphs ? m_paragraphs->spacing(row) : StyledParagraphs::Spacing();
    return doc.size().height() + spacing.above + spacing.below;
}

// Gives the top at once when it is known or few rows are left to measure. Otherwise it returns -1
// and measures in the background; the caller asks again after rowsMeasured.
double StyledTextModel::rowTopSoon(int row)
{
    row = std::clamp(row, 0, rows());
    if (row < m_tops.size() || row - (m_tops.size() - 1) <= kMeasureAtOnce)
        return rowTop(row);
    // The farthest row asked for wins, so a nearer request does not cut an earlier one short.
    m_measureTarget = std::max(m_measureTarget, row);
    if (!m_measureTimer) {
        m_measureTimer = new QTimer(this);
        m_measureTimer->setSingleShot(true);
        // An interval of zero fires from the event loop, which lets input and painting in between
        // two portions.
        m_measureTimer->setInterval(0);
        connect(m_measureTimer, &QTimer::timeout, this, &StyledTextModel::measureMore);
    }
    m_measureTimer->start();
    return -1;
}

void StyledTextModel::measureMore()
{
    // The text may have become shorter since the request was made.
    const int target = std::min(m_measureTarget, rows());
    rowTop(std::min(target, int(m_tops.size()) - 1 + kMeasurePerTurn));
    if (m_tops.size() > target) {
        m_measureTarget = -1;
        emit rowsMeasured();
    } else {
        m_measureTimer->start();
    }
}

// A negative height means not measured yet. Since heights outlive dropped tops, rebuilding the
// tops after one row changed is mostly addition.
double StyledTextModel::measuredHeight(int row)
{
    if (m_heights.size() != rows())
        m_heights.resize(rows(), -1);
    if (m_heights[row] < 0)
        m_heights[row] = rowHeight(row);
    return m_heights[row];
}

// With tops 0 and 20 and row 1 being 30 high, it appends 50, the top of row 2. Callers must make
// sure that a row is left to measure.
void StyledTextModel::measureNextRow()
{
    m_tops.append(m_tops.last() + measuredHeight(int(m_tops.size()) - 1));
}

// `row` may equal the row count, which gives the height of the whole text. Every row above that is
// still unmeasured is laid out now, so a far row can take long.
double StyledTextModel::rowTop(int row)
{
    row = std::clamp(row, 0, rows());
    while (m_tops.size() <= row)
        measureNextRow();
    return m_tops[row];
}

int StyledTextModel::rowAt(double offset)
{
    if (rows() == 0)
        return -1;
    // Measures only until a top lies beyond the offset, or until the end of the last row is known
    // too.
    while (m_tops.last() <= offset && m_tops.size() <= rows())
        measureNextRow();
    // The last top at or above the offset.
    const auto above = std::upper_bound(m_tops.cbegin(), m_tops.cend(), offset);
    // With tops 0, 20, 50 and 90, offset 49 falls in row 1 and offset 50 in row 2. The clamp sends
    // a negative offset to the first row and one past the end to the last.
    const int row = int(above - m_tops.cbegin()) - 1;
    return std::clamp(row, 0, rows() - 1);
}

void StyledTextModel::write(int row, QQuickItem *textEdit) const
{
    if (!textEdit)
        return;
    // A document built by cursor needs this, or memory and frame times grow
    // with the document.
    textEdit->setFlag(QQuickItem::ItemObservesViewport);
    auto *doc = textEdit->property("textDocument").value<QQuickTextDocument *>();
    if (doc && doc->textDocument())
        writeDocument(row, doc->textDocument());
}

void StyledTextModel::writeDocument(int row, QTextDocument *doc) const
{
    // Cleared before the check, so a text edit given a row that does not exist shows nothing
    // instead of its former text.
    doc->clear();
    if (row < 0 || row >= rows())
        return;
    writeBlock(block(row), row, doc);
}

void StyledTextModel::writeBlock(const Block &b, int row, QTextDocument *doc) const
{
    doc->clear();
    // The direction a text edit gives its text (that of the first letter
    // with one), set before the text goes in: a text edit that finds it
    // changed once the text is in lays the whole paragraph out again.
    QTextOption option = doc->defaultTextOption();
    if (const Qt::LayoutDirection direction = contentDirection(b.text); option.textDirection() != direction) {
        option.setTextDirection(direction);
        doc->setDefaultTextOption(option);
    }
    // The edit block joins all insertions into one change, so the layout does not run after each
    // of them.
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setBlockFormat(paragraphFormat(b.text, b.spacing));
    c.setBlockCharFormat(QTextCharFormat());
    for (const Run &run : b.runs) {
        if (run.tap < 0) {
            c.insertText(b.text.mid(run.from, run.length), m_formats[run.format]);
            continue;
        }
        // Works on a copy, because the format in the table is shared by all runs of that style.
        // The address names row and tap, such as "tap:12:0", and activate reads it back.
        QTextCharFormat f = m_formats[run.format];
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("tap:%1:%2").arg(row).arg(run.tap));
        c.insertText(b.text.mid(run.from, run.length), f);
    }
    c.endEditBlock();
}

QString StyledTextModel::rowText(int row) const
{
    if (row < 0 || row >= rows())
        return QString();
    return m_paragraphs ? m_paragraphs->text(row) : m_blocks[row].text;
}

void StyledTextModel::activate(const QString &link)
{
    if (!link.startsWith(u"tap:"))
        return;
    const QStringList parts = link.mid(4).split(u':');
    bool rowOk = false, tapOk = false;
    const int row = parts.size() == 2 ? parts[0].toInt(&rowOk) : -1;
    const int tapIndex = parts.size() == 2 ? parts[1].toInt(&tapOk) : -1;
    // A link can outlive the text it was written for, so both numbers are checked against the
    // present rows.
    if (!rowOk || !tapOk || row < 0 || row >= rows() || tapIndex < 0 || tapIndex >= block(row).taps.size())
        return;
    // Copied, because a receiver of the signals below may hand over a new text and so destroy the
    // block.
    const TapTarget tap = block(row).taps[tapIndex];
    if (tap.kind == TapTarget::Footnote)
        emit footnoteTapped(tap.footnote.number, tap.footnote.text);
    else if (tap.kind == TapTarget::Link)
        AppUtils::launchURL(tap.url, [this](const QString &url) { emit feedRequested(url); });
}

void StyledTextModel::openUrl(const QString &url)
{
    AppUtils::launchURL(url, [this](const QString &u) { emit feedRequested(u); });
}
