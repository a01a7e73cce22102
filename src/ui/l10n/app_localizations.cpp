/*
 * Reads one language's JSON object into a hash of texts and answers lookups from it, filling in
 * named placeholders. load() has to succeed before translate() can be used; until then translate()
 * throws, and tryTranslate() turns that into an empty optional. The delegate builds a table and
 * attempts the load in one step.
 */
#include "app_localizations.h"

#include "helper/app_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

AppLocalizations::AppLocalizations(QString languageCode, QString directory)
    : m_language(std::move(languageCode)), m_directory(std::move(directory))
{
}

bool AppLocalizations::load()
{
    QFile file(m_directory + m_language + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    QHash<QString, QString> strings;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        // A value that is not a string becomes its textual form.
        QString text;
        if (v.isString())
            text = v.toString();
        else if (v.isDouble())
            text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isNull())
            text = QStringLiteral("null");
        else
            text = QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        strings.insert(it.key(), text);
    }
    // Assigned only after the checks above have passed, so a load that fails leaves m_strings as
    // it was.
    m_strings = std::move(strings);
    return true;
}

QString AppLocalizations::translate(const QString &key, const QList<std::pair<QString, QString>> &args) const
{
    if (!m_strings)
        throw AppError(QStringLiteral("translations for '%1' are not loaded").arg(m_language));
    // An unknown key serves as its own text and still has its placeholders filled. Pairs are
    // applied one after another, so a value can bring in a name that a later pair fills: "{a}"
    // with a = "{b}", then b = "x", ends as "x".
    QString text = m_strings->value(key, key);
    for (const auto &[name, value] : args)
        text.replace(u'{' + name + u'}', value);
    return text;
}

std::optional<QString> AppLocalizations::tryTranslate(const QString &key,
                                                      const QList<std::pair<QString, QString>> &args) const
{
    try {
        return translate(key, args);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

AppLocalizations AppLocalizationsDelegate::load(const QString &languageCode, const QString &directory)
{
    AppLocalizations table(languageCode, directory);
    // A failed load is not reported here; the caller sees it through isLoaded() or an empty
    // tryTranslate().
    table.load();
    return table;
}
