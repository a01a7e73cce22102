import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One feed item: picture, title, date, a two-line summary and a
// "View article" label. A tap anywhere opens the item's link.
Item {
    id: card
    objectName: "rssItemCard"

    required property string title
    required property string link
    required property string summary
    required property bool hasDate
    required property string dateText
    required property string imageUrl

    signal open(string link)

    readonly property var scheme: ContextExtension.colorScheme
    readonly property string family: ContextExtension.textTheme.bodyMedium.family
    readonly property color greyText: scheme.onSurfaceVariant

    implicitHeight: content.implicitHeight + 32 + 12

    SoftShadow {
        anchors.fill: box
        radius: 16
        offsetY: 2
        blur: 8
        color: Qt.rgba(0, 0, 0, AppTheme.isDark ? 0.30 : 0.08)
    }
    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        radius: 16
        color: tap.containsMouse ? Qt.tint(AppTheme.cardColor, ContextExtension.withOpacity(card.scheme.primary, 0.04))
                                 : AppTheme.cardColor

        MouseArea {
            id: tap
            objectName: "rssItemTap"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.open(card.link)
        }

        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            // The picture block, with its fallbacks.
            Item {
                id: picture
                objectName: "rssItemPicture"
                Layout.preferredWidth: 60
                Layout.preferredHeight: 60
                Layout.alignment: Qt.AlignTop
                readonly property bool failed: card.imageUrl === "" || image.status === Image.Error
                readonly property alias image: image

                Rectangle {
                    anchors.fill: parent
                    color: picture.failed ? ContextExtension.withOpacity(card.scheme.primary, 0.10)
                                          : card.scheme.surfaceContainerHighest
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    padding: 0
                    visible: image.status === Image.Loading
                    running: visible
                    Material.accent: card.scheme.primary
                }
                Image {
                    id: image
                    anchors.fill: parent
                    source: card.imageUrl
                    visible: status === Image.Ready
                    asynchronous: true
                    cache: false
                    fillMode: Image.PreserveAspectCrop
                    sourceSize: Qt.size(120, 120)
                    smooth: true
                }
                AppIcon {
                    objectName: "rssItemFallbackIcon"
                    anchors.centerIn: parent
                    visible: picture.failed
                    name: "article"
                    size: 24
                    color: card.scheme.primary
                }
                RoundedCornerMask {
                    anchors.fill: parent
                    radius: 8
                    color: box.color
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                Label {
                    objectName: "rssItemTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: card.scheme.onSurface
                    font.family: card.family
                    font.pixelSize: 14
                    font.bold: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: card.hasDate
                    spacing: 4
                    AppIcon {
                        text: "\ue192" // access_time
                        size: 12
                        color: card.greyText
                    }
                    Label {
                        objectName: "rssItemDate"
                        Layout.fillWidth: true
                        text: card.dateText
                        textFormat: Text.PlainText
                        // Next to the clock, whichever way the date's text runs.
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        color: card.greyText
                        font.family: card.family
                        font.pixelSize: 11
                    }
                }
                Label {
                    objectName: "rssItemSummary"
                    Layout.fillWidth: true
                    text: card.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: card.greyText
                    font.family: card.family
                    font.pixelSize: 12
                }
                // Always at the left edge, as the label reads in every language.
                Rectangle {
                    Layout.alignment: ContextExtension.isRtl ? Qt.AlignRight : Qt.AlignLeft
                    Layout.topMargin: 4
                    implicitWidth: viewLabel.implicitWidth + 16
                    implicitHeight: viewLabel.implicitHeight + 6
                    radius: 6
                    color: ContextExtension.withOpacity(card.scheme.primary, 0.10)
                    Label {
                        id: viewLabel
                        anchors.centerIn: parent
                        text: ContextExtension.translate("View article")
                        color: card.scheme.primary
                        font.family: card.family
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }
        }
    }
}
