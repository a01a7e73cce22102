#pragma once

#include <QString>
#include <optional>

// Static helpers shared by the screens and services.
class AppUtils
{
public:
    AppUtils() = delete;

    // The `src` of the first <img> of an HTML fragment, in document order,
    // parsed leniently; nothing when there is no image or it has no `src`.
    static std::optional<QString> findFirstUrlFromHtml(const QString &html);
};
