import QtQuick
import QtQuick.Controls
import Velorin

// A remote picture inside a text: the placeholder while it loads, the
// picture, or the failure view with a retry badge (tap to try again).
Item {
    id: root
    objectName: "cachedImageWidget"

    property string url
    // Carried for the caller; the picture itself is fitted into the item.
    property real requestedWidth: Infinity
    property real requestedHeight: 150
    property Component placeholder: defaultPlaceholder
    property Component errorWidget: defaultError

    readonly property int status: picture.status
    function retry() { picture.retry() }

    implicitWidth: picture.status === CachedImageItem.Ready ? picture.imageSize.width
                   : (isFinite(requestedWidth) ? requestedWidth : 0)
    implicitHeight: picture.status === CachedImageItem.Ready && picture.imageSize.width > 0
                    ? Math.min(picture.imageSize.height, picture.imageSize.height * width / picture.imageSize.width)
                    : requestedHeight

    CachedImageItem {
        id: picture
        anchors.fill: parent
        url: root.url
        visible: status === CachedImageItem.Ready
    }

    Loader {
        anchors.fill: parent
        active: picture.status === CachedImageItem.Loading
        sourceComponent: root.placeholder
    }

    Item {
        id: failure
        objectName: "cachedImageFailure"
        anchors.fill: parent
        visible: picture.status === CachedImageItem.Failed || picture.status === CachedImageItem.Undecodable

        Loader {
            anchors.fill: parent
            active: failure.visible
            sourceComponent: root.errorWidget
        }

        Rectangle {
            objectName: "retryBadge"
            visible: picture.status === CachedImageItem.Failed
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 8
            anchors.bottomMargin: 8
            LayoutMirroring.enabled: false
            // A target a pointer finds easily.
            width: 40
            height: 40
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.60)
            AppIcon {
                anchors.centerIn: parent
                name: "refresh"
                size: 24
                color: "white"
            }
        }

        TapHandler {
            enabled: picture.status === CachedImageItem.Failed
            onTapped: picture.retry()
        }
    }

    Component {
        id: defaultPlaceholder
        Rectangle {
            color: ContextExtension.colorScheme.surfaceContainerHigh
            radius: 8
            BusyIndicator {
                anchors.centerIn: parent
                width: 32
                height: 32
                running: true
            }
        }
    }

    Component {
        id: defaultError
        Rectangle {
            color: ContextExtension.colorScheme.surfaceContainerHigh
            radius: 8
            AppIcon {
                anchors.centerIn: parent
                name: "broken_image"
                size: 40
                color: ContextExtension.colorScheme.onSurfaceVariant
            }
        }
    }
}
