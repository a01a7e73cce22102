// The post catalogue: categories, posts, their annotations and attachments.
#include "data/database_helper.h"
#include "data/sql.h"

namespace {
// A post row without its attachments and annotations.
Post readPost(const Row &row)
{
    return Post::fromMap(row);
}
}

// A root is a category with no ParentId. An unknown language code makes the subquery NULL, and a
// comparison with NULL is never true, so the list comes back empty.
QFuture<QList<PostCategory>> DatabaseHelper::getRootCategories(const QString &languageCode)
{
    return run<QList<PostCategory>>([languageCode](sqlite3 *db) {
        return PostCategory::fromMapList(Sql::query(
            db,
            QStringLiteral("SELECT c.* FROM PostCategory c"
                           " WHERE c.ParentId IS NULL"
                           " AND c.LanguageId = (SELECT Id FROM Language WHERE UniqueSeoCode = ?)"
                           " AND c.Deleted = 0 AND c.Publish = 1"
                           " ORDER BY c.DisplayOrder ASC"),
            {languageCode}));
    });
}

// Unlike the root and subcategory lists, this one keeps deleted and unpublished categories and
// sets no order, so a caller that shows them has to filter and sort for itself.
QFuture<QList<PostCategory>> DatabaseHelper::getAllCategories(const QString &languageCode)
{
    return run<QList<PostCategory>>([languageCode](sqlite3 *db) {
        return PostCategory::fromMapList(Sql::query(
            db,
            QStringLiteral("SELECT c.* FROM PostCategory c"
                           " WHERE c.LanguageId = (SELECT Id FROM Language WHERE UniqueSeoCode = ?)"),
            {languageCode}));
    });
}

// Goes one level down only. The filters apply to the children and not to the parent, so the
// published children of a hidden category are still returned.
QFuture<QList<PostCategory>> DatabaseHelper::getSubcategories(qint64 parentId)
{
    return run<QList<PostCategory>>([parentId](sqlite3 *db) {
        return PostCategory::fromMapList(
            Sql::query(db,
                       QStringLiteral("SELECT c.* FROM PostCategory c"
                                      " WHERE c.ParentId = ? AND c.Deleted = 0 AND c.Publish = 1"
                                      " ORDER BY c.DisplayOrder ASC"),
                       {parentId}));
    });
}

QFuture<QList<Post>> DatabaseHelper::getPostsByCategory(qint64 categoryId)
{
    return run<QList<Post>>([categoryId](sqlite3 *db) {
        // The list never reads bodies: a one-space constant stands in.
        const QList<Row> rows = Sql::query(
            db,
            QStringLiteral("SELECT p.Id, p.Title, p.CategoryId, ' ' AS Body, p.CreatedOn, p.EditedOn,"
                           " p.DisplayOrder, p.Deleted, p.Publish, p.LanguageId, p.Flags"
                           " FROM Post p"
                           " WHERE p.categoryId = ? AND p.Deleted = 0 AND p.Publish = 1"
                           " ORDER BY p.DisplayOrder ASC"),
            {categoryId});
        return RowValue::readAll(rows, &readPost);
    });
}

// Looks the post up by Id alone: a deleted or unpublished post is returned too, with its flags in
// the row. This is the reader here that fills in the attachments and annotations; the lists and
// neighbours leave them out.
QFuture<std::optional<Post>> DatabaseHelper::getPostDetailsById(qint64 postId)
{
    return run<std::optional<Post>>([postId](sqlite3 *db) -> std::optional<Post> {
        const QList<Row> rows = Sql::query(db, QStringLiteral("SELECT p.* FROM Post p WHERE p.Id = ?"), {postId});
        if (rows.isEmpty())
            return std::nullopt;
        const Row &row = rows.first();
        // The Id goes through the checked reader before it is used as the key of the two further
        // reads, so a row without a usable Id fails here and not as a post with no files.
        const qint64 id = RowValue::requireInt(row, QStringLiteral("Id"), "Post");
        QList<PostFile> files = readPostFiles(db, id);
        QList<TextEntity> entities = readTextEntitiesForPost(db, id);
        return Post::fromMap(row, std::move(files), std::move(entities));
    });
}

QFuture<PostOpening> DatabaseHelper::getPostOpening(qint64 postId, int maxUnits)
{
    return run<PostOpening>([postId, maxUnits](sqlite3 *db) {
        PostOpening opening;
        // The rowid is fetched next to the title because the body is read by rowid further down,
        // and the body itself stays out of this query.
        const QList<Row> rows
            = Sql::query(db, QStringLiteral("SELECT rowid AS r, Title FROM Post WHERE Id = ? LIMIT 1"), {postId});
        // An unknown post is an ordinary result here, not an exception as in getBookOpening:
        // callers have to check found, which is set only past this point.
        if (rows.isEmpty())
            return opening;
        opening.found = true;
        // Read leniently: a NULL title becomes an empty string and does not fail the opening.
        opening.title = rows.first().value(QStringLiteral("Title")).toString();
        opening.textEntities = readTextEntitiesForPost(db, postId);
        const Sql::TextStart start = Sql::readTextStart(
            db, "Post", "Body", rows.first().value(QStringLiteral("r")).toLongLong(), maxUnits);
        opening.text = start.text;
        opening.wholeText = start.whole;
        return opening;
    });
}

// The Id decides which posts qualify and DisplayOrder which of them is taken. After post 5, with
// post 6 at order 30 and post 9 at order 10, the result is post 9. At the end of the category it
// is nullopt.
QFuture<std::optional<Post>> DatabaseHelper::getNextPost(qint64 postId, qint64 categoryId)
{
    return run<std::optional<Post>>([postId, categoryId](sqlite3 *db) {
        return RowValue::readFirst(
            Sql::queryTable(db, QStringLiteral("Post"),
                QStringLiteral("Id > ? AND CategoryId = ? AND Publish = 1 AND Deleted = 0"),
                {postId, categoryId}, QStringLiteral("DisplayOrder ASC"), 1),
            &readPost);
    });
}

// Mirrors getNextPost with both the comparison and the sort reversed: among the smaller Ids, the
// post with the highest DisplayOrder is taken.
QFuture<std::optional<Post>> DatabaseHelper::getPreviousPost(qint64 postId, qint64 categoryId)
{
    return run<std::optional<Post>>([postId, categoryId](sqlite3 *db) {
        return RowValue::readFirst(
            Sql::queryTable(db, QStringLiteral("Post"),
                QStringLiteral("Id < ? AND CategoryId = ? AND Publish = 1 AND Deleted = 0"),
                {postId, categoryId}, QStringLiteral("DisplayOrder DESC"), 1),
            &readPost);
    });
}

namespace {
// The first neighbour of a post in its category by the same rules as
// getNextPost and getPreviousPost, reading only its id and title.
std::optional<PostLink> readPostLink(sqlite3 *db, const QString &where, const QString &order, qint64 postId,
                                     qint64 categoryId)
{
    // The where and order texts become part of the SQL, so they must be fixed strings from this
    // file, never input. The where text needs exactly two placeholders, the post's Id first and
    // the category second, to match the bound list.
    const QList<Row> rows = Sql::query(db,
                                       QStringLiteral("SELECT Id, Title FROM Post WHERE ") + where
                                           + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT 1"),
                                       {postId, categoryId});
    if (rows.isEmpty())
        return std::nullopt;
    return PostLink{rows.first().value(QStringLiteral("Id")).toLongLong(),
                    rows.first().value(QStringLiteral("Title")).toString()};
}
} // namespace

// Repeats the condition and order of getNextPost; a change to one has to be made in the other, or
// the link shown would name a different post from the one opened.
QFuture<std::optional<PostLink>> DatabaseHelper::getNextPostLink(qint64 postId, qint64 categoryId)
{
    return run<std::optional<PostLink>>([postId, categoryId](sqlite3 *db) {
        return readPostLink(db, QStringLiteral("Id > ? AND CategoryId = ? AND Publish = 1 AND Deleted = 0"),
                            QStringLiteral("DisplayOrder ASC"), postId, categoryId);
    });
}

// Has to stay in step with getPreviousPost in the same way, including the descending order.
QFuture<std::optional<PostLink>> DatabaseHelper::getPreviousPostLink(qint64 postId, qint64 categoryId)
{
    return run<std::optional<PostLink>>([postId, categoryId](sqlite3 *db) {
        return readPostLink(db, QStringLiteral("Id < ? AND CategoryId = ? AND Publish = 1 AND Deleted = 0"),
                            QStringLiteral("DisplayOrder DESC"), postId, categoryId);
    });
}

// TextEntity rows are keyed by a kind and a number, so the EntityName condition keeps out
// annotations that belong to another kind of record with the same number.
QList<TextEntity> DatabaseHelper::readTextEntitiesForPost(sqlite3 *db, qint64 postId)
{
    return TextEntity::fromMapList(Sql::queryTable(db, QStringLiteral("TextEntity"),
                                                   QStringLiteral("EntityName = ? AND EntityId = ?"),
                                                   {QStringLiteral("Post"), postId}));
}

// PostFile::fromMap takes the whole list of rows here, not a single row as Post::fromMap does. A
// post without attachments gives an empty list.
QList<PostFile> DatabaseHelper::readPostFiles(sqlite3 *db, qint64 postId)
{
    return PostFile::fromMap(Sql::queryTable(db, QStringLiteral("PostFile"), QStringLiteral("PostId = ?"), {postId}));
}

// Runs the same reader as getPostDetailsById in a job of its own. It does not check that the post
// exists, so an unknown Id looks the same as a post without annotations.
QFuture<QList<TextEntity>> DatabaseHelper::getTextEntitiesForPost(qint64 postId)
{
    return run<QList<TextEntity>>([postId](sqlite3 *db) { return readTextEntitiesForPost(db, postId); });
}

QFuture<QList<PostFile>> DatabaseHelper::getPostFiles(qint64 postId)
{
    return run<QList<PostFile>>([postId](sqlite3 *db) { return readPostFiles(db, postId); });
}
