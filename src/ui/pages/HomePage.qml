import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The start screen.
Page {
    id: page
    objectName: "homePage"
    background: Rectangle { color: AppTheme.scaffoldBackground }

    header: ToolBar {
        background: Rectangle { color: AppTheme.appBarBackground }
        Label {
            anchors.centerIn: parent
            text: ContextExtension.translate("Velorin")
            color: AppTheme.appBarForeground
            font: ContextExtension.textTheme.titleLarge
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 12
        Label {
            objectName: "homeTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: ContextExtension.translate("Velorin")
            color: ContextExtension.appColors.brandText
            font: ContextExtension.textTheme.headlineLarge
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ContextExtension.translate("Library") + " · " + ContextExtension.translate("Mafatih Al-Jinan")
            color: ContextExtension.colorScheme.onSurfaceVariant
            font: ContextExtension.textTheme.bodyLarge
        }
    }
}
