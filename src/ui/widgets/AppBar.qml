import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The app bar of the screens that are not readers: the back control on the
// side the reading starts from (right in Persian and Arabic, pointing right),
// the title, and the screen's own actions at the other end.
ToolBar {
    id: bar

    property string title
    property font titleFont: ContextExtension.textTheme.headlineMedium
    property string backObjectName: "appBarBack"
    property alias backButton: backButton
    // Icon buttons (AppBarAction) or any other items, at the far end.
    default property alias actions: actionRow.data
    signal back()

    height: 56
    Material.elevation: 0
    Material.foreground: AppTheme.appBarForeground
    background: Rectangle { color: AppTheme.appBarBackground }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 4

        AppBarAction {
            id: backButton
            objectName: bar.backObjectName
            iconName: "arrow_back"
            mirrorInRtl: true
            label: ContextExtension.translate("Back")
            onClicked: bar.back()
        }
        Label {
            Layout.fillWidth: true
            text: bar.title
            font: bar.titleFont
            color: AppTheme.appBarForeground
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
