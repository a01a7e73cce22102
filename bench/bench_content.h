#pragma once

#include "data/database_initializer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// A benchmark reads a given content database where it lies: a link named as
// the program expects it in `databasesDir`, and the same file as the
// program's packaged content, so that the program's content update (which
// replaces an older copy by a newer packaged one) never writes over it.
inline bool readContentInPlace(const QString &file, const QString &databasesDir)
{
    const QString target = QFileInfo(file).absoluteFilePath();
    QDir().mkpath(databasesDir);
    if (!QFile::link(target, QDir(databasesDir).filePath(QStringLiteral("qelna.db")))) {
        std::fprintf(stderr, "cannot use %s\n", qPrintable(target));
        return false;
    }
    DatabaseInitializerSqlite3::setAssetPath(target);
    return true;
}
