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

#include "app_startup.h"
#include "config/preferences.h"
#include "config/theme/app_theme.h"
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
}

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
    parser.addOption({QStringLiteral("screens"), QStringLiteral("Screen list or folder."), QStringLiteral("path"),
                      QStringLiteral(VELORIN_SCREENS_JSON)});
    parser.process(app);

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
        QStringList languages{QStringLiteral("fa"), QStringLiteral("en")};
        if (screen.contains(QStringLiteral("languages")))
            languages = screen.value(QStringLiteral("languages")).toVariant().toStringList();
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ThemeProvider::instance()->toggleTheme(theme == QStringLiteral("dark") ? ThemeProvider::Dark
                                                                                  : ThemeProvider::Light);
            for (const QString &lang : languages) {
                LocaleProvider::instance()->setLocale(lang);
                for (const QSize size : {QSize(1000, 720), QSize(400, 720)}) {
                    window->resize(size);
                    QVariant page;
                    const QVariant url = QVariant(QStringLiteral("qrc:/qt/qml/Velorin/")
                                                  + screen.value(QStringLiteral("qml")).toString());
                    QVariantMap properties = screen.value(QStringLiteral("properties")).toVariant().toMap();
                    for (QVariant &value : properties) {
                        if (value.typeId() == QMetaType::QString)
                            value = value.toString().replace(QStringLiteral("@SOURCE_DIR@"),
                                                             QStringLiteral(VELORIN_SOURCE_DIR));
                    }
                    QMetaObject::invokeMethod(window, "showScreen", Q_RETURN_ARG(QVariant, page),
                                              Q_ARG(QVariant, url), Q_ARG(QVariant, QVariant(properties)));
                    settle(screen.value(QStringLiteral("wait")).toInt(600));
                    const QString call = screen.value(QStringLiteral("call")).toString();
                    if (!call.isEmpty()) {
                        if (auto *item = page.value<QQuickItem *>())
                            QMetaObject::invokeMethod(item, call.toUtf8().constData());
                        settle(screen.value(QStringLiteral("callWait")).toInt(500));
                    }
                    const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                                             .arg(out, name, theme, lang)
                                             .arg(size.width());
                    if (window->grabWindow().save(file)) {
                        ++written;
                        qInfo("%s", qPrintable(file));
                    }
                }
            }
        }
    }
    return written > 0 ? 0 : 1;
}
