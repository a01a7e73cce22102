/*
 * Fills a content database from a folder of text and JSON sources, with one subfolder for each
 * language. The run writes the language rows, then each language's posts and library, and last the
 * Persian prayer book. Parents are inserted before their children, whose rows carry the parent's
 * rowid. The free functions parse and check source text and throw GeneratorError with the path and
 * line; the nested Impl catches these around each source, so that one run can report faults from
 * many files. Figures about what was written are added up along the way.
 */
#include "development_content.h"

#include "config/preferences.h"
#include "content_database.h"
#include "generator_error.h"
#include "helper/iso_date_time.h"
#include "helper/text_normalizer.h"
#include "inline_markup.h"
#include "models/post_file.h"
#include "quran_source.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

// Folder names as well as the values stored in the Language table; the order here is the order in
// which languages are inserted and read.
const QStringList kLanguages{QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")};

// Shifts each decimal digit to the Arabic-Indic block: 12 becomes U+0661 U+0662. Only for numbers
// of zero or more, as a minus sign would be shifted too.
QString arabicDigits(int n)
{
    QString s = QString::number(n);
    for (QChar &c : s)
        c = QChar(0x0660 + (c.unicode() - u'0'));
    return s;
}

// A source file as lines, without line ends; numbered from 1 by the callers.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw GeneratorError(path, 0, f.errorString());
    QString text = QString::fromUtf8(f.readAll());
    // A byte-order mark that stayed would become part of the first header key, which readHeader
    // would then refuse as unknown.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A file ending in a newline splits into one empty piece too many: "a\nb\n" gives a, b and an
    // empty string. Just that one is dropped, so blank lines before it still count, and an empty
    // file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QJsonArray readJsonArray(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw GeneratorError(path, 0, f.errorString());
    const QByteArray bytes = f.readAll();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const int line = int(bytes.left(error.offset).count('\n')) + 1;
        throw GeneratorError(path, line, error.errorString());
    }
    if (!doc.isArray())
        throw GeneratorError(path, 1, QStringLiteral("expected a JSON array"));
    return doc.array();
}

// The header of a post or book file: "key: value" lines up to "---".
struct Header
{
    QMultiHash<QString, std::pair<QString, int>> values; // key -> (value, line)
    int bodyStart = 0;                                  // index of the first body line
};

// Reads up to the first "---" and refuses anything that is not "key: value", blank lines included.
// A key has to be in one of the two sets: those in `single` may occur once, those in `repeated`
// any number of times. Each value is stored with its line number so that later checks can point at
// it.
Header readHeader(const QStringList &lines, const QString &file, const QSet<QString> &single,
                  const QSet<QString> &repeated)
{
    Header h;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == QLatin1String("---")) {
            // An index from 0 for the first body line, which is also the number, counted from 1,
            // of the "---" line itself. Error messages use it both ways.
            h.bodyStart = i + 1;
            return h;
        }
        // Splits at the first colon, so a value may contain more of them: "title: A: B" gives the
        // value "A: B". A colon at the very start leaves no key and is refused like a missing one.
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            throw GeneratorError(file, i + 1, QStringLiteral("expected \"key: value\" or ---, found: ") + line);
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (!single.contains(key) && !repeated.contains(key))
            throw GeneratorError(file, i + 1, QStringLiteral("unknown header key: ") + key);
        if (single.contains(key) && h.values.contains(key))
            throw GeneratorError(file, i + 1, QStringLiteral("header key given twice: ") + key);
        h.values.insert(key, {value, i + 1});
    }
    throw GeneratorError(file, int(lines.size()), QStringLiteral("no --- line after the header"));
}

QString required(const Header &h, const QString &key, const QString &file)
{
    if (!h.values.contains(key) || h.values.value(key).first.isEmpty())
        throw GeneratorError(file, 1, QStringLiteral("header lacks ") + key);
    return h.values.value(key).first;
}

std::optional<QString> optionalValue(const Header &h, const QString &key)
{
    if (!h.values.contains(key) || h.values.value(key).first.isEmpty())
        return std::nullopt;
    return h.values.value(key).first;
}

QList<std::pair<QString, int>> repeatedValues(const Header &h, const QString &key)
{
    QList<std::pair<QString, int>> list = h.values.values(key);
    // QMultiHash does not return the values of one key in the order of the file, so they are
    // sorted by line. Callers number attachments by this order.
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return list;
}

qint64 integerValue(const QString &text, const QString &file, int line, const QString &what)
{
    bool ok = false;
    // The whole text has to be a decimal number: "12" passes, while "12a" and "1.5" are refused.
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        throw GeneratorError(file, line, what + QStringLiteral(" is not an integer: ") + text);
    return v;
}

// Checks the text and hands it back unchanged, so the database holds the date as the source wrote
// it.
QString dateValue(const QString &text, const QString &file, int line, const QString &what)
{
    if (!IsoDateTime::parse(text))
        throw GeneratorError(file, line, what + QStringLiteral(" is not a date-time: ") + text);
    return text;
}

// An absent value becomes an invalid QVariant, which ContentDatabase::insert binds as NULL; an
// empty QString would be stored as empty text instead.
QVariant orNull(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// "title | address" and the like, split and trimmed; exactly `parts` pieces.
QStringList splitBar(const QString &value, int parts, const QString &file, int line)
{
    QStringList p = value.split(u'|');
    for (QString &s : p)
        s = s.trimmed();
    // Only the first piece has to be non-empty. "Title | | /a.pdf" is accepted for three parts,
    // with an empty middle that the caller deals with.
    if (p.size() != parts || p.first().isEmpty())
        throw GeneratorError(file, line, QStringLiteral("expected %1 parts separated by |: ").arg(parts) + value);
    return p;
}

} // namespace

// The working state of one run. It exists only inside run(), so the reference to the owner stays
// valid, and `errors` becomes the run's result.
struct DevelopmentContent::Impl
{
    DevelopmentContent &self;
    QStringList errors;
    QString contentServer = Preferences::contentServerBaseUrl();
    QString fileServer = Preferences::fileServerBaseUrl();

    ContentDatabase &db() { return self.m_db; }
    // Keys join the language and a label, such as "fa posts published"; a figure that was not
    // there yet starts from zero.
    void count(const QString &lang, const QString &what, qint64 n = 1) { self.m_figures[lang + u' ' + what] += n; }

    // Runs one source's work; a fault is recorded and the rest goes on.
    template<class F>
    void guarded(F &&work)
    {
        // Only GeneratorError is caught; an exception of an unrelated type ends the run. Nothing
        // is rolled back: rows inserted before the fault stay in the database, so the content is
        // complete only when the returned list is empty.
        try {
            work();
        } catch (const GeneratorError &e) {
            errors << QString::fromUtf8(e.what());
        }
    }

    // Appends the verses of a directive as lines: the Arabic with its number,
    // then, for English, the package's translation.
    void appendVerses(const QuranRange &r, const QString &lang, QStringList &out)
    {
        // Both ends of the range are included. Verses 2 to 4 add three lines, or six for English,
        // where each Arabic line is followed by its translation ending in "(surah:verse)".
        for (int v = r.from; v <= r.to; ++v) {
            const QuranSource::Verse &verse = self.m_quran.verse(r.surah, v);
            out << verse.arabic + QStringLiteral(" \uFD3F") + arabicDigits(v) + QStringLiteral("\uFD3E");
            if (lang == QLatin1String("en"))
                out << verse.english + QStringLiteral(" (%1:%2)").arg(r.surah).arg(v);
        }
    }

    // Stores the normalized text together with the entity name and id that lead back to its row,
    // ("Post", id) or ("BookContent", id). That row has to be inserted first, as its rowid is
    // needed here.
    void index(qint64 entityId, const QString &entityName, const QString &text, const QString &created,
               const std::optional<QString> &edited, qint64 languageId)
    {
        db().insert(QStringLiteral("NormalizedContent"),
                    {QVariant(), entityId, entityName, TextNormalizer::normalize(text), created, orNull(edited),
                     languageId});
    }

    // ---- posts ---------------------------------------------------------------

    struct CategoryNode
    {
        QString key;
        qint64 id;
        int line;
    };

    // Goes through the tree depth first, inserting a node and then its children with the new rowid
    // as their parent. `out` collects the nodes in that order for readPosts. `keys` spans the
    // whole tree of a language, so a key used again at another level is refused too: it names a
    // folder of posts, which can belong to one category only.
    void readCategories(const QString &lang, qint64 languageId, const QJsonArray &nodes,
                        std::optional<qint64> parentId, const QString &file, QList<CategoryNode> &out,
                        QSet<QString> &keys, int depth)
    {
        for (const QJsonValue &n : nodes) {
            // An array element that is not an object turns into an empty one and fails the key
            // check below.
            const QJsonObject o = n.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            const QString where = file + QStringLiteral(" (category ") + key + u')';
            if (key.isEmpty() || keys.contains(key))
                throw GeneratorError(where, 0, QStringLiteral("missing or repeated key"));
            keys.insert(key);
            const QString name = o.value(QStringLiteral("name")).toString();
            const QString description = o.value(QStringLiteral("description")).toString();
            const QString created = o.value(QStringLiteral("created")).toString();
            if (name.isEmpty() || !o.value(QStringLiteral("order")).isDouble())
                throw GeneratorError(where, 0, QStringLiteral("name and order are required"));
            dateValue(created, where, 0, QStringLiteral("created"));
            std::optional<QString> edited;
            if (o.value(QStringLiteral("edited")).isString())
                edited = dateValue(o.value(QStringLiteral("edited")).toString(), where, 0, QStringLiteral("edited"));
            // A category without a status is published. The pair of flags written below is 0 and 1
            // for published, 0 and 0 for a draft, 1 and 1 for deleted.
            const QString status = o.value(QStringLiteral("status")).toString(QStringLiteral("published"));
            if (status != QLatin1String("published") && status != QLatin1String("draft")
                && status != QLatin1String("deleted"))
                throw GeneratorError(where, 0, QStringLiteral("unknown status: ") + status);
            std::optional<QString> url;
            // The source gives just the file name; the stored address is complete, so it depends
            // on the content server set when the database is generated.
            if (o.value(QStringLiteral("picture")).isString())
                url = contentServer + QStringLiteral("/uploads/images/categories/")
                      + o.value(QStringLiteral("picture")).toString();
            const qint64 id = db().insert(
                QStringLiteral("PostCategory"),
                {QVariant(), name, description, created, orNull(edited), o.value(QStringLiteral("order")).toInteger(),
                 status == QLatin1String("deleted") ? 1 : 0, status == QLatin1String("draft") ? 0 : 1,
                 parentId ? QVariant(*parentId) : QVariant(), orNull(url), languageId, 0});
            // Root or child is counted for each node; below the root a second figure counts nodes
            // by depth, the children of a root being level 1.
            count(lang, parentId ? QStringLiteral("categories child") : QStringLiteral("categories root"));
            if (depth > 0)
                count(lang, QStringLiteral("categories level %1").arg(depth));
            out.append({key, id, 0});
            // A node without children yields an empty array, which ends the recursion.
            readCategories(lang, languageId, o.value(QStringLiteral("children")).toArray(), id, file, out, keys,
                           depth + 1);
        }
    }

    // Turns one file into a Post row, with rows for its annotations, its attachments and its
    // search text. Header and body are checked in full before the first insert, because the other
    // rows need the post's rowid.
    void readPost(const QString &lang, qint64 languageId, qint64 categoryId, const QString &path)
    {
        const QStringList lines = readLines(path);
        const Header h = readHeader(lines, path,
                                    {QStringLiteral("title"), QStringLiteral("order"), QStringLiteral("created"),
                                     QStringLiteral("edited"), QStringLiteral("status")},
                                    {QStringLiteral("file")});
        const QString title = required(h, QStringLiteral("title"), path);
        const qint64 order = integerValue(required(h, QStringLiteral("order"), path), path,
                                          h.values.value(QStringLiteral("order")).second, QStringLiteral("order"));
        const QString created = dateValue(required(h, QStringLiteral("created"), path), path,
                                          h.values.value(QStringLiteral("created")).second, QStringLiteral("created"));
        std::optional<QString> edited = optionalValue(h, QStringLiteral("edited"));
        if (edited)
            dateValue(*edited, path, h.values.value(QStringLiteral("edited")).second, QStringLiteral("edited"));
        const QString status = optionalValue(h, QStringLiteral("status")).value_or(QStringLiteral("published"));
        if (status != QLatin1String("published") && status != QLatin1String("draft")
            && status != QLatin1String("deleted"))
            throw GeneratorError(path, h.values.value(QStringLiteral("status")).second,
                                 QStringLiteral("unknown status: ") + status);

        // The body: blank lines at both ends dropped, directives expanded,
        // markup turned into annotations.
        int first = h.bodyStart, last = int(lines.size()) - 1;
        while (first <= last && lines.at(first).trimmed().isEmpty())
            ++first;
        while (last >= first && lines.at(last).trimmed().isEmpty())
            --last;
        // A body of blank lines only lets `first` run past `last`. The line reported is that of
        // the "---".
        if (first > last)
            throw GeneratorError(path, h.bodyStart, QStringLiteral("empty body"));
        QString body;
        QList<Annotation> annotations;
        for (int i = first; i <= last; ++i) {
            // The separator goes in front of each line but the first, so the body has no newline
            // at its end. It is added before appendLine gets the body, which then already holds
            // everything that precedes the line.
            if (i > first)
                body += u'\n';
            QuranRange range;
            // A directive is replaced by its verses, joined with newlines as one piece. These do
            // not pass through InlineMarkup, so brackets or signs in a verse are not taken for
            // markup.
            if (parseQuranDirective(lines.at(i), self.m_quran, path, i + 1, &range)) {
                QStringList verses;
                appendVerses(range, lang, verses);
                body += verses.join(u'\n');
                continue;
            }
            InlineMarkup::appendLine(lines.at(i), path, i + 1, body, annotations);
        }

        const qint64 id = db().insert(QStringLiteral("Post"),
                                      {QVariant(), title, categoryId, body, created, orNull(edited), order,
                                       status == QLatin1String("deleted") ? 1 : 0,
                                       status == QLatin1String("draft") ? 0 : 1, languageId, 0});
        // Annotations are collected while the body is built but written only now, as each row
        // names the post's rowid.
        for (const Annotation &a : annotations) {
            db().insert(QStringLiteral("TextEntity"), {QVariant(), QStringLiteral("Post"), id, a.type, a.offset,
                                                       a.length, orNull(a.url)});
            count(lang, QStringLiteral("annotations ") + a.type);
            // A link to a feed is counted twice: once among all the links above and once more
            // under a figure of its own.
            if (a.type == QLatin1String("link") && a.url
                && (a.url->endsWith(QLatin1String("/feed")) || a.url->endsWith(QLatin1String("/feed/"))))
                count(lang, QStringLiteral("annotations link to a feed"));
        }
        // Numbers the attachments from 1 in the order of their header lines.
        int fileOrder = 0;
        for (const auto &[value, line] : repeatedValues(h, QStringLiteral("file"))) {
            const QStringList p = splitBar(value, 2, path, line);
            QString address = p.at(1);
            // The file server resolves addresses against /DataFiles/file/:
            // a source that writes that path out is stored relative to it.
            static const QString prefix = QStringLiteral("/DataFiles/file/");
            // Cuts one character less than the prefix so that the leading slash stays:
            // "/DataFiles/file/a/b.mp3" is stored as "/a/b.mp3".
            if (address.startsWith(prefix))
                address = address.mid(prefix.size() - 1);
            db().insert(QStringLiteral("PostFile"), {QVariant(), id, ++fileOrder, p.at(0), address});
            // A throwaway object, so that the figures sort attachments by PostFile's own rule for
            // file types, applied to the resolved address.
            PostFile probe;
            probe.UrlAddress = PostFile::resolveAddress(address);
            count(lang, QStringLiteral("attachments ") + probe.fileType());
        }
        // The title goes in as a first line of its own, so a search finds words of the title as
        // well as of the body.
        index(id, QStringLiteral("Post"), title + u'\n' + body, created, edited, languageId);
        count(lang, QStringLiteral("posts ") + status);
        if (body.size() > 50 * 1024)
            count(lang, QStringLiteral("posts over 50 KB"));
        count(lang, QStringLiteral("posts text bytes"), body.toUtf8().size());
    }

    void readPosts(const QString &lang, qint64 languageId)
    {
        const QString dir = self.m_dir + u'/' + lang;
        const QString file = dir + QStringLiteral("/categories.json");
        QList<CategoryNode> categories;
        QSet<QString> keys;
        // `categories` and `keys` are filled by reference, so after a fault they still hold the
        // nodes read before it, and the posts of those are read. Folders of the remaining
        // categories are then reported below as having no key.
        guarded([&] { readCategories(lang, languageId, readJsonArray(file), std::nullopt, file, categories, keys, 0); });

        const QDir posts(dir + QStringLiteral("/posts"));
        for (const QString &folder : posts.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!keys.contains(folder))
                errors << posts.filePath(folder) + QStringLiteral(": no category has the key ") + folder;
        for (const CategoryNode &c : categories) {
            // A category may have no folder: the listings are then empty and nothing is reported.
            const QDir folder(posts.filePath(c.key));
            // Each post is guarded on its own, so a bad file costs that post and not the others in
            // the folder. Sorting by name fixes the order of insertion.
            for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
                guarded([&] { readPost(lang, languageId, c.id, folder.filePath(name)); });
            for (const QString &name : folder.entryList(QDir::Files))
                if (!name.endsWith(QLatin1String(".txt")))
                    errors << folder.filePath(name) + QStringLiteral(": not a post file (*.txt)");
        }
    }

    // ---- library -------------------------------------------------------------

    void readBookCategories(const QString &lang, qint64 languageId, const QJsonArray &nodes,
                            std::optional<qint64> parentId, const QString &file, QHash<QString, qint64> &ids)
    {
        for (const QJsonValue &n : nodes) {
            const QJsonObject o = n.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            const QString where = file + QStringLiteral(" (category ") + key + u')';
            if (key.isEmpty() || ids.contains(key))
                throw GeneratorError(where, 0, QStringLiteral("missing or repeated key"));
            const QString name = o.value(QStringLiteral("name")).toString();
            if (name.isEmpty() || !o.value(QStringLiteral("order")).isDouble())
                throw GeneratorError(where, 0, QStringLiteral("name and order are required"));
            std::optional<QString> description;
            if (o.value(QStringLiteral("description")).isString())
                description = o.value(QStringLiteral("description")).toString();
            const qint64 id = db().insert(QStringLiteral("BookCategory"),
                                          {QVariant(), name, orNull(description), languageId,
                                           parentId ? QVariant(*parentId) : QVariant(),
                                           o.value(QStringLiteral("order")).toInteger()});
            ids.insert(key, id);
            count(lang, parentId ? QStringLiteral("book categories child") : QStringLiteral("book categories top"));
            readBookCategories(lang, languageId, o.value(QStringLiteral("children")).toArray(), id, file, ids);
        }
    }

    QHash<QString, qint64> readAuthors(const QString &lang, qint64 languageId, const QString &file)
    {
        // Returned by value, so a fault in one author leaves the caller's map empty and the books
        // then fail their author look-up as well. The first message in the list is the one to mend
        // first.
        QHash<QString, qint64> ids;
        for (const QJsonValue &n : readJsonArray(file)) {
            const QJsonObject o = n.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            const QString where = file + QStringLiteral(" (author ") + key + u')';
            if (key.isEmpty() || ids.contains(key))
                throw GeneratorError(where, 0, QStringLiteral("missing or repeated key"));
            // Treats a missing field, one that is not a string and an empty string alike, so the
            // required fields need real text and the optional ones become NULL.
            auto text = [&](const char *k) -> std::optional<QString> {
                const QJsonValue v = o.value(QLatin1String(k));
                return v.isString() && !v.toString().isEmpty() ? std::optional(v.toString()) : std::nullopt;
            };
            if (!text("firstName") || !text("lastName") || !text("bio") || !o.value(QStringLiteral("order")).isDouble())
                throw GeneratorError(where, 0, QStringLiteral("firstName, lastName, bio and order are required"));
            std::optional<QString> picture = text("picture");
            if (picture)
                picture = contentServer + QStringLiteral("/uploads/images/authors/") + *picture;
            // An author without a creation date gets a fixed one, so that building twice from the
            // same sources gives the same row.
            const QString created = text("created").value_or(QStringLiteral("2023-01-15T09:00:00"));
            dateValue(created, where, 0, QStringLiteral("created"));
            ids.insert(key, db().insert(QStringLiteral("Author"),
                                        {QVariant(), *text("firstName"), *text("lastName"), created,
                                         orNull(text("edited")), *text("bio"), orNull(text("academy")),
                                         orNull(text("birthDate")), orNull(text("nationality")),
                                         orNull(text("religion")), orNull(text("gender")), languageId,
                                         o.value(QStringLiteral("order")).toInteger(), orNull(picture)}));
            count(lang, QStringLiteral("authors"));
        }
        return ids;
    }

    // Reads one book in four steps: header, text with headings and footnotes, the match of markers
    // and footnotes, then the rows. Authors and categories are given by key and have to have been
    // read before.
    void readBook(const QString &lang, qint64 languageId, const QString &path,
                  const QHash<QString, qint64> &authors, const QHash<QString, qint64> &categories)
    {
        const QStringList lines = readLines(path);
        const Header h = readHeader(
            lines, path,
            {QStringLiteral("name"), QStringLiteral("author"), QStringLiteral("categories"), QStringLiteral("order"),
             QStringLiteral("release"), QStringLiteral("created"), QStringLiteral("edited"),
             QStringLiteral("description"), QStringLiteral("cover"), QStringLiteral("version"), QStringLiteral("main")},
            {QStringLiteral("file")});
        // Gives the header line of a key for messages; 0 when the key is not there.
        auto lineOf = [&](const char *key) { return h.values.value(QLatin1String(key)).second; };
        const QString name = required(h, QStringLiteral("name"), path);
        const QString authorKey = required(h, QStringLiteral("author"), path);
        if (!authors.contains(authorKey))
            throw GeneratorError(path, lineOf("author"), QStringLiteral("no author has the key ") + authorKey);
        QList<qint64> categoryIds;
        // A comma-separated list such as "a, b"; spaces around a key are ignored, and one unknown
        // key refuses the whole book.
        for (const QString &k : required(h, QStringLiteral("categories"), path).split(u',')) {
            if (!categories.contains(k.trimmed()))
                throw GeneratorError(path, lineOf("categories"), QStringLiteral("no book category has the key ") + k);
            categoryIds << categories.value(k.trimmed());
        }
        const qint64 order = integerValue(required(h, QStringLiteral("order"), path), path, lineOf("order"),
                                          QStringLiteral("order"));
        const QString created = dateValue(required(h, QStringLiteral("created"), path), path, lineOf("created"),
                                          QStringLiteral("created"));
        const std::optional<QString> edited = optionalValue(h, QStringLiteral("edited"));
        // One version for the book, stored both with its text and with each of its files.
        const QString version = required(h, QStringLiteral("version"), path);
        const qint64 isMain = integerValue(required(h, QStringLiteral("main"), path), path, lineOf("main"),
                                           QStringLiteral("main"));
        std::optional<QString> cover = optionalValue(h, QStringLiteral("cover"));
        if (cover)
            cover = contentServer + QStringLiteral("/uploads/images/books/") + *cover;

        // The text: headings become subjects, footnote lines at the end
        // become the footnotes, directives expand to verses.
        QStringList text;
        QStringList subjects;
        QMap<qint64, QString> notes;
        QHash<qint64, int> noteLines;
        // Set by the first footnote line and not cleared again: from there to the end of the file
        // only footnotes and blank lines are accepted.
        bool inNotes = false;
        bool none = false;
        static const QRegularExpression noteLine(QStringLiteral(R"(^\[\^([0-9]+)\]:\s*(.*)$)"));
        for (int i = h.bodyStart; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            // "[^3]: See above" is stored under 3 as "[3] See above", the same form as the marker
            // in the text. The map sorts by number, so the footnotes may be written in any order.
            const QRegularExpressionMatch m = noteLine.match(line);
            if (m.hasMatch()) {
                inNotes = true;
                const qint64 n = m.captured(1).toLongLong();
                if (notes.contains(n))
                    throw GeneratorError(path, i + 1, QStringLiteral("footnote %1 given twice").arg(n));
                if (m.captured(2).trimmed().isEmpty())
                    throw GeneratorError(path, i + 1, QStringLiteral("footnote %1 is empty").arg(n));
                notes.insert(n, QStringLiteral("[%1] ").arg(n) + m.captured(2).trimmed());
                // Kept for the check further down, which can then name the line of a footnote that
                // no marker refers to.
                noteLines.insert(n, i + 1);
                continue;
            }
            if (inNotes) {
                if (line.trimmed().isEmpty())
                    continue;
                throw GeneratorError(path, i + 1, QStringLiteral("text after the footnotes"));
            }
            if (line.trimmed() == QLatin1String("@none")) {
                // Only noted here; whether the rest of the file is empty can be told once all
                // lines are read.
                none = true;
                continue;
            }
            QuranRange range;
            if (parseQuranDirective(line, self.m_quran, path, i + 1, &range)) {
                appendVerses(range, lang, text);
            } else if (line.startsWith(QLatin1String("## "))) {
                const QString heading = line.mid(3).trimmed();
                if (heading.isEmpty())
                    throw GeneratorError(path, i + 1, QStringLiteral("empty heading"));
                // Compared with earlier headings only, not with ordinary lines, so a heading's
                // text stands for one subject.
                if (subjects.contains(heading))
                    throw GeneratorError(path, i + 1, QStringLiteral("heading given twice: ") + heading);
                subjects << heading;
                // The same string goes into the subjects and into the text, without its "## ", so
                // a subject can be matched to its line.
                text << heading;
            } else {
                text << line;
            }
        }
        // Blank lines at both ends are dropped before the checks for an empty text; those between
        // paragraphs stay.
        while (!text.isEmpty() && text.first().trimmed().isEmpty())
            text.removeFirst();
        while (!text.isEmpty() && text.last().trimmed().isEmpty())
            text.removeLast();
        // "@none" next to any text or footnote is refused, and so is an empty text without it, so
        // a book cannot lose its text unnoticed.
        if (none && (!text.isEmpty() || !notes.isEmpty()))
            throw GeneratorError(path, h.bodyStart + 1, QStringLiteral("@none must be the whole text"));
        if (!none && text.isEmpty())
            throw GeneratorError(path, h.bodyStart + 1, QStringLiteral("empty text (write @none for a book without one)"));
        const QString body = text.join(u'\n');

        // Every marker has its footnote and every footnote its marker.
        static const QRegularExpression marker(QStringLiteral(R"(\[([0-9]+)\])"));
        // A set, since the same footnote may be referred to more than once. Any number in square
        // brackets counts as a marker, also in headings and in verses.
        QSet<qint64> used;
        for (int i = 0; i < text.size(); ++i) {
            auto it = marker.globalMatch(text.at(i));
            while (it.hasNext()) {
                const qint64 n = it.next().captured(1).toLongLong();
                used.insert(n);
                if (!notes.contains(n))
                    throw GeneratorError(path, 0, QStringLiteral("marker [%1] has no footnote [^%1]:").arg(n));
            }
        }
        // The opposite direction: together the two loops make the numbers in the text and in the
        // footnotes the same set.
        for (auto it = notes.cbegin(); it != notes.cend(); ++it)
            if (!used.contains(it.key()))
                throw GeneratorError(path, noteLines.value(it.key()),
                                     QStringLiteral("footnote %1 has no marker [%1] in the text").arg(it.key()));

        // The required description and release are read while the arguments are put together, so a
        // missing one throws before the row is written.
        const qint64 bookId = db().insert(
            QStringLiteral("Book"),
            {QVariant(), authors.value(authorKey), name, required(h, QStringLiteral("description"), path), created,
             orNull(edited), required(h, QStringLiteral("release"), path), languageId, isMain, order, orNull(cover)});
        // One row for each category, all with the book's own order value.
        for (qint64 c : categoryIds)
            db().insert(QStringLiteral("CategoryBook"), {bookId, c, order});
        int fileOrder = 0;
        for (const auto &[value, line] : repeatedValues(h, QStringLiteral("file"))) {
            const QStringList p = splitBar(value, 3, path, line);
            QString address = p.at(2);
            // Book files are used as stored: make relative addresses absolute.
            if (!address.startsWith(QLatin1String("http://")) && !address.startsWith(QLatin1String("https://")))
                address = fileServer + (address.startsWith(u'/') ? address : u'/' + address);
            db().insert(QStringLiteral("BookFile"), {QVariant(), p.at(0), created, orNull(edited), ++fileOrder, bookId,
                                                     p.at(1).isEmpty() ? QVariant() : QVariant(p.at(1)), address,
                                                     version});
        }
        count(lang, QStringLiteral("books"));
        // A book marked "@none" gets no content row and no search text, and is counted by whether
        // it has files.
        if (!none) {
            QStringList noteTexts = notes.values();
            const QString subjectsJson = QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(subjects)).toJson(QJsonDocument::Compact));
            const QString notesJson = QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(noteTexts)).toJson(QJsonDocument::Compact));
            // Subjects and footnotes are stored as JSON arrays, or as NULL when there are none,
            // not as an empty array.
            const qint64 contentId = db().insert(
                QStringLiteral("BookContent"),
                {QVariant(), name, bookId, created, orNull(edited), 1, body,
                 subjects.isEmpty() ? QVariant() : QVariant(subjectsJson),
                 notes.isEmpty() ? QVariant() : QVariant(notesJson), version});
            // Refers to the content row, not to the book row, and puts the book's name in front of
            // the text.
            index(contentId, QStringLiteral("BookContent"), name + u'\n' + body, created, edited, languageId);
            // Measured in UTF-8 bytes, 204800 or more. Arabic and Persian letters mostly take two
            // bytes, so about half as many characters are enough.
            if (body.toUtf8().size() >= 200 * 1024)
                count(lang, QStringLiteral("books of 200 KB or more"));
            if (!subjects.isEmpty() && !notes.isEmpty())
                count(lang, QStringLiteral("books with subjects and footnotes"));
            count(lang, QStringLiteral("books text bytes"), body.toUtf8().size());
        } else if (fileOrder > 0) {
            count(lang, QStringLiteral("books with files only"));
        } else {
            count(lang, QStringLiteral("books with neither text nor files"));
        }
    }

    void readLibrary(const QString &lang, qint64 languageId)
    {
        const QString dir = self.m_dir + u'/' + lang + QStringLiteral("/library");
        QHash<QString, qint64> authors, categories;
        // Authors and categories are guarded apart, so a fault in one file does not keep the other
        // from being read. Both have to come before the books, which look up keys in them.
        guarded([&] { authors = readAuthors(lang, languageId, dir + QStringLiteral("/authors.json")); });
        guarded([&] {
            const QString file = dir + QStringLiteral("/categories.json");
            readBookCategories(lang, languageId, readJsonArray(file), std::nullopt, file, categories);
        });
        const QDir books(dir + QStringLiteral("/books"));
        for (const QString &name : books.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            guarded([&] { readBook(lang, languageId, books.filePath(name), authors, categories); });
    }

    // ---- prayer book -----------------------------------------------------------

    struct Block
    {
        QStringList lines;
        int line; // of the first line
    };

    // Splits a topic file into blocks at blank lines, then turns them into numbered rows. A block
    // is a line with an optional translation, or a verse directive that is followed by one
    // rendering block for each of its verses.
    void readTopic(const QString &path, qint64 topicId)
    {
        const QStringList lines = readLines(path);
        QList<Block> blocks;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            if (i == 0 || lines.at(i - 1).trimmed().isEmpty())
                blocks.append({{}, i + 1});
            blocks.last().lines << lines.at(i);
        }
        if (blocks.isEmpty())
            throw GeneratorError(path, 0, QStringLiteral("no rows"));

        // One counter for plain rows and verses alike, so the rows keep the order of the file.
        int order = 0;
        auto addRow = [&](const QString &text, const std::optional<QString> &translate, int type) {
            db().insert(QStringLiteral("MafatihContent"), {QVariant(), topicId, text, orNull(translate), ++order, type});
            count(QStringLiteral("fa"), QStringLiteral("prayer-book rows"));
            // Type 2 marks a highlighted row; verses and plain lines have type 1.
            if (type == 2)
                count(QStringLiteral("fa"), QStringLiteral("prayer-book highlighted rows"));
            if (translate)
                count(QStringLiteral("fa"), QStringLiteral("prayer-book rows with translation"));
        };
        static const QRegularExpression renderingRe(QStringLiteral(R"(^@quran-fa ([0-9]{1,3}):([0-9]{1,3})$)"));
        for (qsizetype b = 0; b < blocks.size(); ++b) {
            const Block &block = blocks.at(b);
            const QString &first = block.lines.first();
            QuranRange range;
            if (parseQuranDirective(first, self.m_quran, path, block.line, &range)) {
                if (block.lines.size() != 1)
                    throw GeneratorError(path, block.line + 1, QStringLiteral("@quran stands alone in its block"));
                for (int v = range.from; v <= range.to; ++v) {
                    // Verse v has its rendering at a fixed distance. For verses 1 to 3 in block 4,
                    // the renderings are blocks 5, 6 and 7.
                    const qsizetype r = b + 1 + (v - range.from);
                    const QString expected = QStringLiteral("@quran-fa %1:%2").arg(range.surah).arg(v);
                    if (r >= blocks.size())
                        throw GeneratorError(path, block.line, QStringLiteral("no rendering for verse %1:%2").arg(range.surah).arg(v));
                    const Block &rendering = blocks.at(r);
                    // The whole line has to match, so a rendering that is missing, out of order or
                    // from another surah is found at the verse where it happens.
                    if (rendering.lines.first() != expected)
                        throw GeneratorError(path, rendering.line,
                                             QStringLiteral("expected \"%1\", found: %2").arg(expected, rendering.lines.first()));
                    if (rendering.lines.size() != 2 || !rendering.lines.at(1).startsWith(QLatin1String("= "))
                        || rendering.lines.at(1).mid(2).trimmed().isEmpty())
                        throw GeneratorError(path, rendering.line,
                                             QStringLiteral("a rendering is two lines: the directive and \"= \" with the text"));
                    // The Arabic comes from the Quran source and only the translation from this
                    // file, with its leading "= " cut off.
                    addRow(self.m_quran.verse(range.surah, v).arabic, rendering.lines.at(1).mid(2), 1);
                    count(QStringLiteral("fa"), QStringLiteral("prayer-book Quranic rows"));
                }
                // Steps over the renderings just used; the loop's own increment steps over the
                // directive. In the example of block 4, b becomes 7 and the next round starts at
                // 8.
                b += range.to - range.from + 1;
                continue;
            }
            // Renderings that belong to a directive were skipped above, so one met here stands
            // alone. Without this check it would be stored as ordinary text.
            if (renderingRe.match(first).hasMatch() || first.startsWith(QLatin1String("@quran")))
                throw GeneratorError(path, block.line, QStringLiteral("a rendering without its @quran directive just before, or a malformed directive: ") + first);
            if (block.lines.size() > 2)
                throw GeneratorError(path, block.line + 2, QStringLiteral("a block is one line, optionally followed by \"= \" and its translation"));
            std::optional<QString> translate;
            if (block.lines.size() == 2) {
                if (!block.lines.at(1).startsWith(QLatin1String("= ")))
                    throw GeneratorError(path, block.line + 1, QStringLiteral("the second line of a block starts with \"= \""));
                translate = block.lines.at(1).mid(2);
            }
            // A first line with "= " usually means that a blank line has slipped in between a line
            // and its translation.
            if (first.startsWith(QLatin1String("= ")))
                throw GeneratorError(path, block.line, QStringLiteral("a translation without its line"));
            // "!! text" is stored as "text" with type 2. The mark needs its trailing space;
            // without it the line is kept as written.
            const bool highlighted = first.startsWith(QLatin1String("!! "));
            const QString text = highlighted ? first.mid(3) : first;
            if (text.trimmed().isEmpty())
                throw GeneratorError(path, block.line, QStringLiteral("empty line text"));
            addRow(text, translate, highlighted ? 2 : 1);
        }
    }

    void readPrayerBook(qint64 languageId)
    {
        const QString dir = self.m_dir + QStringLiteral("/fa/mafatih");
        const QString file = dir + QStringLiteral("/sections.json");
        // The prayer book is optional: without its list of sections nothing is read and no error
        // is recorded.
        if (!QFile::exists(file))
            return;
        QJsonArray sections;
        // A fault leaves the array empty. The loop then does nothing, and the topic files are all
        // reported at the end as named by no topic.
        guarded([&] { sections = readJsonArray(file); });
        QSet<QString> usedFiles;
        for (const QJsonValue &s : sections) {
            const QJsonObject o = s.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            const QString where = file + QStringLiteral(" (section ") + key + u')';
            const QString text = o.value(QStringLiteral("text")).toString();
            // Faults of sections and topics are recorded directly and the loop goes on, so one bad
            // entry does not hide the next. The topics of a skipped section are not read.
            if (text.isEmpty()) {
                errors << where + QStringLiteral(": section without text");
                continue;
            }
            const qint64 sectionId = db().insert(QStringLiteral("MafatihSection"), {QVariant(), text, languageId});
            count(QStringLiteral("fa"), QStringLiteral("prayer-book sections"));
            int order = 0;
            for (const QJsonValue &t : o.value(QStringLiteral("topics")).toArray()) {
                const QJsonObject topic = t.toObject();
                const int type = topic.value(QStringLiteral("type")).toInt();
                const QString title = topic.value(QStringLiteral("text")).toString();
                const QString topicFile = topic.value(QStringLiteral("file")).toString();
                // The last comparison is true for type 1 without a file and for type 2 with one,
                // which are the two wrong pairs. A missing type reads as 0 and is refused before
                // that.
                if (title.isEmpty() || (type != 1 && type != 2) || (type == 1) == topicFile.isEmpty()) {
                    errors << where + QStringLiteral(": topic \"%1\": text, type 1 with a file or type 2 without one").arg(title);
                    continue;
                }
                // The order grows only for topics that are written, so a refused one leaves no gap
                // in the numbers.
                const qint64 topicId = db().insert(QStringLiteral("MafatihTopic"), {QVariant(), title, sectionId, type, ++order});
                count(QStringLiteral("fa"), type == 1 ? QStringLiteral("prayer-book topics") : QStringLiteral("prayer-book headings"));
                if (type == 1) {
                    // Noted before the file is read, so a topic file with a fault in it is not
                    // reported a second time as unnamed.
                    usedFiles.insert(topicFile);
                    guarded([&] { readTopic(dir + QStringLiteral("/topics/") + topicFile, topicId); });
                }
            }
        }
        // Finds files that would otherwise be left out silently, for instance after a misspelt
        // name in the list of sections.
        for (const QString &name : QDir(dir + QStringLiteral("/topics")).entryList(QDir::Files))
            if (!usedFiles.contains(name))
                errors << dir + QStringLiteral("/topics/") + name + QStringLiteral(": no topic names this file");
    }
};

DevelopmentContent::DevelopmentContent(const QString &contentDir, const QuranSource &quran, ContentDatabase &db)
    : m_dir(contentDir), m_quran(quran), m_db(db)
{
}

QStringList DevelopmentContent::run()
{
    // Only the first two members are given; the two server addresses take their defaults from
    // Preferences at this moment and hold for the whole run.
    Impl impl{*this, {}};
    QHash<QString, qint64> languageIds;
    // All languages get their row first, even one whose folder turns out to be missing, so the ids
    // do not depend on which content is present.
    for (const QString &lang : kLanguages)
        languageIds.insert(lang, m_db.insert(QStringLiteral("Language"), {QVariant(), lang}));
    for (const QString &lang : kLanguages) {
        if (!QDir(m_dir + u'/' + lang).exists()) {
            impl.errors << m_dir + u'/' + lang + QStringLiteral(": no content for this language");
            continue;
        }
        impl.readPosts(lang, languageIds.value(lang));
        impl.readLibrary(lang, languageIds.value(lang));
    }
    // Stored under the Persian language id. It runs after the loop and does not depend on the
    // posts or the library having been read without faults.
    impl.readPrayerBook(languageIds.value(QStringLiteral("fa")));
    return impl.errors;
}
