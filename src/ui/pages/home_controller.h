#pragma once

#include "category_list.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The home page's state: the tiles (the root categories of the content
// language with the added library and prayer-book tiles) and every
// category of that language, loaded once when the page is made.
class HomeController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY loaded)
    // Why the categories could not be read ("" while loading or after a
    // good read).
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loaded)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY loaded)
    Q_PROPERTY(QVariant allCategories READ allCategories NOTIFY loaded)
    Q_PROPERTY(QString languageCode READ languageCode CONSTANT)
public:
    static constexpr double kTileExtent = 200;
    static constexpr double kGridInset = 8;

    explicit HomeController(QObject *parent = nullptr);

    // The root list with the added tiles of a language: the library at
    // position 1, and in Persian the prayer book at 3 (counted after the
    // first insertion); a position past the end appends.
    static QList<PostCategory> withAddedTiles(
        QList<PostCategory> roots, const QString &languageCode, const QString &contentServerBaseUrl);
    // Columns of the tile grid for a body width: the grid sits 8 inside
    // each side; one column per whole 200, at least one.
    static int columnCount(double bodyWidth);
    enum class TileTarget { Category, Library, Mafatih };
    // What a tile opens: the library or the prayer book when its name is
    // the translation of "Library" or "Mafatih Al-Jinan", else its category.
    static TileTarget tileTarget(const QString &name, const QString &libraryName, const QString &mafatihName);

    Q_INVOKABLE int columnsFor(double bodyWidth) const { return columnCount(bodyWidth); }
    // "category", "library" or "mafatih", with the translations in force.
    Q_INVOKABLE QString targetOf(const QString &name) const;

    bool loading() const { return m_loading; }
    QString errorMessage() const { return m_errorMessage; }
    QVariantList tiles() const { return m_tiles; }
    QVariant allCategories() const { return m_all.toVariant(); }
    QString languageCode() const { return m_languageCode; }
    const QList<PostCategory> &tileCategories() const { return m_tileCategories; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void loaded();

private:
    void _loadRootCategories();

    bool m_loading = true;
    QString m_errorMessage;
    QString m_languageCode;
    QList<PostCategory> m_tileCategories;
    QVariantList m_tiles;
    CategoryList m_all;
};
