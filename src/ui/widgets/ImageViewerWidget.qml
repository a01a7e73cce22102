import QtQuick
import QtQuick.Controls
import Velorin

// One image from the network, centred, through the viewers' own disk cache.
Page {
    id: page
    objectName: "imageViewerWidget"

    property string url

    background: Rectangle { color: AppTheme.scaffoldBackground }
    header: ViewerAppBar {
        title: ContextExtension.translate("Show image")
        onBack: page.StackView.view ? page.StackView.view.pop() : undefined
    }

    ViewerImageLoader {
        id: loader
        source: page.url
    }

    Image {
        objectName: "viewerImage"
        anchors.centerIn: parent
        // The image's own size, scaled down only when it does not fit.
        width: Math.min(implicitWidth, parent.width)
        height: Math.min(implicitHeight, parent.height)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: loader.imageUrl
    }
}
