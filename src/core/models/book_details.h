#pragma once

#include "models/book.h"
#include "models/book_content.h"
#include "models/book_file.h"

#include <QList>
#include <optional>

// Everything the book reader loads for one book.
struct BookDetails
{
    Book book;
    std::optional<BookContent> content; // absent for a book without text
    QList<BookFile> files;

    friend bool operator==(const BookDetails &, const BookDetails &) = default;
};

// The start of a book, read without the rest of its text, for showing a
// long book while the whole of it is read.
struct BookOpening
{
    Book book;
    QString text;           // whole lines only (no line feed at its end)
    bool wholeText = false; // the text has nothing more
};
