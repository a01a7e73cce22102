// The content generator as the build runs it: sources in, database out, and
// every fault in a source reported with its file and line.
#include "data/sql.h"
#include "helper/text_normalizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// QFile does not create missing folders, so they are made first. WriteOnly empties a file that
// already exists.
void write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

// Root gives no status and the child is a draft, so each language has exactly one unpublished
// category. The dates come in both forms, with and without a time.
const QString kCategories = uR"([{"key": "root", "name": "Root", "order": 1, "description": "<p>d</p>",
  "picture": "cat-quran.png", "created": "2024-01-01T10:00:00", "edited": null,
  "children": [{"key": "child", "name": "Child", "order": 1, "description": "", "created": "2024-01-02",
                "status": "draft", "children": []}]}])"_s;
// The key is what the `author:` line of kBook refers to; "lib" below does the same for its
// `categories:` line.
const QString kAuthors = uR"([{"key": "a", "firstName": "F", "lastName": "L", "bio": "B", "order": 1}])"_s;
const QString kBookCategories = uR"([{"key": "lib", "name": "Lib", "description": "D", "order": 1, "children": []}])"_s;
// Header lines up to "---", then the body. It holds one marker of each kind that validTree() looks
// for, an escaped asterisk, and two attachments: a path on the file server and a full address.
const QString kPost = u"title: A post\norder: 2\ncreated: 2024-03-05T10:00:00\n"
                      "file: Chart | /DataFiles/file/chart.png\nfile: Talk | https://x.org/t.mp3\n---\n\n"
                      "Plain **bold** and *it* with [a link](https://x.org/feed).\n"
                      "> Quoted `code` line\n"
                      "![A caption](https://x.org/p.png) then [[frame|]] and \\*not italic\\*\n"_s;
const QString kBook = u"name: A book\nauthor: a\ncategories: lib\norder: 1\nrelease: 2020\n"
                      "created: 2024-01-01\ndescription: About\nversion: 1.0\nmain: 1\n"
                      "file: Scan | pdf | /b.pdf\n---\n## Opening\nText with a note.[1]\n"
                      "@quran 112:1-2\n## Closing\nMore.[2]\n\n[^1]: First note\n[^2]: Second\n"_s;

// What one run of the generator left behind: its exit code, and its standard and error output in
// one string.
struct Run
{
    int exitCode = -1;
    QString output;
};
}

class TestContentGenerator : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tmp;
    QString generator;

    QString dir(const QString &rel = {}) const { return rel.isEmpty() ? tmp->path() : tmp->filePath(rel); }

    Run run()
    {
        QProcess p;
        // Messages are found whichever of the two channels they were written to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(generator, {u"--content"_s, dir(), u"--out"_s, dir(u"out.db"_s)});
        p.waitForFinished(120000);
        // A crash gives -1, which differs from both the 0 and the 1 that the tests expect.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }

    // The Arabic of a verse as the package has it.
    static QString verse(int surah, int number)
    {
        // Surahs and verses count from 1 and the arrays from 0, so verse(112, 1) reads index 111
        // and then 0. It is the same file that init() copies into the tree, so expected and
        // generated text share one source.
        QFile f(qEnvironmentVariable("VELORIN_SOURCE_DIR") + u"/content/quran/quran_en.json"_s);
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).array().at(surah - 1).toObject().value(u"verses"_s).toArray()
            .at(number - 1).toObject().value(u"text"_s).toString();
    }

    QList<Row> query(const QString &sql)
    {
        sqlite3 *db = nullptr;
        // Opened read-only, so that a missing database is not created as an empty one by the query
        // itself.
        sqlite3_open_v2(dir(u"out.db"_s).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        QList<Row> rows = Sql::query(db, sql);
        sqlite3_close(db);
        return rows;
    }

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase() skips the test functions as well, so none of them has to look
        // for the program again.
        generator = qEnvironmentVariable("VELORIN_BINARY_DIR") + u"/content/generator/velorin_content_generator"_s;
        if (!QFile::exists(generator))
            QSKIP("the generator is not built");
    }

    // Qt Test calls this before each test function and before each data row. Every run therefore
    // starts from a valid tree in a new folder, and the folder of the previous run is removed when
    // the pointer is replaced.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QDir().mkpath(dir(u"quran"_s));
        QVERIFY(QFile::copy(qEnvironmentVariable("VELORIN_SOURCE_DIR") + u"/content/quran/quran_en.json"_s,
                            dir(u"quran/quran_en.json"_s)));
        // The same sources go into all three languages, so the totals in validTree() are multiples
        // of three.
        for (const QString &lang : {u"fa"_s, u"ar"_s, u"en"_s}) {
            write(dir(lang + u"/categories.json"_s), kCategories);
            write(dir(lang + u"/posts/root/01-a.txt"_s), kPost);
            write(dir(lang + u"/library/authors.json"_s), kAuthors);
            write(dir(lang + u"/library/categories.json"_s), kBookCategories);
            write(dir(lang + u"/library/books/01-b.txt"_s), kBook);
        }
    }

    void validTree()
    {
        const Run r = run();
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // The post: marks gone from the body, annotations over the plain text.
        const QList<Row> posts = query(u"SELECT Id, Body, Publish FROM Post WHERE LanguageId = 3"_s);
        QCOMPARE(posts.size(), 1);
        const QString body = posts.first().value(u"Body"_s).toString();
        // Image and frame leave only their caption in the body, and an escaped asterisk stays as a
        // plain one.
        QCOMPARE(body, u"Plain bold and it with a link.\nQuoted code line\nA caption then frame and *not italic*"_s);
        QStringList got;
        // Each entity is shown as the piece of body it covers, not as bare numbers: offset 6 and
        // length 4 give "bold". An offset that is wrong by one then shows up as a wrong word.
        // Sorting by offset puts the quote before the code inside it.
        for (const Row &e : query(u"SELECT Type, Offset, Length, Url FROM TextEntity WHERE EntityId = %1 ORDER BY Offset, Type"_s
                                      .arg(posts.first().value(u"Id"_s).toLongLong()))) {
            got << u"%1 %2"_s.arg(e.value(u"Type"_s).toString(),
                                 body.mid(e.value(u"Offset"_s).toLongLong(), e.value(u"Length"_s).toLongLong()))
                       + (e.value(u"Url"_s).isValid() ? u" -> "_s + e.value(u"Url"_s).toString() : QString());
        }
        QCOMPARE(got, (QStringList{u"bold bold"_s, u"italic it"_s, u"link a link -> https://x.org/feed"_s,
                                   u"blockquote Quoted code line"_s, u"code code"_s,
                                   u"image A caption -> https://x.org/p.png"_s, u"inlineframe frame"_s}));
        // Attachments: the file-server path is not repeated.
        const QList<Row> files = query(u"SELECT UrlAddress FROM PostFile ORDER BY Id LIMIT 2"_s);
        QCOMPARE(files.at(0).value(u"UrlAddress"_s).toString(), u"/chart.png"_s);
        QCOMPARE(files.at(1).value(u"UrlAddress"_s).toString(), u"https://x.org/t.mp3"_s);
        // Categories: the draft child is kept, unpublished.
        QCOMPARE(query(u"SELECT count(*) AS n FROM PostCategory WHERE Publish = 0"_s).first().value(u"n"_s).toInt(), 3);

        // The book: headings, footnotes, verses (with the translation in English only).
        const QList<Row> en = query(u"SELECT Text, Subjects, FootNotes FROM BookContent WHERE BookId IN "
                                    "(SELECT Id FROM Book WHERE LanguageId = 3)"_s);
        const QString text = en.first().value(u"Text"_s).toString();
        // A heading becomes a plain line. The verse is followed by its number in Arabic digits
        // between ornate brackets, and the translation, recognised by its first word, starts on
        // the next line.
        QVERIFY(text.startsWith(u"Opening\nText with a note.[1]\n"_s + verse(112, 1) + u" \uFD3F١\uFD3E\nSay"_s));
        // The text ends at the last marker because the footnote lines are taken out of it; they
        // are stored apart, with [^1]: written as [1].
        QVERIFY(text.endsWith(u"Closing\nMore.[2]"_s));
        QCOMPARE(en.first().value(u"Subjects"_s).toString(), uR"(["Opening","Closing"])"_s);
        QCOMPARE(en.first().value(u"FootNotes"_s).toString(), uR"(["[1] First note","[2] Second"])"_s);
        const QString fa = query(u"SELECT Text FROM BookContent WHERE BookId IN (SELECT Id FROM Book WHERE LanguageId = 1)"_s)
                               .first().value(u"Text"_s).toString();
        // The same source in Persian must hold the verse without the English translation.
        QVERIFY(!fa.contains(u"Say"_s));
        // A book's path is stored with the server address in front, unlike the post's attachment
        // above, which stays a path.
        QCOMPARE(query(u"SELECT UrlAddress FROM BookFile LIMIT 1"_s).first().value(u"UrlAddress"_s).toString(),
                 u"https://files.velorin.org/b.pdf"_s);

        // The index: one row per post and book text, folded.
        const QList<Row> index = query(u"SELECT EntityName, Content FROM NormalizedContent"_s);
        // One post and one book in each of three languages: 2 x 3 = 6.
        QCOMPARE(index.size(), 6);
        // Folding text that is already folded changes nothing, so equality shows that the index
        // was stored in folded form.
        for (const Row &r : index)
            QCOMPARE(TextNormalizer::normalize(r.value(u"Content"_s).toString()), r.value(u"Content"_s).toString());
        QVERIFY(!QFile::exists(dir(u"out.db.part"_s)));
    }

    void faultsNameFileAndLine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        const QString post = u"title: T\norder: 1\ncreated: 2024-01-01\n---\n"_s;
        QTest::newRow("bold not closed") << "en/posts/root/02-b.txt" << post + u"One\nTwo **bold\n"_s
                                         << "02-b.txt:6";
        // The single asterisk opens inside the bold part and closes outside it; markers have to
        // nest.
        QTest::newRow("markers overlap") << "en/posts/root/02-b.txt" << post + u"**a *b** c*\n"_s << "02-b.txt:5";
        QTest::newRow("bad date") << "en/posts/root/02-b.txt"
                                  << u"title: T\norder: 1\ncreated: 05/01/2024\n---\nx\n"_s << "02-b.txt:3";
        // Surah 112 has four verses, so a range up to 5 runs past its end.
        QTest::newRow("verse out of range") << "en/posts/root/02-b.txt" << post + u"x\n@quran 112:1-5\n"_s
                                            << "02-b.txt:6";
        QTest::newRow("unknown header") << "en/posts/root/02-b.txt" << u"title: T\ncolour: red\n---\nx\n"_s
                                        << "02-b.txt:2";
        // The fault lies in the folder and not in a line, so only the folder's name is looked for.
        QTest::newRow("unknown category folder") << "en/posts/nowhere/01-a.txt" << post + u"x\n"_s << "nowhere";
        QTest::newRow("footnote without marker")
            << "ar/library/books/02-c.txt" << QString(kBook).replace(u"More.[2]"_s, u"More."_s) << "02-c.txt:19";
        QTest::newRow("marker without footnote")
            << "ar/library/books/02-c.txt" << QString(kBook).replace(u"[^2]: Second\n"_s, QString()) << "02-c.txt";
        QTest::newRow("unknown author") << "ar/library/books/02-c.txt"
                                        << QString(kBook).replace(u"author: a"_s, u"author: zz"_s) << "02-c.txt:2";
    }
    void faultsNameFileAndLine()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, where);
        // The file joins a tree that is valid without it, so the fault under test is the only one.
        write(dir(file), text);
        const Run r = run();
        // 1 is an orderly refusal; a crash would give -1 and fail here.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(where), qPrintable(r.output));
        // Neither the database nor its partial file may remain, or a later build step could pick
        // up the result of a failed run.
        QVERIFY(!QFile::exists(dir(u"out.db"_s)));
        QVERIFY(!QFile::exists(dir(u"out.db.part"_s)));
    }

    void prayerBook_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("fault"); // empty: valid
        const QString head = u"!! Heading line\n\n@quran 112:1-2\n\n"_s;
        QTest::newRow("valid") << head + u"@quran-fa 112:1\n= یک\n\n@quran-fa 112:2\n= دو\n\nعربی\n= فارسی\n"_s << "";
        QTest::newRow("missing rendering") << head + u"@quran-fa 112:1\n= یک\n\nعربی\n"_s << "t.txt:8";
        QTest::newRow("out of order") << head + u"@quran-fa 112:2\n= دو\n\n@quran-fa 112:1\n= یک\n"_s << "t.txt:5";
        QTest::newRow("rendering without its line") << head + u"@quran-fa 112:1\n\n@quran-fa 112:2\n= دو\n"_s
                                                    << "t.txt:5";
        // No @quran line comes before it, so there is no verse for this rendering to belong to.
        QTest::newRow("stray rendering") << u"عربی\n\n@quran-fa 112:1\n= یک\n"_s << "t.txt:3";
        QTest::newRow("three lines") << u"عربی\n= فارسی\n= باز\n"_s << "t.txt:3";
    }
    void prayerBook()
    {
        QFETCH(QString, topic);
        QFETCH(QString, fault);
        // The section holds a heading of type 2, which has no file, and a topic of type 1 whose
        // text is read from t.txt.
        write(dir(u"fa/mafatih/sections.json"_s),
              uR"([{"key": "s", "text": "Section", "topics": [{"text": "Head", "type": 2},
                   {"text": "Topic", "type": 1, "file": "t.txt"}]}])"_s);
        write(dir(u"fa/mafatih/topics/t.txt"_s), topic);
        const Run r = run();
        // The rows with a fault end here; the checks below hold for the valid row only.
        if (!fault.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.output.contains(fault), qPrintable(r.output));
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        const QList<Row> rows = query(u"SELECT Text, Translate, Type, DisplayOrder FROM MafatihContent ORDER BY DisplayOrder"_s);
        // The heading, a row for each of the two verses in the range, and the last line with its
        // rendering: 1 + 2 + 1.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).value(u"Type"_s).toInt(), 2);
        QCOMPARE(rows.at(0).value(u"Text"_s).toString(), u"Heading line"_s);
        QCOMPARE(rows.at(1).value(u"Text"_s).toString(), verse(112, 1));
        QCOMPARE(rows.at(1).value(u"Translate"_s).toString(), u"یک"_s);
        QCOMPARE(rows.at(2).value(u"Translate"_s).toString(), u"دو"_s);
        QCOMPARE(rows.at(3).value(u"Translate"_s).toString(), u"فارسی"_s);
        // The order counts from 1 and includes the heading, so the last of four rows has 4.
        QCOMPARE(rows.at(3).value(u"DisplayOrder"_s).toInt(), 4);
        const QList<Row> topics = query(u"SELECT Type, DisplayOrder FROM MafatihTopic ORDER BY DisplayOrder"_s);
        QCOMPARE(topics.size(), 2);
        QCOMPARE(topics.at(0).value(u"Type"_s).toInt(), 2);
    }

    // The large benchmark database comes from its seed alone, so that the
    // figures measured on it in one session compare with another's: the
    // texts of seed 1 (at a tiny scale) are fixed by their digest, and
    // another seed draws other texts.
    void largeDatabaseFollowsItsSeed_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("known");
        QTest::newRow("seed 1") << u"1"_s << true;
        QTest::newRow("seed 2") << u"2"_s << false;
    }

    void largeDatabaseFollowsItsSeed()
    {
        QFETCH(QString, seed);
        QFETCH(bool, known);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // No content folder is passed: the texts come from the seed and not from the tree that
        // init() wrote.
        p.start(generator, {u"--large"_s, u"--seed"_s, seed, u"--scale"_s, u"0.001"_s, u"--out"_s, dir(u"out.db"_s)});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qsizetype texts = 0;
        // Each query sorts by Id because the digest depends on the order in which the texts are
        // added.
        for (const QString &sql :
             {u"SELECT Title || char(10) || Body AS t FROM Post ORDER BY Id"_s,
              u"SELECT Text AS t FROM BookContent ORDER BY Id"_s,
              u"SELECT Content AS t FROM NormalizedContent ORDER BY Id"_s,
              u"SELECT Text || char(10) || Translate AS t FROM MafatihContent ORDER BY Id"_s}) {
            for (const Row &r : query(sql)) {
                digest.addData(r.value(u"t"_s).toString().toUtf8());
                // A zero byte closes each text; otherwise "ab" and "c" would give the same digest
                // as "a" and "bc". The length is passed because a bare "\0" would be read as an
                // empty string.
                digest.addData(QByteArrayView("\0", 1));
                ++texts;
            }
        }
        // Posts, book texts, index rows and prayer-book rows; the index has one row per post and
        // book text, 102 + 3 = 105. Checked before the digest, since the row for seed 2 only asks
        // for a different digest and an empty database would meet that.
        QCOMPARE(texts, 102 + 3 + 105 + 2400);
        // A change to the texts generated for seed 1, or to the queries above, changes this value,
        // and figures measured before and after it no longer compare.
        const QByteArray seed1 = "d8ffb15ba12c9c38a39b653af390e9dbf82f43aed1511d11348780a0ffca9039";
        // Two booleans are compared: seed 1 must give this digest and seed 2 must not.
        QCOMPARE(digest.result().toHex() == seed1, known);
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included at
// the end.
QTEST_GUILESS_MAIN(TestContentGenerator)
#include "tst_content_generator.moc"
