#pragma once

#include <QString>

// Small content databases built from SQL text, for tests.
//
//   FixtureDatabase::install(tmp.path(), FixtureDatabase::languages() +
//       "INSERT INTO Post VALUES (...);");
//
// builds <dir>/databases/qelna.db with the content tables and the given rows
// and points DatabaseHelper at it (as if the program had copied it before).
class FixtureDatabase
{
public:
    // Creates (replacing) an SQLite file at `path` holding the content tables,
    // which accept any value, then runs `sql`. Throws AppError with SQLite's
    // message when a statement fails.
    static void create(const QString &path, const QString &sql);

    // create() at <directory>/databases/qelna.db, then DatabaseHelper is
    // reset and reads from there. Returns the database's path.
    static QString install(const QString &directory, const QString &sql);

    // The three languages: fa = 1, ar = 2, en = 3.
    static QString languages();

    // Forgets the connection and the overridden folders (call in cleanup()).
    static void uninstall();
};
