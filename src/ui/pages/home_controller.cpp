/*
 * Builds the tile list of the home page and loads the categories behind it. componentComplete()
 * starts two database reads, one for the root categories and one for the full list; when both have
 * answered, withAddedTiles() puts the extra tiles among the roots, and the tiles and the full list
 * are published together with loaded(). The column count and the kind of target a tile opens are
 * worked out by static functions that use only their arguments, and targetOf() passes in the
 * current translations.
 */
#include "home_controller.h"

#include "config/preferences.h"
#include "data/database_helper.h"
#include "helper/console_log.h"
#include "helper/when_finished.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"

#include <cmath>

namespace {

PostCategory addedTile(const QString &name, const QString &picture, const QString &baseUrl)
{
    // The same path goes into the description as a link and, behind the base URL, into the
    // address. The Id is 0 because the tile stands for no database row.
    const QString path = QStringLiteral("/uploads/images/velorin/") + picture;
    PostCategory tile;
    tile.Id = 0;
    tile.Name = name;
    tile.Description = QStringLiteral("<a href='") + path + QStringLiteral("' />");
    tile.UrlAddress = baseUrl + path;
    return tile;
}

void insertAt(QList<PostCategory> &list, qsizetype position, PostCategory tile)
{
    // QList::insert accepts an index up to and including the size, so a larger one has to append
    // instead. With a single root in Persian, the library goes to 1, the size is then 2, and
    // position 3 falls back to appending at 2.
    if (position <= list.size())
        list.insert(position, std::move(tile));
    else
        list.append(std::move(tile));
}

} // namespace

HomeController::HomeController(QObject *parent) : QObject(parent) { }

QList<PostCategory> HomeController::withAddedTiles(
    QList<PostCategory> roots, const QString &languageCode, const QString &contentServerBaseUrl)
{
    const QString library = QStringLiteral("library-white.png");
    if (languageCode == QStringLiteral("fa")) {
        // The order of the two insertions matters: roots A, B, C become A, library, B, prayer
        // book, C.
        insertAt(roots, 1, addedTile(QStringLiteral("کتابخانه"), library, contentServerBaseUrl));
        insertAt(roots, 3,
            addedTile(QStringLiteral("مفاتیح الجنان"), QStringLiteral("mafatih.png"), contentServerBaseUrl));
    } else if (languageCode == QStringLiteral("ar")) {
        insertAt(roots, 1, addedTile(QStringLiteral("مكتبة"), library, contentServerBaseUrl));
    } else if (languageCode == QStringLiteral("en")) {
        insertAt(roots, 1, addedTile(QStringLiteral("Library"), library, contentServerBaseUrl));
    }
    return roots;
}

int HomeController::columnCount(double bodyWidth)
{
    // A width of 1000 leaves 984, which is 4.92 tiles, so 4 columns. A width of 100 gives 0 and is
    // raised to 1.
    const double available = bodyWidth - 2 * kGridInset;
    return std::max(1, int(std::floor(available / kTileExtent)));
}

HomeController::TileTarget HomeController::tileTarget(
    const QString &name, const QString &libraryName, const QString &mafatihName)
{
    // The library is compared first, so it wins if both translations are the same text.
    if (name == libraryName)
        return TileTarget::Library;
    if (name == mafatihName)
        return TileTarget::Mafatih;
    return TileTarget::Category;
}

QString HomeController::targetOf(const QString &name) const
{
    const LocalizationScope *scope = LocalizationScope::instance();
    switch (tileTarget(name, scope->translate(QStringLiteral("Library")),
        scope->translate(QStringLiteral("Mafatih Al-Jinan")))) {
    case TileTarget::Library:
        return QStringLiteral("library");
    case TileTarget::Mafatih:
        return QStringLiteral("mafatih");
    case TileTarget::Category:
        break;
    }
    return QStringLiteral("category");
}

void HomeController::componentComplete()
{
    _loadRootCategories();
}

void HomeController::_loadRootCategories()
{
    // Read once: a language change makes a new home page instead.
    m_languageCode = LocaleProvider::instance()->languageCode();
    const QString code = m_languageCode;
    DatabaseHelper &db = DatabaseHelper::instance();
    // Both statements queue on the database worker at once; the results
    // are applied on the interface thread while this page lives. A failure
    // ends the loading with its message.
    QFuture<QList<PostCategory>> roots = db.getRootCategories(code);
    QFuture<QList<PostCategory>> all = db.getAllCategories(code);
    auto fail = [this](const QString &message) {
        ConsoleLog::write(QStringLiteral("Error loading categories: ") + message);
        // An empty errorMessage means no failure, so a failure without text is shown as "?".
        m_errorMessage = message.isEmpty() ? QStringLiteral("?") : message;
        m_loading = false;
        emit loaded();
    };
    // The second wait is set up only after the roots have arrived, so a failed root read ends the
    // load whatever the other read gives.
    whenFinished(this, roots, [this, all, code, fail](QList<PostCategory> rootList) {
        whenFinished(this, all, [this, rootList, code](QList<PostCategory> allList) {
            m_tileCategories = withAddedTiles(rootList, code, Preferences::contentServerBaseUrl());
            m_tiles = CategoryView::toVariantList(m_tileCategories);
            m_all = CategoryList::of(std::move(allList));
            m_loading = false;
            emit loaded();
        }, fail);
    }, fail);
}
