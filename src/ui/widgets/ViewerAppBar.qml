import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The app bar of the media viewers: back and the title.
ToolBar {
    id: bar

    property string title
    signal back()

    background: Rectangle { color: AppTheme.appBarBackground }

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            objectName: "viewerBackButton"
            contentItem: MediaIcon {
                name: "arrow_back"
                mirrorInRtl: true
                color: AppTheme.appBarForeground
            }
            onClicked: bar.back()
        }
        Label {
            Layout.fillWidth: true
            text: bar.title
            elide: Text.ElideRight
            color: AppTheme.appBarForeground
            font: ContextExtension.textTheme.titleLarge
        }
    }
}
