/*
 * Holds the content database's layout as data and turns it into SQL. The helpers i() and t() make
 * integer and text columns, tables() assembles them into one list, and createStatements() walks
 * that list to write one statement per table. Tables and columns come out in the order they are
 * listed, so a column added to the list reaches the SQL with no other change.
 */
#include "content_schema.h"

namespace ContentSchema {

namespace {
Column i(const char *name, bool required = true)
{
    return {QString::fromLatin1(name), Kind::Integer, required};
}
Column t(const char *name, bool required = true)
{
    return {QString::fromLatin1(name), Kind::Text, required};
}
// Stands in the place of `required`, so that t("Url", null) reads as a column that may be null; a
// column without it is required.
constexpr bool null = false;
}

const QList<Table> &tables()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later calls cost nothing.
    static const QList<Table> all{
        {QStringLiteral("Language"), {i("Id"), t("UniqueSeoCode")}},
        {QStringLiteral("PostCategory"),
         {i("Id"), t("Name"), t("Description"), t("CreatedOn"), t("EditedOn", null), i("DisplayOrder"),
          i("Deleted"), i("Publish"), i("ParentId", null), t("UrlAddress", null), i("LanguageId"), i("Flags")}},
        {QStringLiteral("Post"),
         {i("Id"), t("Title"), i("CategoryId"), t("Body"), t("CreatedOn"), t("EditedOn", null), i("DisplayOrder"),
          i("Deleted"), i("Publish"), i("LanguageId"), i("Flags")}},
        {QStringLiteral("PostFile"), {i("Id"), i("PostId"), i("DisplayOrder"), t("Title"), t("UrlAddress", null)}},
        {QStringLiteral("TextEntity"),
         {i("Id"), t("EntityName"), i("EntityId"), t("Type"), i("Offset"), i("Length"), t("Url", null)}},
        {QStringLiteral("Book"),
         {i("Id"), i("AuthorId"), t("Name"), t("Description"), t("CreatedOn"), t("EditedOn", null),
          t("ReleaseDate"), i("LanguageId"), i("IsMain"), i("DisplayOrder"), t("UrlAddress", null)}},
        {QStringLiteral("CategoryBook"), {i("BookId"), i("BookCategoryId"), i("DisplayOrder")}},
        {QStringLiteral("BookCategory"),
         {i("Id", null), t("Name"), t("Description", null), i("LanguageId"), i("ParentId", null),
          i("DisplayOrder")}},
        {QStringLiteral("Author"),
         {i("Id", null), t("FirstName"), t("LastName"), t("CreatedOn"), t("EditedOn", null), t("Bio"),
          t("Academy", null), t("BirthDate", null), t("Nationality", null), t("Religion", null),
          t("Gender", null), i("LanguageId"), i("DisplayOrder"), t("UrlAddress", null)}},
        {QStringLiteral("BookContent"),
         {i("Id"), t("Name"), i("BookId"), t("CreatedOn"), t("EditedOn", null), i("DisplayOrder"), t("Text"),
          t("Subjects", null), t("FootNotes", null), t("Version")}},
        {QStringLiteral("BookFile"),
         {i("Id", null), t("Name"), t("CreatedOn"), t("EditedOn", null), i("DisplayOrder"), i("BookId"),
          t("Type", null), t("UrlAddress", null), t("Version", null)}},
        {QStringLiteral("MafatihSection"), {i("Id", null), t("Text"), i("LanguageId")}},
        {QStringLiteral("MafatihTopic"),
         {i("Id", null), t("Text"), i("MafatihSectionId"), i("Type"), i("DisplayOrder")}},
        {QStringLiteral("MafatihContent"),
         {i("Id", null), i("MafatihTopicId"), t("Text"), t("Translate", null), i("DisplayOrder"), i("Type")}},
        {QStringLiteral("NormalizedContent"),
         {i("Id", null), i("EntityId"), t("EntityName"), t("Content"), t("CreatedOn"), t("EditedOn", null),
          i("LanguageId")}},
    };
    return all;
}

QString createStatements(bool strict)
{
    QString sql;
    for (const Table &table : tables()) {
        QStringList defs;
        for (const Column &c : table.columns) {
            // The quotes keep a name such as Offset or Text from being read as an SQL keyword.
            QString def = u'"' + c.name + u'"';
            // Neither `required` nor `strict` is looked at for this column, so i("Id") and i("Id",
            // null) give the same definition. SQLite makes such a column the row's own number: it
            // fills in a null on insert and refuses a value that is not an integer, in the
            // fixtures too.
            if (c.name == QLatin1String("Id")) {
                // Every table but the join table has an integer key named Id.
                def += QStringLiteral(" INTEGER PRIMARY KEY");
            } else if (strict) {
                const bool integer = c.kind == Kind::Integer;
                def += integer ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT");
                if (c.required)
                    def += QStringLiteral(" NOT NULL");
                // A declared type alone does not stop SQLite from storing 'abc' in an INTEGER
                // column; the check does. 'null' is let through for every column, because NOT NULL
                // above already decides whether null may stand. A required Length becomes "Length"
                // INTEGER NOT NULL CHECK (typeof("Length") IN ('integer', 'null')).
                def += QStringLiteral(" CHECK (typeof(\"%1\") IN ('%2', 'null'))")
                           .arg(c.name, integer ? QStringLiteral("integer") : QStringLiteral("text"));
            }
            // Without `strict` a column has no declared type, so no value is
            // converted on the way in.
            defs << def;
        }
        // Without `strict`, the join table comes out as CREATE TABLE "CategoryBook" ("BookId",
        // "BookCategoryId", "DisplayOrder"); and a line break.
        sql += QStringLiteral("CREATE TABLE \"%1\" (%2);\n").arg(table.name, defs.join(QStringLiteral(", ")));
    }
    return sql;
}

} // namespace ContentSchema
