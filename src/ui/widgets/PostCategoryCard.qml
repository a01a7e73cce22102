import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velorin

// A home tile: the category's picture in a branded box and its name.
ItemDelegate {
    id: card
    objectName: "postCategoryCard"

    required property var category
    property var allCategories

    readonly property var colors: ContextExtension.appColors
    readonly property alias controller: controller

    padding: 20
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Material.foreground: ContextExtension.colorScheme.onSurface

    PostCategoryCardController {
        id: controller
        category: card.category
    }

    Accessible.name: card.category.Name || ""
    background: Rectangle {
        FocusMark { control: card }
        radius: 10
        color: card.down ? ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.10)
             : card.hovered ? ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.05)
             : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 15

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 65
                height: 65

                SoftShadow {
                    anchors.fill: parent
                    radius: 10
                    color: ContextExtension.withOpacity(card.colors.gradientEnd, 0.15)
                    offsetY: 4
                    blur: 8
                    spread: 2
                }
                Rectangle {
                    objectName: "tileImageBox"
                    anchors.fill: parent
                    radius: 10
                    color: card.colors.headerBackground
                    border.width: 1
                    border.color: card.colors.headerForeground

                    Item {
                        anchors.fill: parent
                        anchors.margins: 8

                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: controller.loading
                            running: visible
                            Material.accent: card.colors.headerForeground
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !controller.loading && controller.imageSource === ""
                            name: "category"
                            size: 40
                            color: "grey"
                        }
                        Image {
                            objectName: "tileImage"
                            anchors.fill: parent
                            visible: !controller.loading && controller.imageSource !== ""
                            source: controller.imageSource
                            sourceSize: Qt.size(width * 2, height * 2)
                            asynchronous: true
                            fillMode: controller.isAsset ? Image.PreserveAspectCrop : Image.PreserveAspectFit
                            clip: true
                            smooth: true
                        }
                    }
                }
            }

            Text {
                objectName: "tileName"
                width: parent.width
                text: card.category.Name
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: ContextExtension.textTheme.bodyMedium.family
                font.pixelSize: 18
                font.bold: true
                color: ContextExtension.colorScheme.onSurface
            }
        }
    }
}
