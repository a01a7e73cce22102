import QtQuick
import Velorin

// The app bar of the media viewers: back and the title.
AppBar {
    backObjectName: "viewerBackButton"
    titleFont: ContextExtension.textTheme.titleLarge
}
