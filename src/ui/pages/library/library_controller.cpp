/*
 * Loads the authors and book categories for the library screen and fetches the books of the entry
 * the user picks. _loadData() runs once the component is complete; the pick methods then take a
 * position in the loaded lists, query the books and switch that tab to its grid, and the go-back
 * methods undo this. The two tabs share no selection state. The lists are turned into variant maps
 * each time they are read.
 */
#include "library_controller.h"

#include "data/database_helper.h"
#include "helper/when_finished.h"
#include "locale_provider.h"

#include <algorithm>
#include <cmath>

LibraryController::LibraryController(QObject *parent) : QObject(parent) { }

int LibraryController::columnCount(double width)
{
    // Written as a negation so that NaN also gives 1 column, as zero and negative widths do.
    if (!(width > 0))
        return 1;
    // A width of 700 is 4.11 cards, so 4 columns; 169 gives 0 and is raised to 1.
    return std::max(1, int(std::floor(width / kCardWidth)));
}

QString LibraryController::displayName(const Author &author)
{
    return author.FirstName + u' ' + author.LastName;
}

QVariantList LibraryController::authors() const
{
    QVariantList list;
    list.reserve(m_authors.size());
    // An author without an id stays in the list with an invalid id, so positions on screen keep
    // matching m_authors.
    for (const Author &a : m_authors)
        list.append(QVariantMap{{QStringLiteral("id"), a.Id ? QVariant(*a.Id) : QVariant()},
            {QStringLiteral("name"), displayName(a)}});
    return list;
}

QVariantList LibraryController::categories() const
{
    QVariantList list;
    list.reserve(m_categories.size());
    for (const BookCategory &c : m_categories)
        list.append(QVariantMap{
            {QStringLiteral("id"), c.Id ? QVariant(*c.Id) : QVariant()}, {QStringLiteral("name"), c.Name}});
    return list;
}

// The id is given both as a number and as text, and a missing address becomes an empty string.
QVariantList LibraryController::booksToVariant(const QList<Book> &books)
{
    QVariantList list;
    list.reserve(books.size());
    for (const Book &b : books)
        list.append(QVariantMap{{QStringLiteral("id"), b.Id},
            {QStringLiteral("bookId"), QString::number(b.Id)}, {QStringLiteral("name"), b.Name},
            {QStringLiteral("urlAddress"), b.UrlAddress.value_or(QString())}});
    return list;
}

void LibraryController::_loadData()
{
    // Read once: a later language change does not reload this screen.
    m_languageCode
        = LocaleProvider::instance() ? LocaleProvider::instance()->languageCode() : QStringLiteral("fa");
    const QString code = m_languageCode;
    // A failed query keeps the progress indicator.
    whenFinished(this, DatabaseHelper::instance().getAuthorsByLanguageCode(code),
        [this, code](const QList<Author> &authors) {
            // The categories are requested only after the authors have arrived. Both lists are
            // stored together before the one signal that announces them.
            whenFinished(this, DatabaseHelper::instance().getParentBookCategoriesByLanguageCode(code),
                [this, authors](const QList<BookCategory> &categories) {
                    m_authors = authors;
                    m_categories = categories;
                    m_loading = false;
                    emit loadingChanged();
                });
        });
}

void LibraryController::_showBooksForAuthor(int index)
{
    // An entry without an id cannot be queried, so picking it does nothing; the check also makes
    // the dereference of the id below valid.
    if (index < 0 || index >= m_authors.size() || !m_authors[index].Id)
        return;
    const Author author = m_authors[index];
    // If pick 1 is still running when pick 2 starts, the answer to 1 finds the counter at 2 and is
    // ignored, even if it arrives last.
    const int pick = ++m_authorPick;
    // The list stays until the books arrive; a failed query keeps it.
    whenFinished(this, DatabaseHelper::instance().getBooksByAuthor(*author.Id),
        [this, author, pick](const QList<Book> &books) {
            if (pick != m_authorPick)
                return;
            m_authorBooks = books;
            m_showingAuthorBooks = true;
            m_selectedAuthorName = displayName(author);
            emit authorBooksChanged();
        });
}

void LibraryController::_showBooksForCategory(int index)
{
    if (index < 0 || index >= m_categories.size() || !m_categories[index].Id)
        return;
    const BookCategory category = m_categories[index];
    // Counted apart from the authors, so a pick in one tab does not cancel a pending one in the
    // other.
    const int pick = ++m_categoryPick;
    whenFinished(this, DatabaseHelper::instance().getBooksByCategory(*category.Id),
        [this, category, pick](const QList<Book> &books) {
            if (pick != m_categoryPick)
                return;
            m_categoryBooks = books;
            m_showingCategoryBooks = true;
            m_selectedCategoryName = category.Name;
            emit categoryBooksChanged();
        });
}

void LibraryController::_goBackFromAuthor()
{
    ++m_authorPick; // a pick still on its way no longer applies
    // The author list was left untouched, so going back needs no new query. The selected name also
    // stays until the next pick replaces it.
    m_showingAuthorBooks = false;
    m_authorBooks.clear();
    emit authorBooksChanged();
}

void LibraryController::_goBackFromCategory()
{
    // Without this step, a late answer would reopen the grid the user has just left.
    ++m_categoryPick;
    m_showingCategoryBooks = false;
    m_categoryBooks.clear();
    emit categoryBooksChanged();
}
