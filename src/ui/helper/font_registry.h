#pragma once

#include <QStringList>

// Registers the bundled font families ("Roboto", "Vazirmatn", "Amiri")
// and makes the Arabic-script families the fallback of those without
// Arabic glyphs. Returns the families that were registered.
namespace FontRegistry {
QStringList registerBundledFonts();
}
