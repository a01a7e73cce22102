// Builds the content database from the development content, or, with
// --large, a big deterministic one for the benchmarks.
//
//   velorin_content_generator --content <dir> --out <qelna.db> [--version n]
//   velorin_content_generator --large --seed 1 --out <big.db> [--scale 1.0]
#include "config/preferences.h"
#include "content_database.h"
#include "development_content.h"
#include "generator_error.h"
#include "helper/app_error.h"
#include "large_content.h"
#include "quran_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Writes to stderr, progress and errors alike. The "%s" keeps percent signs in the line from being
// read as a format, and the temporary UTF-8 bytes live until the call is over.
void print(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the content database."));
    parser.addHelpOption();
    const QCommandLineOption content(QStringLiteral("content"), QStringLiteral("The content folder."), QStringLiteral("dir"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The database to write."), QStringLiteral("file"));
    const QCommandLineOption large(QStringLiteral("large"), QStringLiteral("Write the large benchmark database."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the large database."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Size of the large database (1 = full)."),
                                   QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption version(QStringLiteral("version"),
        QStringLiteral("The content's version (raised whenever the content changes)."), QStringLiteral("n"),
        QStringLiteral("0"));
    parser.addOptions({content, out, large, seed, scale, version});
    parser.process(app);
    // With --large, --content is not needed and is ignored. showHelp() ends the program with code
    // 2 and does not return.
    if (!parser.isSet(out) || (!parser.isSet(large) && !parser.isSet(content)))
        parser.showHelp(2);

    // Server addresses come from the program's defaults, never from the
    // preferences of whoever runs the build.
    QTemporaryDir settings;
    // The folder is new, so the file holds no saved values. It is deleted along with `settings`,
    // which therefore stays in scope until main returns.
    Preferences::useFile(settings.filePath(QStringLiteral("generator.ini")));

    try {
        ContentDatabase db(parser.value(out));
        if (parser.isSet(large)) {
            LargeContent::Options options;
            // Text that is not a number converts to 0. A scale of 0 still gives one post and one
            // book per language, because scaled() never goes below 1.
            options.seed = parser.value(seed).toULongLong();
            options.scale = parser.value(scale).toDouble();
            LargeContent::write(db, options, print);
            // finish() comes after the last row, and only on the paths that succeed.
            db.finish(false);
            print(QStringLiteral("Wrote ") + parser.value(out));
            return 0;
        }
        // Loaded before the content that refers to it: a faulty Quran file throws here, before
        // run() starts.
        const QuranSource quran(parser.value(content) + QStringLiteral("/quran/quran_en.json"));
        DevelopmentContent source(parser.value(content), quran, db);
        const QStringList errors = source.run();
        // run() returns its errors as a list, so one build shows them all. This path leaves
        // without calling finish().
        if (!errors.isEmpty()) {
            for (const QString &e : errors)
                print(QStringLiteral("error: ") + e);
            print(QStringLiteral("%1 errors in the content sources; no database written.").arg(errors.size()));
            return 1;
        }
        db.finish(true, parser.value(version).toInt());
        for (auto it = source.figures().cbegin(); it != source.figures().cend(); ++it)
            print(QStringLiteral("  %1: %2").arg(it.key()).arg(it.value()));
        print(QStringLiteral("Wrote ") + parser.value(out));
        return 0;
    } catch (const GeneratorError &e) {
        // The two error types share no handler because one gives its message as UTF-8 bytes and
        // the other as a QString. Both fall through to the return below, so the exit code is 1.
        print(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
    } catch (const AppError &e) {
        print(QStringLiteral("error: ") + e.message());
    }
    return 1;
}
