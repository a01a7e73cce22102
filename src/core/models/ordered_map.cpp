/*
 * Keeps a record's fields as a list of key and value pairs, so that they come out in the order
 * they went in. Both ways of filling it go through insert, which keeps keys unique; lookups scan
 * the list from the start.
 */
#include "ordered_map.h"

#include "helper/json_text.h"
#include "models/row.h"

OrderedMap::OrderedMap(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // Going through insert means a repeated key keeps its first place but takes the last value:
    // a=1, b=2, a=3 gives a=3, b=2.
    for (const auto &e : entries)
        insert(e.first, e.second);
}

void OrderedMap::insert(const QString &key, const QVariant &value)
{
    for (auto &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

bool OrderedMap::contains(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return true;
    return false;
}

QVariant OrderedMap::value(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return e.second;
    // A missing key looks the same as a stored null here; contains tells them apart.
    return {};
}

QStringList OrderedMap::keys() const
{
    QStringList k;
    for (const auto &e : m_entries)
        k << e.first;
    return k;
}

QVariantMap OrderedMap::toVariantMap() const
{
    // QVariantMap sorts by key, so the record's order is lost in this form.
    QVariantMap m;
    for (const auto &e : m_entries)
        m.insert(e.first, e.second);
    return m;
}

QString OrderedMap::toJsonText() const
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto &[key, v] : m_entries) {
        if (!first)
            out += u',';
        first = false;
        out += JsonText::string(key) + u':';
        // Null comes first because an invalid QVariant converts to an empty text, which would blur
        // null and "".
        if (RowValue::isNull(v))
            out += QStringLiteral("null");
        else if (v.typeId() == QMetaType::Bool)
            out += v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (RowValue::isInteger(v))
            out += QString::number(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            out += JsonText::realNumber(v.toDouble());
        else
            out += JsonText::string(v.toString());
    }
    return out + u'}';
}
