/*
 * Gives QML a category to set and read-only results to bind to. Resolving waits for
 * componentComplete, and one imageChanged announces the results.
 */
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A home tile's picture: the category's address resolved once, when the
// tile is made.
class PostCategoryCardController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantMap category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY imageChanged)
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY imageChanged)
    Q_PROPERTY(bool isAsset READ isAsset NOTIFY imageChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY imageChanged)
public:
    explicit PostCategoryCardController(QObject *parent = nullptr);

    QVariantMap category() const { return m_category; }
    void setCategory(const QVariantMap &category);
    bool loading() const { return m_loading; }
    QString imagePath() const { return m_imagePath; }
    bool isAsset() const { return m_isAsset; }
    QString imageSource() const { return m_imageSource; }

    void classBegin() override { }
    // QML calls this after the object's initial properties are assigned, so the category is in
    // place when its address is computed; from the constructor it would still be empty.
    void componentComplete() override { _loadImage(); }

signals:
    void categoryChanged();
    void imageChanged();

private:
    void _loadImage();

    QVariantMap m_category;
    // True from construction until the first answer, so a tile can show a placeholder before
    // resolving has begun.
    bool m_loading = true;
    QString m_imagePath;
    bool m_isAsset = false;
    QString m_imageSource;
};
