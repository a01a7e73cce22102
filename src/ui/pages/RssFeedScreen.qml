import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One RSS feed as a list of cards. The feed's address stands in an
// editable field at the top, so the user can load another feed or reload
// this one. Opened with the feed's address (a link ending in "/feed").
Page {
    id: screen
    objectName: "rssFeedScreen"

    required property string feedAddress
    // Set only by the program itself (tests, the screenshot tool).
    property bool allowLocalFeed: false

    readonly property alias controller: controller
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string family: ContextExtension.textTheme.bodyMedium.family
    readonly property color greyText: scheme.onSurfaceVariant

    background: Rectangle { color: AppTheme.scaffoldBackground }

    RssFeedController {
        id: controller
        allowLocalFile: screen.allowLocalFeed
        onLinkCannotBeOpened: {
            const window = screen.ApplicationWindow.window
            if (window && window.showSnackBar)
                window.showSnackBar(ContextExtension.translate("The link cannot be opened."),
                                    screen.scheme.error, screen.scheme.onError)
        }
    }

    Component.onCompleted: controller.start(feedAddress)

    function _refreshFeed() { controller._refreshFeed() }

    header: ToolBar {
        background: Rectangle { color: AppTheme.appBarBackground }
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4
            ToolButton {
                objectName: "rssBackButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Back")
                Accessible.role: Accessible.Button
                visible: screen.StackView.index > 0
                contentItem: AppIcon {
                    name: "arrow_back"
                    mirrorInRtl: true
                    color: AppTheme.appBarForeground
                }
                onClicked: screen.StackView.view.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: ContextExtension.translate("RSS reader")
                elide: Text.ElideRight
                color: AppTheme.appBarForeground
                font.family: ContextExtension.textTheme.titleLarge.family
                font.pixelSize: ContextExtension.textTheme.titleLarge.pixelSize
                font.bold: true
            }
            ToolButton {
                objectName: "rssRefreshButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Refresh")
                Accessible.role: Accessible.Button
                enabled: !controller.loading
                opacity: enabled ? 1 : 0.38
                contentItem: AppIcon {
                    name: "refresh"
                    color: AppTheme.appBarForeground
                }
                onClicked: screen._refreshFeed()
            }
        }
    }

    ColumnLayout {
        // Lines stay readable on a wide window.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 760)
        spacing: 0

        // The address card.
        Item {
            id: searchSection
            Layout.fillWidth: true
            Layout.margins: 16
            implicitHeight: addressColumn.implicitHeight + 32

            SoftShadow {
                anchors.fill: parent
                radius: 12
                offsetY: 2
                blur: 8
                color: Qt.rgba(0, 0, 0, AppTheme.isDark ? 0.30 : 0.10)
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: AppTheme.cardColor
            }
            ColumnLayout {
                id: addressColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Label {
                    Layout.fillWidth: true
                    text: ContextExtension.translate("RSS feed address")
                    color: screen.scheme.primary
                    font.family: screen.family
                    font.pixelSize: 16
                    font.bold: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    TextField {
                        id: addressField
                        objectName: "rssAddressField"
                        Accessible.name: ContextExtension.translate("RSS feed address")
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        text: controller.address
                        onTextEdited: controller.address = text
                        onAccepted: if (!controller.loading) screen._refreshFeed()
                        // A long address shows its beginning until the user edits it.
                        onTextChanged: if (!activeFocus) cursorPosition = 0
                        placeholderText: "https://example.com/feed"
                        placeholderTextColor: screen.greyText
                        color: screen.scheme.onSurface
                        selectByMouse: true
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        // Addresses read left to right in every language.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: TextInput.AlignLeft
                        font.family: screen.family
                        font.pixelSize: 14
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 0
                        bottomPadding: 0
                        verticalAlignment: TextInput.AlignVCenter
                        background: Rectangle {
                            radius: 8
                            color: "transparent"
                            border.width: addressField.activeFocus ? 2 : 1
                            border.color: addressField.activeFocus ? screen.scheme.primary : screen.scheme.outline
                        }
                    }
                    Button {
                        id: searchButton
                        objectName: "rssSearchButton"
                        Accessible.name: ContextExtension.translate("Search")
                        Accessible.role: Accessible.Button
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        enabled: !controller.loading
                        padding: 0
                        topInset: 0
                        bottomInset: 0
                        contentItem: AppIcon {
                            name: "search"
                            color: searchButton.enabled ? screen.scheme.onPrimary
                                                        : ContextExtension.withOpacity(screen.scheme.onSurface, 0.38)
                        }
                        background: Rectangle {
                            radius: 8
                            color: searchButton.enabled
                                   ? (searchButton.down ? Qt.darker(screen.scheme.primary, 1.15) : screen.scheme.primary)
                                   : ContextExtension.withOpacity(screen.scheme.onSurface, 0.12)
                            FocusMark { control: searchButton }
                        }
                        onClicked: screen._refreshFeed()
                    }
                }
            }
        }

        // While a fetch runs.
        ColumnLayout {
            objectName: "rssLoadingIndicator"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            visible: controller.loading
            spacing: 8
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
                Material.accent: screen.scheme.primary
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: ContextExtension.translate("Receiving content...")
                color: screen.scheme.primary
                font.family: screen.family
                font.pixelSize: 14
            }
        }

        // The outcome of the fetch.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "rssContentProgress"
                anchors.centerIn: parent
                visible: controller.fetchState === RssFeedController.Running
                running: visible
                Material.accent: screen.scheme.primary
            }

            ListView {
                id: feedList
                objectName: "rssFeedList"
                anchors.fill: parent
                visible: controller.fetchState === RssFeedController.Finished && controller.items.count > 0
                model: controller.items
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                topMargin: 2
                bottomMargin: 10
                ScrollBar.vertical: ScrollBar {}
                delegate: RssItemCard {
                    width: feedList.width
                    onOpen: (link) => controller._launchUrl(link)
                }
            }

            // No items.
            ColumnLayout {
                objectName: "rssEmptyState"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: controller.fetchState === RssFeedController.Finished && controller.items.count === 0
                spacing: 16
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    text: "\ue0e5" // rss_feed
                    size: 64
                    color: screen.greyText
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("No content found.")
                    color: screen.greyText
                    font.family: screen.family
                    font.pixelSize: 16
                }
            }

            // The fetch failed.
            ColumnLayout {
                objectName: "rssErrorState"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: controller.fetchState === RssFeedController.Failed
                spacing: 0
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 64
                    color: screen.scheme.error
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("Error receiving feed")
                    color: AppTheme.isDark ? screen.scheme.error : Qt.darker(screen.scheme.error, 1.2)
                    font.family: screen.family
                    font.pixelSize: 18
                    font.bold: true
                }
                Label {
                    objectName: "rssErrorText"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    text: controller.errorText
                    color: screen.greyText
                    font.family: screen.family
                    font.pixelSize: 14
                }
                Button {
                    id: retryButton
                    objectName: "rssRetryButton"
                    Accessible.name: ContextExtension.translate("Retry")
                    Accessible.role: Accessible.Button
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    leftPadding: 20
                    rightPadding: 20
                    contentItem: RowLayout {
                        spacing: 8
                        AppIcon {
                            name: "refresh"
                            size: 20
                            color: screen.scheme.onPrimary
                        }
                        Label {
                            text: ContextExtension.translate("Retry")
                            color: screen.scheme.onPrimary
                            font.family: screen.family
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 20
                        color: retryButton.down ? Qt.darker(screen.scheme.primary, 1.15) : screen.scheme.primary
                        FocusMark { control: retryButton }
                    }
                    onClicked: screen._refreshFeed()
                }
            }
        }
    }
}
