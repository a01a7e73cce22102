import QtQuick
import QtQuick.Controls
import Velorin

// One gallery page: the image fitted to the view, zoomable up to twice the
// scale at which it covers the view; its own content while loading and
// after a failure.
Item {
    id: pageItem

    property string source
    // The picture's caption, for screen readers.
    property string caption
    readonly property bool zoomed: image.scale > minScale * 1.01
    // Back at the fitting scale, the image returns to the centre.
    onZoomedChanged: if (!zoomed) {
        image.scale = Qt.binding(() => pageItem.minScale)
        image.x = Qt.binding(() => (pageItem.width - image.width) / 2)
        image.y = Qt.binding(() => (pageItem.height - image.height) / 2)
    }
    readonly property real minScale: helper.minimumScale(image.implicitWidth, image.implicitHeight, width, height)
    readonly property real maxScale: helper.maximumScale(image.implicitWidth, image.implicitHeight, width, height)

    clip: true

    FullScreenGalleryController { id: helper }
    ViewerImageLoader { id: loader; source: pageItem.source }

    Image {
        id: image
        objectName: "galleryImage"
        Accessible.role: Accessible.Graphic
        Accessible.name: pageItem.caption
        Accessible.description: pageItem.caption
        x: (pageItem.width - width) / 2
        y: (pageItem.height - height) / 2
        width: implicitWidth
        height: implicitHeight
        asynchronous: true
        source: loader.imageUrl
        scale: pageItem.minScale
    }

    PinchHandler {
        target: image
        minimumScale: pageItem.minScale
        maximumScale: pageItem.maxScale
    }
    function zoomTo(scale) {
        image.scale = Math.max(minScale, Math.min(maxScale, scale))
    }
    WheelHandler {
        target: null
        onWheel: event => pageItem.zoomTo(image.scale * (event.angleDelta.y > 0 ? 1.2 : 1 / 1.2))
    }
    DragHandler {
        target: image
        enabled: pageItem.zoomed
    }
    TapHandler {
        onDoubleTapped: pageItem.zoomTo(pageItem.zoomed ? pageItem.minScale : pageItem.maxScale)
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: loader.status === ViewerImageLoader.Loading || image.status === Image.Loading
    }
    MediaIcon {
        anchors.centerIn: parent
        visible: loader.status === ViewerImageLoader.Failed || image.status === Image.Error
        name: "broken_image"
        size: 48
        color: "#9E9E9E"
    }
}
