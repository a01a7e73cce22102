#pragma once

#include "app_theme.h"
#include "helper/text_style.h"

#include <QTimer>
#include <utility>

// A theme switch blends colours over a few frames: a reader's text is
// styled anew once, when they have settled, not at every frame. `restyle`
// runs on `owner`'s thread, and never after `owner` is gone.
template<typename Restyle>
void restyleWhenThemeSettles(QObject *owner, QTimer &timer, Restyle restyle)
{
    timer.setSingleShot(true);
    timer.setInterval(60);
    QObject::connect(&timer, &QTimer::timeout, owner, std::move(restyle));
    AppTheme *theme = AppTheme::instance();
    QObject::connect(theme, &AppTheme::colorsChanged, &timer, qOverload<>(&QTimer::start));
    QObject::connect(theme, &AppTheme::fontsChanged, &timer, qOverload<>(&QTimer::start));
}

// The theme in force, as the text styling takes it.
StyleTheme currentStyleTheme();
