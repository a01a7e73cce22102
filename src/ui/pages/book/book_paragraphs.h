#pragma once

#include "helper/styled_text_builder.h"
#include "models/footnote.h"
#include "models/text_entity.h"
#include "search_matches.h"
#include "styled_paragraphs.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

// A book's text cut into its lines, with its subject and footnote markers:
// made once per book and shared by every look of it. The lines are found in
// one pass over the text; the markers, a pass per kind, may come later (on
// a worker) in a second BookText over the same text.
struct BookText
{
    QString text;
    QList<int> starts; // where each paragraph starts
    QStringList subjects;
    QList<Footnote> footnotes;
    QHash<qint64, QString> footnoteKeys;
    QHash<QString, QString> subjectKeys;
    QList<TextEntity> markers; // by offset
    int longestMarker = 0;
    QHash<QString, int> firstMarker; // a key's first marker: its offset

    static std::shared_ptr<const BookText> make(const QString &text, const QStringList &subjects,
        const QList<Footnote> &footnotes, const QHash<qint64, QString> &footnoteKeys,
        const QHash<QString, QString> &subjectKeys);
    // The same text with its markers (sorted by offset).
    std::shared_ptr<const BookText> withMarkers(QList<TextEntity> markers) const;

    int paragraphAt(int offset) const;
    int paragraphEnd(int row) const;
};

// One look of a book: its text, the matches of a search with the current
// one, and the theme. A paragraph's runs are made when asked, from the
// markers and matches inside it.
class BookParagraphs : public StyledParagraphs
{
public:
    // `matches` are (start, end) ranges sorted by start; `current` counts
    // from 0 (-1: none).
    BookParagraphs(std::shared_ptr<const BookText> book, const StyleTheme &theme,
        QList<std::pair<int, int>> matches = {}, int current = -1);

    int count() const override { return int(m_book->starts.size()); }
    QString text(int row) const override;
    int length(int row) const override;
    QList<StyledPiece> pieces(int row) const override;
    QPair<int, int> anchor(const QString &key) const override;
    bool sameTextAs(const StyledParagraphs &other) const override;
    bool extends(const StyledParagraphs &before) const override;
    std::optional<QList<int>> metricsChangedFrom(const StyledParagraphs &before) const override;

    // The annotations of the whole text (markers and matches), as the
    // rendering of the whole text at once takes them.
    QList<TextEntity> entities() const;
    const BookText &book() const { return *m_book; }

private:
    QList<int> currentMatchRows() const;

    std::shared_ptr<const BookText> m_book;
    StyleTheme m_theme;
    SearchMatches m_matches;
};
