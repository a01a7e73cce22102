import QtQuick
import QtQuick.Layouts
import Velorin

// The drawer's branded header (buildCustomDrawerHeader): the patterned
// background, the program's emblem, its title through a gradient and the
// subtitle.
Item {
    id: header
    objectName: "menuHeader"
    implicitHeight: 216

    readonly property var colors: ContextExtension.appColors
    readonly property string bodyFamily: ContextExtension.textTheme.bodySmall.family

    Image {
        objectName: "menuHeaderBackground"
        anchors.fill: parent
        source: "qrc:/assets/theme/images/menu_header_bg.svg"
        sourceSize: Qt.size(width * 2, height * 2)
        fillMode: Image.Stretch
        mirror: ContextExtension.isRtl
        smooth: true
    }

    // Aligned to the start side (the right in right-to-left layouts).
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 28
        anchors.bottomMargin: 16

        // A circular avatar of radius 40 on a transparent background.
        Image {
            objectName: "menuHeaderAvatar"
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            source: "qrc:/assets/images/ic_launcher.png"
            sourceSize: Qt.size(160, 160)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        GradientText {
            objectName: "menuHeaderTitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: implicitHeight
            text: ContextExtension.translate("Velorin Comprehensive Software")
            font.family: header.bodyFamily
            font.pixelSize: 18
            font.bold: true
            color: header.colors.brandText
            startColor: header.colors.headerForeground
            endColor: header.colors.brandText
            horizontalAlignment: Qt.AlignLeft
        }
        Text {
            objectName: "menuHeaderSubtitle"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: ContextExtension.translate("Orvane Tessal")
            font.family: header.bodyFamily
            font.pixelSize: 12
            color: header.colors.brandText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true }
    }
}
