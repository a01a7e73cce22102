// Attachment records made from other kinds of file rows.
#include "helper/app_utils.h"

// PostId carries the book's id here. A file without an Id gets 0, and one without an address gets
// an empty text.
QList<PostFile> AppUtils::fromBookFiles(const QList<BookFile> &files)
{
    QList<PostFile> out;
    out.reserve(files.size());
    for (const BookFile &f : files) {
        PostFile p;
        p.Id = f.Id.value_or(0);
        p.PostId = f.BookId;
        p.DisplayOrder = f.DisplayOrder;
        p.Title = f.Name;
        p.UrlAddress = f.UrlAddress.value_or(QString());
        out.append(std::move(p));
    }
    return out;
}
