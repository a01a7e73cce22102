#include "styled_text_model.h"

#include "helper/app_utils.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

namespace {

// Justified, except right-to-left paragraphs: Qt justifies Arabic script
// by spreading the letters of words apart, which breaks their joined forms,
// so those start at the line's start (the right) instead.
QTextBlockFormat paragraphFormat(const QString &text)
{
    QTextBlockFormat f;
    f.setAlignment(text.isRightToLeft() ? Qt::AlignLeading : Qt::AlignJustify);
    f.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    return f;
}

QTextCharFormat charFormat(const TextStyle &s)
{
    QTextCharFormat f;
    if (s.color)
        f.setForeground(*s.color);
    if (s.background)
        f.setBackground(*s.background);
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
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant StyledTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_blocks.size())
        return {};
    const Block &b = m_blocks[index.row()];
    switch (role) {
    case KindRole:
        return b.kind == Text ? QStringLiteral("text") : b.kind == Image ? QStringLiteral("image") : QStringLiteral("chip");
    case UrlRole:
        return b.url;
    case HasUrlRole:
        return b.hasUrl;
    case RightToLeftRole:
        return b.rightToLeft;
    case BlockHeightRole:
        return b.kind == Image ? kImageBlockHeight : b.kind == Chip ? kChipBlockHeight : 0.0;
    case VersionRole:
        return b.version;
    default:
        return {};
    }
}

QHash<int, QByteArray> StyledTextModel::roleNames() const
{
    return {{KindRole, "kind"},
            {UrlRole, "url"},
            {HasUrlRole, "hasUrl"},
            {RightToLeftRole, "rightToLeft"},
            {BlockHeightRole, "blockHeight"},
            {VersionRole, "version"}};
}

void StyledTextModel::setPieces(const QVariant &pieces)
{
    render(pieces.value<QList<StyledPiece>>());
}

void StyledTextModel::setSource(QObject *source)
{
    if (m_source == source)
        return;
    disconnect(m_sourceConnection);
    m_source = source;
    if (source) {
        const QMetaObject *meta = source->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty("pieces"));
        if (property.hasNotifySignal())
            m_sourceConnection = connect(source, property.notifySignal(), this,
                                         metaObject()->method(metaObject()->indexOfMethod("readSource()")));
        readSource();
    }
    emit sourceChanged();
}

void StyledTextModel::readSource()
{
    if (m_source)
        setPieces(m_source->property("pieces"));
}

int StyledTextModel::formatFor(const TextStyle &style)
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

StyledTextModel::Plan StyledTextModel::plan(const QList<StyledPiece> &pieces, const QList<Block> *existing)
{
    Plan p;
    if (pieces.isEmpty()) {
        p.sameText = existing && existing->isEmpty();
        return p;
    }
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
        case StyledPiece::Anchor:
            // After an embed the anchored run starts the next paragraph.
            if (!p.anchors.contains(piece.key))
                p.anchors.insert(piece.key, inEmbed ? qMakePair(int(p.blocks.size()), 0)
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
            while (true) {
                const qsizetype newline = piece.text.indexOf(u'\n', from);
                const qsizetype end = newline < 0 ? piece.text.size() : newline;
                if (end > from) {
                    Block &b = p.blocks.last();
                    const QStringView part = QStringView(piece.text).mid(from, end - from);
                    if (existing) {
                        const qsizetype row = p.blocks.size() - 1;
                        if (row >= existing->size()
                            || QStringView(existing->at(row).text).mid(b.length).left(part.size()) != part) {
                            p.sameText = false;
                            return p;
                        }
                    } else {
                        b.text += part;
                    }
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
            atBlockStart = piece.text.endsWith(u'\n');
            break;
        }
        case StyledPiece::Image:
        case StyledPiece::LinkChip: {
            if (!atBlockStart || inEmbed)
                addBlock();
            Block &b = p.blocks.last();
            b.kind = piece.kind == StyledPiece::Image ? Image : Chip;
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
        p.sameText = p.blocks.size() == existing->size();
        for (qsizetype i = 0; p.sameText && i < p.blocks.size(); ++i) {
            const Block &a = p.blocks[i], &b = existing->at(i);
            p.sameText = a.kind == b.kind && a.length == b.text.size() && a.url == b.url && a.hasUrl == b.hasUrl;
        }
    }
    return p;
}

void StyledTextModel::render(const QList<StyledPiece> &pieces)
{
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
        auto flush = [&](int end) {
            if (first >= 0)
                emit dataChanged(index(first), index(end - 1), {VersionRole});
            first = -1;
        };
        for (int i = 0; i < p.blocks.size(); ++i) {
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
        flush(int(m_blocks.size()));
    } else {
        beginResetModel();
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
    m_heights = QList<double>(m_blocks.size(), -1);
    m_tops = {0};
}

bool StyledTextModel::sameMetrics(const QList<Run> &a, const QList<Run> &b) const
{
    auto metrics = [this](int format) {
        const TextStyle &s = m_styles[format];
        return std::tuple(s.fontSize, s.weight, s.italic, s.fontFamily);
    };
    // Walk both in character order; runs may be cut differently.
    qsizetype i = 0, j = 0;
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

double StyledTextModel::rowHeight(int row) const
{
    if (row < 0 || row >= m_blocks.size())
        return 0;
    const Block &b = m_blocks[row];
    if (b.kind == Image)
        return kImageBlockHeight;
    if (b.kind == Chip)
        return kChipBlockHeight;
    // As a TextEdit lays out its document: its font, no margin, wrapping
    // at word boundaries or anywhere, design metrics.
    if (!m_measureDoc) {
        m_measureDoc = std::make_unique<QTextDocument>();
        m_measureDoc->setDocumentMargin(0);
        m_measureDoc->setUseDesignMetrics(true);
        QTextOption option = m_measureDoc->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_measureDoc->setDefaultTextOption(option);
    }
    QTextDocument &doc = *m_measureDoc;
    if (doc.defaultFont() != m_layoutFont)
        doc.setDefaultFont(m_layoutFont);
    doc.setTextWidth(m_layoutWidth);
    writeDocument(row, &doc);
    return doc.size().height();
}

double StyledTextModel::rowTopSoon(int row)
{
    row = std::clamp(row, 0, int(m_blocks.size()));
    if (row < m_tops.size() || row - (m_tops.size() - 1) <= kMeasureAtOnce)
        return rowTop(row);
    m_measureTarget = std::max(m_measureTarget, row);
    if (!m_measureTimer) {
        m_measureTimer = new QTimer(this);
        m_measureTimer->setSingleShot(true);
        m_measureTimer->setInterval(0);
        connect(m_measureTimer, &QTimer::timeout, this, &StyledTextModel::measureMore);
    }
    m_measureTimer->start();
    return -1;
}

void StyledTextModel::measureMore()
{
    const int target = std::min(m_measureTarget, int(m_blocks.size()));
    rowTop(std::min(target, int(m_tops.size()) - 1 + kMeasurePerTurn));
    if (m_tops.size() > target) {
        m_measureTarget = -1;
        emit rowsMeasured();
    } else {
        m_measureTimer->start();
    }
}

double StyledTextModel::measuredHeight(int row)
{
    if (m_heights.size() != m_blocks.size())
        m_heights.resize(m_blocks.size(), -1);
    if (m_heights[row] < 0)
        m_heights[row] = rowHeight(row);
    return m_heights[row];
}

void StyledTextModel::measureNextRow()
{
    m_tops.append(m_tops.last() + measuredHeight(int(m_tops.size()) - 1));
}

double StyledTextModel::rowTop(int row)
{
    row = std::clamp(row, 0, int(m_blocks.size()));
    while (m_tops.size() <= row)
        measureNextRow();
    return m_tops[row];
}

int StyledTextModel::rowAt(double offset)
{
    if (m_blocks.isEmpty())
        return -1;
    while (m_tops.last() <= offset && m_tops.size() <= m_blocks.size())
        measureNextRow();
    // The last top at or above the offset.
    const auto above = std::upper_bound(m_tops.cbegin(), m_tops.cend(), offset);
    const int row = int(above - m_tops.cbegin()) - 1;
    return std::clamp(row, 0, int(m_blocks.size()) - 1);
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
    doc->clear();
    if (row < 0 || row >= m_blocks.size())
        return;
    const Block &b = m_blocks[row];
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setBlockFormat(paragraphFormat(b.text));
    c.setBlockCharFormat(QTextCharFormat());
    for (const Run &run : b.runs) {
        if (run.tap < 0) {
            c.insertText(b.text.mid(run.from, run.length), m_formats[run.format]);
            continue;
        }
        QTextCharFormat f = m_formats[run.format];
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("tap:%1:%2").arg(row).arg(run.tap));
        c.insertText(b.text.mid(run.from, run.length), f);
    }
    c.endEditBlock();
}

QString StyledTextModel::rowText(int row) const
{
    return row >= 0 && row < m_blocks.size() ? m_blocks[row].text : QString();
}

void StyledTextModel::activate(const QString &link)
{
    if (!link.startsWith(u"tap:"))
        return;
    const QStringList parts = link.mid(4).split(u':');
    bool rowOk = false, tapOk = false;
    const int row = parts.size() == 2 ? parts[0].toInt(&rowOk) : -1;
    const int tapIndex = parts.size() == 2 ? parts[1].toInt(&tapOk) : -1;
    if (!rowOk || !tapOk || row < 0 || row >= m_blocks.size() || tapIndex < 0
        || tapIndex >= m_blocks[row].taps.size())
        return;
    const TapTarget &tap = m_blocks[row].taps[tapIndex];
    if (tap.kind == TapTarget::Footnote)
        emit footnoteTapped(tap.footnote.number, tap.footnote.text);
    else if (tap.kind == TapTarget::Link)
        AppUtils::launchURL(tap.url, [this](const QString &url) { emit feedRequested(url); });
}

void StyledTextModel::openUrl(const QString &url)
{
    AppUtils::launchURL(url, [this](const QString &u) { emit feedRequested(u); });
}
