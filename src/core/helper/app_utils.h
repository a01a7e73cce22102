#pragma once

#include "helper/text_style.h"
#include "models/book_file.h"
#include "models/footnote.h"
#include "models/post_file.h"
#include "models/text_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Static helpers shared by the screens and services.
class AppUtils
{
public:
    AppUtils() = delete;

    // The `src` of the first <img> of an HTML fragment, in document order,
    // parsed leniently; nothing when there is no image or it has no `src`.
    static std::optional<QString> findFirstUrlFromHtml(const QString &html);

    // The files of a book as attachment records for the file manager, one
    // for one and in order (app_utils_files.cpp).
    static QList<PostFile> fromBookFiles(const QList<BookFile> &files);

    // --- Styled text (app_utils_text.cpp) ---

    // The style of an annotation type ("bold", "link", "highlight", ...);
    // any other type gets the plain run style.
    static TextStyle getTextStyleForEntity(const QString &type, const StyleTheme &theme);

    // The annotations plus a "subject_marker" for every occurrence of each
    // subject text and a "footnote_marker" for every "[n]" of each footnote,
    // sorted by Offset (equal offsets keep their order). Empty subject texts
    // are skipped.
    static QList<TextEntity> addSubjectsAndFootnotesToEntities(const QList<Footnote> &footNotes,
                                                               const QList<TextEntity> &entities,
                                                               const QStringList &subjects,
                                                               const QString &text);

    // Opens a link from content. Only web and mail addresses leave the
    // program; anything else writes "Could not launch <url>" to the log.
    // Feed addresses go to `openFeed` (the feed screen) instead of the
    // browser. Nothing happens for an absent url.
    static void launchURL(const std::optional<QString> &url,
                          const std::function<void(const QString &)> &openFeed = {});

    // --- Dates of the history (app_utils_date.cpp) ---
    // All read "year/mm/dd - HH:MM" in ASCII digits; the day comes from the
    // calendar of the form, the hour and minute from the local clock. A
    // date-time in another zone is read in local time first.

    // "fa": Jalali; "ar": Hijri; any other code: Gregorian.
    static QString getLocalizedDate(const QDateTime &dateTime, const QString &languageCode);
    // The empty text for an invalid date-time.
    static QString getGregorianDate(const QDateTime &dateTime);
    // Umm al-Qura; the Gregorian text outside its tables (before 1937-03-14
    // or after 2077-11-16) or when the conversion fails.
    static QString getHijriDate(const QDateTime &dateTime);
    // Solar Hijri; the Gregorian text before its first year, beyond the
    // range ICU can convert, or when the conversion fails.
    static QString getJalaliDate(const QDateTime &dateTime);
};
