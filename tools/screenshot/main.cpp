// Renders the program's screens to PNG files in light and dark, Persian and
// English, at a wide and a narrow window, so they can be looked at.
//
//   velorin_screenshots [--out DIR] [--only NAME] [--screens FILE]
//
// FILE is a JSON list, or a folder of them (default: tools/screenshot/screens.d
// in the source tree, one file per area, read in name order). Each lists
// screens: {"name", "qml" (path in the module), "properties" (object),
// "call" (optional method of the screen to run before the grab), "wait"
// (optional milliseconds to let it settle)}. In a text property, "@SOURCE_DIR@"
// stands for the source tree, so a screen can show a local fixture.
// "calls" (optional list of ["path.to.method", arguments...], run in order
// after "call": e.g. a selection's start and end, converted to the
// method's parameter types). "searchIndexHold" (0..100) shows the screen while the search's side index
// is being built, held at that progress (a fresh index in a temporary folder).

#include "app_startup.h"
#include "config/preferences.h"
#include "config/theme/app_theme.h"
#include "data/search_index.h"
#include "locale_provider.h"
#include "providers/theme_provider.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelorinPlugin)

namespace {
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs "name.property....method" from `screen` (each step an object name
// inside it or a property) with `args` converted to the method's
// parameter types.
bool callWithArguments(QObject *screen, const QString &what, QVariantList args)
{
    QStringList path = what.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (!screen || path.isEmpty())
        return false;
    const QByteArray method = path.takeLast().toUtf8();
    QObject *target = screen;
    for (const QString &step : std::as_const(path)) {
        QObject *next = target->property(step.toUtf8().constData()).value<QObject *>();
        if (!next)
            next = target->findChild<QObject *>(step);
        if (!next)
            return false;
        target = next;
    }
    if (args.size() > 10)
        return false;
    const QMetaObject *meta = target->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() != method || m.parameterCount() != args.size())
            continue;
        QGenericArgument given[10];
        for (int j = 0; j < args.size(); ++j) {
            const QMetaType type = m.parameterMetaType(j);
            if (type.id() == QMetaType::QVariant) {
                given[j] = QGenericArgument("QVariant", &args[j]);
                continue;
            }
            if (!args[j].convert(type))
                return false;
            given[j] = QGenericArgument(m.parameterTypeName(j).constData(), args[j].constData());
        }
        return m.invoke(target, Qt::DirectConnection, given[0], given[1], given[2], given[3], given[4],
            given[5], given[6], given[7], given[8], given[9]);
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"),
        QStringLiteral("screenshots")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Render one screen."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("screens"), QStringLiteral("Screen list or folder."),
        QStringLiteral("path"), QStringLiteral(VELORIN_SCREENS_JSON)});
    parser.addOption({QStringLiteral("widths"), QStringLiteral("Window widths (or WxH), comma separated."),
        QStringLiteral("list"), QStringLiteral("1000,400")});
    parser.process(app);
    QList<QSize> sizes;
    // A width, or a width and a height ("800x600"); 720 high by default.
    for (const QString &w : parser.value(QStringLiteral("widths")).split(QLatin1Char(','))) {
        const QStringList parts = w.split(QLatin1Char('x'));
        const int height = parts.size() == 2 ? parts[1].toInt() : 720;
        if (parts[0].toInt() > 0 && height > 0)
            sizes << QSize(parts[0].toInt(), height);
    }

    // Never touch the user's own preferences or folders.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefs;
    Preferences::useFile(prefs.filePath(QStringLiteral("prefs.ini")));
    AppStartup::prepare();

    const QString listPath = parser.value(QStringLiteral("screens"));
    QStringList listFiles{listPath};
    if (QFileInfo(listPath).isDir()) {
        listFiles.clear();
        const QDir dir(listPath);
        for (const QString &f : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            listFiles << dir.filePath(f);
    }
    QJsonArray screens;
    for (const QString &path : listFiles) {
        QFile list(path);
        if (!list.open(QIODevice::ReadOnly)) {
            qCritical("Cannot read the screen list %s", qPrintable(path));
            return 1;
        }
        for (const QJsonValue &v : QJsonDocument::fromJson(list.readAll()).array())
            screens.append(v);
    }
    const QString out = parser.value(QStringLiteral("out"));
    QDir().mkpath(out);

    QQmlApplicationEngine engine;
    QQuickWindow *window = AppStartup::loadRoot(engine);
    if (!window)
        return 1;
    window->show();
    AppTheme::instance()->setSystemDarkOverride(0);

    int written = 0;
    for (const QJsonValue &v : screens) {
        const QJsonObject screen = v.toObject();
        const QString name = screen.value(QStringLiteral("name")).toString();
        if (parser.isSet(QStringLiteral("only")) && parser.value(QStringLiteral("only")) != name)
            continue;
        // Stored state the screen shows (a history, say), written as is.
        const QJsonObject stored = screen.value(QStringLiteral("preferences")).toObject();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            Preferences::setValue(it.key(), it.value().toVariant());
        // A build of the side index, held at a percentage for the whole screen.
        const int hold = screen.value(QStringLiteral("searchIndexHold")).toInt(-1);
        QTemporaryDir indexFolder;
        const QString usualIndexFolder = SearchIndex::directory();
        if (hold >= 0) {
            SearchIndex::instance().resetForTesting();
            SearchIndex::setDirectory(indexFolder.path());
            SearchIndex::holdBuildForTesting(hold);
        }
        QStringList languages{QStringLiteral("fa"), QStringLiteral("en")};
        if (screen.contains(QStringLiteral("languages")))
            languages = screen.value(QStringLiteral("languages")).toVariant().toStringList();
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ThemeProvider::instance()->toggleTheme(
                theme == QStringLiteral("dark") ? ThemeProvider::Dark : ThemeProvider::Light);
            for (const QString &lang : languages) {
                LocaleProvider::instance()->setLocale(lang);
                for (const QSize size : std::as_const(sizes)) {
                    window->resize(size);
                    QVariant page;
                    const QVariant url = QVariant(QStringLiteral("qrc:/qt/qml/Velorin/")
                        + screen.value(QStringLiteral("qml")).toString());
                    QVariantMap properties = screen.value(QStringLiteral("properties")).toVariant().toMap();
                    for (QVariant &value : properties) {
                        if (value.typeId() == QMetaType::QString)
                            value = value.toString().replace(
                                QStringLiteral("@SOURCE_DIR@"), QStringLiteral(VELORIN_SOURCE_DIR));
                    }
                    QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page),
                        Q_ARG(QVariant, url), Q_ARG(QVariant, QVariant(properties)));
                    settle(screen.value(QStringLiteral("wait")).toInt(600));
                    const QString call = screen.value(QStringLiteral("call")).toString();
                    if (!call.isEmpty()) {
                        // "method" on the screen, or "objectName.property....method"
                        // on an item inside it (e.g. "languageBox.popup.open").
                        QObject *target = page.value<QQuickItem *>();
                        QStringList path = call.split(QLatin1Char('.'));
                        const QString method = path.takeLast();
                        if (target && !path.isEmpty())
                            target = target->findChild<QObject *>(path.takeFirst());
                        for (const QString &property : std::as_const(path))
                            target = target
                                ? target->property(property.toUtf8().constData()).value<QObject *>()
                                : nullptr;
                        if (target)
                            QMetaObject::invokeMethod(target, method.toUtf8().constData());
                        else
                            qWarning("No item for the call %s", qPrintable(call));
                        settle(screen.value(QStringLiteral("callWait")).toInt(500));
                    }
                    const QJsonArray calls = screen.value(QStringLiteral("calls")).toArray();
                    for (const QJsonValue &one : calls) {
                        QVariantList args = one.toArray().toVariantList();
                        const QString what = args.isEmpty() ? QString() : args.takeFirst().toString();
                        if (!callWithArguments(page.value<QQuickItem *>(), what, args))
                            qWarning("The call %s failed", qPrintable(what));
                    }
                    if (!calls.isEmpty())
                        settle(screen.value(QStringLiteral("callWait")).toInt(500));
                    // Keys pressed as a user would ("Tab Tab Down"): shows the
                    // focus marks, which only keyboard focus draws.
                    const QStringList keys = screen.value(QStringLiteral("keys"))
                                                 .toString()
                                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    for (const QString &name : keys) {
                        static const QHash<QString, int> codes{{QStringLiteral("Tab"), Qt::Key_Tab},
                            {QStringLiteral("Down"), Qt::Key_Down}, {QStringLiteral("Up"), Qt::Key_Up},
                            {QStringLiteral("Left"), Qt::Key_Left}, {QStringLiteral("Right"), Qt::Key_Right}};
                        const int key = codes.value(name, 0);
                        if (!key) {
                            qWarning("Unknown key %s", qPrintable(name));
                            continue;
                        }
                        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                        QGuiApplication::sendEvent(window, &press);
                        QGuiApplication::sendEvent(window, &release);
                        settle(120);
                    }
                    if (!keys.isEmpty())
                        settle(300);
                    const QString file
                        = QStringLiteral("%1/%2-%3-%4-%5.png").arg(out, name, theme, lang).arg(size.width());
                    if (window->grabWindow().save(file)) {
                        ++written;
                        qInfo("%s", qPrintable(file));
                    }
                }
            }
        }
        if (hold >= 0) {
            SearchIndex::holdBuildForTesting(-1);
            SearchIndex::instance().resetForTesting();
            SearchIndex::setDirectory(usualIndexFolder);
        }
    }
    return written > 0 ? 0 : 1;
}
