#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

// The start-up sequence shared by the program, its benchmark and the
// screenshot tool.
namespace AppStartup {

// Application identity, the Material style and the bundled fonts. Call
// after the QGuiApplication exists and before any QML is loaded.
void prepare();

// Creates the holders, loads the root and returns its window (not shown).
QQuickWindow *loadRoot(QQmlApplicationEngine &engine);

// Restores the saved geometry, shows the window and starts watching it.
void showMainWindow(QQuickWindow *window);

} // namespace AppStartup
