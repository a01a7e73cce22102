#include "search_result.h"

#include "helper/app_error.h"

#include <QJsonDocument>
#include <QJsonObject>

QVariantMap SearchResult::getAdditionalData() const
{
    return QJsonDocument::fromJson(additionalData.toUtf8()).object().toVariantMap();
}

qint64 SearchResult::bookId() const
{
    // Integral JSON numbers decode as qint64; 5.5 or "5" in quotes do not.
    const QVariant value = getAdditionalData().value(QStringLiteral("bookId"));
    if (value.typeId() != QMetaType::LongLong)
        throw AppError(QStringLiteral("bookId is not an integer in ") + additionalData);
    return value.toLongLong();
}
