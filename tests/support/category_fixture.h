#pragma once

#include <QString>

// A small post-category tree for the home and category screens:
//
//   fa: 1 "الف" (root, picture cat-quran.png) > 2 "ب" > 3 "ج" (two posts,
//       one deleted, one draft); 1 > 4 "خالی" (nothing in it);
//       5 "د" (root, no picture) > 6 "ه"; 7 draft root; 8 deleted root
//   en: 10 "Alpha" (root) > 11 "Beta"; 12 "Gamma" (root)
namespace CategoryFixture {

inline QString sql()
{
    return QStringLiteral(R"(
INSERT INTO PostCategory VALUES
 (1, 'الف', '<p>ریشه</p>', '2024-01-01T00:00:00', NULL, 1, 0, 1, NULL,
  'http://127.0.0.1:9/uploads/images/categories/cat-quran.png', 1, 0),
 (2, 'ب', '<p>بی‌تصویر</p>', '2024-01-01T00:00:00', NULL, 1, 0, 1, 1, NULL, 1, 0),
 (3, 'ج', '', '2024-01-01T00:00:00', NULL, 1, 0, 1, 2, '', 1, 0),
 (4, 'خالی', '', '2024-01-01T00:00:00', NULL, 2, 0, 1, 1, NULL, 1, 0),
 (5, 'د', '<p>no picture</p>', '2024-01-01T00:00:00', NULL, 2, 0, 1, NULL, NULL, 1, 0),
 (6, 'ه', '', '2024-01-01T00:00:00', NULL, 1, 0, 1, 5, NULL, 1, 0),
 (7, 'پیش‌نویس', '', '2024-01-01T00:00:00', NULL, 3, 0, 0, NULL, NULL, 1, 0),
 (8, 'حذف‌شده', '', '2024-01-01T00:00:00', NULL, 4, 1, 1, NULL, NULL, 1, 0),
 (9, 'سه', '', '2024-01-01T00:00:00', NULL, 5, 0, 1, NULL, NULL, 1, 0),
 (10, 'Alpha', '', '2024-01-01T00:00:00', NULL, 1, 0, 1, NULL, NULL, 3, 0),
 (11, 'Beta', '', '2024-01-01T00:00:00', NULL, 1, 0, 1, 10, NULL, 3, 0),
 (12, 'Gamma', '', '2024-01-01T00:00:00', NULL, 2, 0, 1, NULL, NULL, 3, 0);
INSERT INTO Post VALUES
 (100, 'نوشتهٔ دوم', 3, 'body', '2024-01-01T00:00:00', NULL, 2, 0, 1, 1, 0),
 (101, 'نوشتهٔ نخست', 3, 'body', '2024-01-01T00:00:00', NULL, 1, 0, 1, 1, 0),
 (102, 'حذف‌شده', 3, 'body', '2024-01-01T00:00:00', NULL, 3, 1, 1, 1, 0),
 (103, 'پیش‌نویس', 3, 'body', '2024-01-01T00:00:00', NULL, 4, 0, 0, 1, 0),
 (110, 'Alpha post', 10, 'body', '2024-01-01T00:00:00', NULL, 1, 0, 1, 3, 0);
)");
}

} // namespace CategoryFixture
