#pragma once

#include "helper/styled_text_builder.h"
#include "models/text_entity.h"
#include "widgets/search_matches.h"
#include "widgets/styled_paragraphs.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

// A post's body cut into the rows the reader shows, with its own
// annotations: made once per post and shared by every look of it (search
// highlights, themes). The rows are those of the rendering of the whole
// body at once: its lines, and a row of its own for every picture and link
// chip where an "image" or "inlineframe" annotation starts, the run that
// starts there left out.
struct PostText
{
    struct Row
    {
        int start = 0; // the row's text in the body
        int end = 0;
        int embed = -1; // index into `embeds`; -1 for a text row
    };
    QString text;
    std::optional<QList<TextEntity>> entities; // as the post has them
    QList<Row> rows;
    QList<StyledParagraphs::Embedded> embeds;
    // The post's own annotations in order of offset (ties in list order),
    // pictures and chips with their type cleared (they style the text they
    // cover, but their block has a row of its own); each with its place in
    // the post's list, which orders them when no search is shown.
    struct Own
    {
        TextEntity entity;
        int order = 0;
    };
    QList<Own> own;
    qint64 longestOwn = 0;

    static std::shared_ptr<const PostText> make(
        const QString &body, const std::optional<QList<TextEntity>> &entities);

    // The row whose text holds `offset` (the last one starting at or
    // before it).
    int rowAt(int offset) const;
};

// One look of a post: its rows, the matches of a search with the current
// one, and the theme. A row's runs are made when asked, from the post's
// annotations and the matches inside it.
class PostParagraphs : public StyledParagraphs
{
public:
    // `matches` are (start, end) ranges sorted by start; `current` counts
    // from 0 (-1: none).
    PostParagraphs(std::shared_ptr<const PostText> post, const StyleTheme &theme,
        QList<std::pair<int, int>> matches = {}, int current = -1);

    int count() const override { return int(m_post->rows.size()); }
    QString text(int row) const override;
    int length(int row) const override;
    QList<StyledPiece> pieces(int row) const override;
    Embedded embedded(int row) const override;
    QPair<int, int> anchor(const QString &key) const override;
    bool sameTextAs(const StyledParagraphs &other) const override;
    // Whether `before` shows the first lines of this post, in the same rows.
    bool extends(const StyledParagraphs &before) const override;
    std::optional<QList<int>> metricsChangedFrom(const StyledParagraphs &before) const override;
    // The rows of the matches before and now (of the current ones alone
    // when only the current match moved); any row after a change of theme.
    std::optional<QList<int>> rowsChangedFrom(const StyledParagraphs &before) const override;

    // The whole body at once, as one list of pieces with an anchor per
    // match: what the rows are cut from (for tests and comparisons).
    QList<StyledPiece> wholePieces() const;
    const PostText &post() const { return *m_post; }

private:
    QList<int> currentMatchRows() const;
    // Appends the rows every match covers.
    void addMatchRows(QList<int> &rows) const;

    std::shared_ptr<const PostText> m_post;
    StyleTheme m_theme;
    SearchMatches m_matches;
};
