// The library catalogue: book categories, authors, books, texts and files.
#include "data/database_helper.h"
#include "data/sql.h"
#include "helper/app_error.h"

#include <sqlite3.h>

#include <algorithm>

// Each public method here wraps one or more SQL reads in a lambda handed to run, which supplies
// the open connection, and returns a QFuture of the typed result. Rows come back from Sql as maps
// and turn into records through the models' fromMap or fromMapList. Lists follow the display order
// stored in the tables. The text and the files of a book have their own readers that take a
// connection, so that the single lookups and the combined book details share the same queries
// within one job.
QFuture<QList<BookCategory>> DatabaseHelper::getParentBookCategoriesByLanguageCode(const QString &languageCode)
{
    return run<QList<BookCategory>>([languageCode](sqlite3 *db) {
        return BookCategory::fromMapList(
            Sql::query(db,
                       QStringLiteral("SELECT BookCategory.* FROM BookCategory"
                                      " INNER JOIN Language ON BookCategory.languageId = Language.id"
                                      " WHERE Language.uniqueSeoCode = ? AND BookCategory.parentId IS NULL"
                                      " ORDER BY BookCategory.displayOrder ASC"),
                       {languageCode}));
    });
}

// The inner join drops authors whose languageId has no Language row, and an unknown code gives an
// empty list, not an error. The code is captured by value because the lambda may run after the
// caller's string is gone.
QFuture<QList<Author>> DatabaseHelper::getAuthorsByLanguageCode(const QString &languageCode)
{
    return run<QList<Author>>([languageCode](sqlite3 *db) {
        return Author::fromMapList(Sql::query(db,
                                              QStringLiteral("SELECT Author.* FROM Author"
                                                             " INNER JOIN Language ON Author.languageId = Language.id"
                                                             " WHERE Language.uniqueSeoCode = ?"
                                                             " ORDER BY Author.displayOrder ASC"),
                                              {languageCode}));
    });
}

// The link's own order comes first and the book's order only breaks ties: links ordered 1, 2, 2 to
// books ordered 9, 5, 3 list the books as 9, 3, 5.
QFuture<QList<Book>> DatabaseHelper::getBooksByCategory(qint64 bookCategoryId)
{
    return run<QList<Book>>([bookCategoryId](sqlite3 *db) {
        // A book linked twice is listed twice; children's books are not included.
        return Book::fromMapList(Sql::query(db,
                                            QStringLiteral("SELECT b.* FROM Book b"
                                                           " INNER JOIN CategoryBook cb ON b.Id = cb.BookId"
                                                           " WHERE cb.BookCategoryId = ?"
                                                           " ORDER BY cb.DisplayOrder ASC, b.DisplayOrder ASC"),
                                            {bookCategoryId}));
    });
}

QFuture<QList<Book>> DatabaseHelper::getBooksByAuthor(qint64 authorId)
{
    return run<QList<Book>>([authorId](sqlite3 *db) {
        return Book::fromMapList(Sql::queryTable(db, QStringLiteral("Book"), QStringLiteral("authorId = ?"),
                                                 {authorId}, QStringLiteral("displayOrder ASC")));
    });
}

// Called from lambdas that capture no object, so it has to stay static. The limit of 1 means that
// at most one text row is read, and a book without one gives nullopt.
std::optional<BookContent> DatabaseHelper::readBookContent(sqlite3 *db, qint64 bookId)
{
    const QList<Row> rows = Sql::queryTable(db, QStringLiteral("BookContent"), QStringLiteral("BookId = ?"),
                                            {bookId}, QString(), 1);
    return RowValue::readFirst(rows, &BookContent::fromMap);
}

QList<BookFile> DatabaseHelper::readBookFiles(sqlite3 *db, qint64 bookId)
{
    return BookFile::fromMapList(Sql::queryTable(db, QStringLiteral("BookFile"), QStringLiteral("BookId = ?"),
                                                 {bookId}, QStringLiteral("DisplayOrder ASC")));
}

QFuture<BookDetails> DatabaseHelper::getBookDetails(qint64 bookId)
{
    return run<BookDetails>([bookId](sqlite3 *db) {
        const QList<Row> rows
            = Sql::queryTable(db, QStringLiteral("Book"), QStringLiteral("Id = ?"), {bookId}, QString(), 1);
        // The book row is the only required part. Without it the job throws before the other two
        // reads, while a missing text leaves content empty and missing files give an empty list.
        if (rows.isEmpty())
            throw AppError(QStringLiteral("Book not found"));
        BookDetails details;
        details.book = Book::fromMap(rows.first());
        details.content = readBookContent(db, bookId);
        details.files = readBookFiles(db, bookId);
        return details;
    });
}

QFuture<BookOpening> DatabaseHelper::getBookOpening(qint64 bookId, int maxUnits)
{
    return run<BookOpening>([bookId, maxUnits](sqlite3 *db) {
        const QList<Row> rows
            = Sql::queryTable(db, QStringLiteral("Book"), QStringLiteral("Id = ?"), {bookId}, QString(), 1);
        if (rows.isEmpty())
            throw AppError(QStringLiteral("Book not found"));
        BookOpening opening;
        opening.book = Book::fromMap(rows.first());
        // Only the Id is selected, so the text is not loaded here. The start of the text is then
        // read by BookContent's own Id, which is not the bookId.
        const QList<Row> content
            = Sql::query(db, QStringLiteral("SELECT Id FROM BookContent WHERE BookId = ? LIMIT 1"), {bookId});
        if (content.isEmpty()) {
            // With no text row there is nothing further to fetch, so the opening counts as whole
            // and its text stays as constructed.
            opening.wholeText = true;
            return opening;
        }
        const Sql::TextStart start = Sql::readTextStart(
            db, "BookContent", "Text", content.first().value(QStringLiteral("Id")).toLongLong(), maxUnits);
        opening.text = start.text;
        opening.wholeText = start.whole;
        return opening;
    });
}

// Gives nullopt both for an unknown book and for a book without a text; getBookDetails is the one
// that tells them apart, by throwing for the first.
QFuture<std::optional<BookContent>> DatabaseHelper::getBookContent(qint64 bookId)
{
    return run<std::optional<BookContent>>([bookId](sqlite3 *db) { return readBookContent(db, bookId); });
}

QFuture<QList<BookFile>> DatabaseHelper::getBookFiles(qint64 bookId)
{
    return run<QList<BookFile>>([bookId](sqlite3 *db) { return readBookFiles(db, bookId); });
}
