#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

// The map form of a record: keys in the order the record writes them.
// Values are qint64, QString, bool, double or null (an invalid QVariant).
class OrderedMap
{
public:
    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<QString, QVariant>> entries);

    // Appends a new key, or replaces the value of an existing one in place.
    void insert(const QString &key, const QVariant &value);

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }

    QVariantMap toVariantMap() const;
    // Compact JSON text, keys in order: {"id":1,"name":"x","url":null}
    QString toJsonText() const;

    friend bool operator==(const OrderedMap &, const OrderedMap &) = default;

private:
    QList<std::pair<QString, QVariant>> m_entries;
};
