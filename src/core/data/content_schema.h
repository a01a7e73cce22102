#pragma once

#include <QList>
#include <QString>

// The tables of the content database as the program reads them: every column
// with the kind it is read as and whether the readers accept null. The
// program itself never creates a table; the development-content generator
// and the test fixtures build their files from this description, so that
// the column names are exactly those the readers look up.
namespace ContentSchema {

enum class Kind { Integer, Text };

struct Column
{
    QString name;
    Kind kind;
    bool required; // the readers reject null here
};

struct Table
{
    QString name;
    QList<Column> columns;
};

const QList<Table> &tables();

// CREATE TABLE statements for every table. With `strict`, required columns
// are NOT NULL and every column checks its kind (the generated database);
// without, any value goes in (fixtures that test the readers' checks).
QString createStatements(bool strict);

} // namespace ContentSchema
