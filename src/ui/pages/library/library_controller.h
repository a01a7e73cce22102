#pragma once

#include "models/author.h"
#include "models/book.h"
#include "models/book_category.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The library screen's state: the authors and top-level book categories of
// the content language (loaded once, when the screen is made) and, per tab,
// the book grid of the picked entry. Each tab keeps its own state.
class LibraryController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY loadingChanged)
    Q_PROPERTY(QVariantList authors READ authors NOTIFY loadingChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY loadingChanged)
    Q_PROPERTY(bool showingAuthorBooks READ showingAuthorBooks NOTIFY authorBooksChanged)
    Q_PROPERTY(QString selectedAuthorName READ selectedAuthorName NOTIFY authorBooksChanged)
    Q_PROPERTY(QVariantList authorBooks READ authorBooks NOTIFY authorBooksChanged)
    Q_PROPERTY(bool showingCategoryBooks READ showingCategoryBooks NOTIFY categoryBooksChanged)
    Q_PROPERTY(QString selectedCategoryName READ selectedCategoryName NOTIFY categoryBooksChanged)
    Q_PROPERTY(QVariantList categoryBooks READ categoryBooks NOTIFY categoryBooksChanged)
public:
    static constexpr double kCardWidth = 170;
    static constexpr double kCellAspect = 0.7; // width / height
    static constexpr double kSpacing = 12;
    static constexpr double kInset = 8;

    explicit LibraryController(QObject *parent = nullptr);

    // Columns of a book grid for a window width: one per whole 170, at least one.
    static int columnCount(double width);
    Q_INVOKABLE int columnsFor(double width) const { return columnCount(width); }
    // "FirstName LastName".
    static QString displayName(const Author &author);

    bool loading() const { return m_loading; }
    QString languageCode() const { return m_languageCode; }
    QVariantList authors() const;
    QVariantList categories() const;
    bool showingAuthorBooks() const { return m_showingAuthorBooks; }
    QString selectedAuthorName() const { return m_selectedAuthorName; }
    QVariantList authorBooks() const { return booksToVariant(m_authorBooks); }
    bool showingCategoryBooks() const { return m_showingCategoryBooks; }
    QString selectedCategoryName() const { return m_selectedCategoryName; }
    QVariantList categoryBooks() const { return booksToVariant(m_categoryBooks); }

    Q_INVOKABLE void _loadData();
    // By position in the list on screen.
    Q_INVOKABLE void _showBooksForAuthor(int index);
    Q_INVOKABLE void _showBooksForCategory(int index);
    Q_INVOKABLE void _goBackFromAuthor();
    Q_INVOKABLE void _goBackFromCategory();

    void classBegin() override { }
    void componentComplete() override { _loadData(); }

signals:
    void loadingChanged();
    void authorBooksChanged();
    void categoryBooksChanged();

private:
    static QVariantList booksToVariant(const QList<Book> &books);

    bool m_loading = true;
    QString m_languageCode;
    QList<Author> m_authors;
    QList<BookCategory> m_categories;
    bool m_showingAuthorBooks = false;
    QString m_selectedAuthorName;
    QList<Book> m_authorBooks;
    bool m_showingCategoryBooks = false;
    QString m_selectedCategoryName;
    QList<Book> m_categoryBooks;
    // The last pick of each tab: an earlier pick that answers later is dropped.
    int m_authorPick = 0;
    int m_categoryPick = 0;
};
