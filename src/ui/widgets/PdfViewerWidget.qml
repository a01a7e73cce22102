import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Velorin

// A PDF document: the downloaded file, or a network document that the
// program fetches first. It opens fitted to the width; the app bar zooms
// (in, out, fit) and tells the page in view. Keys: Ctrl+Plus/Minus/0 and
// Ctrl+wheel zoom, PageUp/PageDown go by page, Home/End to the ends.
Page {
    id: page
    objectName: "pdfViewerWidget"

    property string url
    property string file
    readonly property alias controller: controller
    // The document, made outside the page (see below).
    property var document: null
    // Ctrl+Plus/Minus/0 zoom the document, not the program's text.
    readonly property bool handlesZoomKeys: true

    // The PDF view and the list inside it that scrolls the pages.
    readonly property var view: viewLoader.item
    readonly property var pages: {
        const v = viewLoader.item
        if (!v)
            return null
        for (let i = 0; i < v.children.length; ++i) {
            const c = v.children[i]
            if (c.rowSpacing !== undefined && c.contentY !== undefined)
                return c
        }
        return null
    }
    // Pixels per point of the document.
    readonly property real zoomScale: view ? view.renderScale : 1
    // Until the user zooms, the document follows the width of the window.
    property bool fitting: true
    // The page under the middle of the view (0-based).
    readonly property int currentPage: pages
        ? controller.pageAt(pages.contentY - pages.originY + pages.height / 2, zoomScale, pages.rowSpacing) : 0

    function fitToWidth() {
        if (!view)
            return
        fitting = true
        view.renderScale = controller.fitScale(view.width)
    }
    function zoom(direction) {
        if (!view)
            return
        fitting = false
        view.renderScale = controller.steppedScale(view.renderScale, direction)
    }
    // Zooms keeping the document's point at (x, y) of the pages' view where
    // it is (Ctrl+wheel: the point under the pointer).
    function zoomAt(direction, x, y) {
        if (!view || !pages) {
            zoom(direction)
            return
        }
        const before = view.renderScale
        const after = controller.steppedScale(before, direction)
        if (after === before)
            return
        // A step that comes before the last one is placed (wheel events
        // often come in a batch) starts from where that one goes.
        const start = anchorPending ? anchorTarget
                                    : Qt.point(pages.contentX - pages.originX, pages.contentY - pages.originY)
        const point = Qt.point(start.x + x, start.y + y)
        const oldWidth = pages.columnWidthProvider(0)
        zoom(direction)
        const moved = controller.zoomedPoint(point, before, after, pages.rowSpacing, oldWidth,
                                             pages.columnWidthProvider(0))
        anchorTarget = Qt.point(moved.x - x, moved.y - y)
        if (!anchorPending) {
            anchorPending = true
            // Once the view has rebuilt its pages at the new size.
            Qt.callLater(placeAnchor)
        }
    }
    property bool anchorPending: false
    property point anchorTarget
    function placeAnchor() {
        anchorPending = false
        if (!pages)
            return
        pages.forceLayout()
        const right = Math.max(0, pages.contentWidth - pages.width)
        const bottom = Math.max(0, pages.contentHeight - pages.height)
        pages.contentX = pages.originX + Math.max(0, Math.min(anchorTarget.x, right))
        pages.contentY = pages.originY + Math.max(0, Math.min(anchorTarget.y, bottom))
    }
    // PageDown (1) or PageUp (-1): the next page's top, or the top of the
    // page in view (then the one before).
    function stepPage(direction) {
        if (!pages)
            return
        const top = controller.pageStep(pages.contentY - pages.originY, direction, zoomScale, pages.rowSpacing)
        scrollTo(top)
    }
    function scrollTo(y) {
        const bottom = Math.max(0, pages.contentHeight - pages.height)
        pages.contentY = pages.originY + Math.max(0, Math.min(y, bottom))
    }

    Keys.onPressed: (event) => {
        if (controller.status !== PdfViewerController.Ready)
            return
        const mods = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
        if ((mods & Qt.ControlModifier) && (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal))
            zoom(1)
        else if (mods === Qt.ControlModifier && event.key === Qt.Key_Minus)
            zoom(-1)
        else if (mods === Qt.ControlModifier && event.key === Qt.Key_0)
            fitToWidth()
        else if (mods === 0 && event.key === Qt.Key_PageDown)
            stepPage(1)
        else if (mods === 0 && event.key === Qt.Key_PageUp)
            stepPage(-1)
        else if (mods === 0 && event.key === Qt.Key_Home && pages)
            scrollTo(0)
        else if (mods === 0 && event.key === Qt.Key_End && pages)
            scrollTo(pages.contentHeight)
        else
            return
        event.accepted = true
    }

    background: Rectangle { color: AppTheme.scaffoldBackground }
    header: ViewerAppBar {
        title: ContextExtension.translate("View PDF")
        onBack: page.StackView.view ? page.StackView.view.pop() : undefined

        Label {
            objectName: "pdfPageLabel"
            height: 48
            verticalAlignment: Text.AlignVCenter
            visible: controller.status === PdfViewerController.Ready
            text: ContextExtension.translate("Page {page} of {count}",
                { page: page.currentPage + 1, count: controller.pageCount })
            color: AppTheme.appBarForeground
            font: ContextExtension.textTheme.bodyMedium
            rightPadding: 8
            leftPadding: 8
        }
        AppBarAction {
            objectName: "pdfZoomOut"
            visible: controller.status === PdfViewerController.Ready
            label: ContextExtension.translate("Zoom out")
            enabled: controller.steppedScale(page.zoomScale, -1) < page.zoomScale - 0.0001
            contentItem: MediaIcon { name: "zoom_out"; color: AppTheme.appBarForeground; opacity: parent.enabled ? 1 : 0.4 }
            onClicked: page.zoom(-1)
        }
        AppBarAction {
            objectName: "pdfFitWidth"
            visible: controller.status === PdfViewerController.Ready
            label: ContextExtension.translate("Fit to width")
            contentItem: MediaIcon { name: "aspect_ratio"; color: AppTheme.appBarForeground }
            onClicked: page.fitToWidth()
        }
        AppBarAction {
            objectName: "pdfZoomIn"
            visible: controller.status === PdfViewerController.Ready
            label: ContextExtension.translate("Zoom in")
            enabled: controller.steppedScale(page.zoomScale, 1) > page.zoomScale + 0.0001
            contentItem: MediaIcon { name: "zoom_in"; color: AppTheme.appBarForeground; opacity: parent.enabled ? 1 : 0.4 }
            onClicked: page.zoom(1)
        }
    }

    PdfViewerController {
        id: controller
        url: page.url
        file: page.file
    }

    // Qt 6.4 hands the document itself to the thread that renders the page
    // images, which may still be drawing when the page closes: the document
    // belongs to the application and goes a few seconds after the page.
    // It gets a source only once the controller has opened the file.
    Component {
        id: documentComponent
        PdfDocument {}
    }
    Component.onCompleted: {
        const made = documentComponent.createObject(Qt.application)
        made.source = Qt.binding(() => controller.documentSource)
        document = made
    }
    Component.onDestruction: if (document) document.destroy(10000)

    Loader {
        id: viewLoader
        anchors.fill: parent
        active: controller.status === PdfViewerController.Ready
        sourceComponent: PdfMultiPageView {
            objectName: "pdfView"
            document: page.document
            // Opens fitted to the width, and keeps fitting as the window
            // changes until the user zooms.
            onWidthChanged: if (page.fitting && width > 0) page.fitToWidth()
        }
        // After the view has taken the document (which sets its scale back
        // to 1).
        onLoaded: Qt.callLater(page.fitToWidth)
    }

    // Ctrl+wheel zooms; the wheel alone scrolls the pages beneath.
    MouseArea {
        objectName: "pdfWheelZoom"
        anchors.fill: viewLoader
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            if (!(wheel.modifiers & Qt.ControlModifier) || !page.view || wheel.angleDelta.y === 0) {
                wheel.accepted = false
                return
            }
            const at = page.pages ? mapToItem(page.pages, wheel.x, wheel.y) : Qt.point(0, 0)
            page.zoomAt(wheel.angleDelta.y > 0 ? 1 : -1, at.x, at.y)
        }
    }

    Label {
        objectName: "noPdfText"
        anchors.centerIn: parent
        visible: controller.status === PdfViewerController.NoDocument
        text: ContextExtension.translate("There is no PDF document to display.")
        color: ContextExtension.colorScheme.onSurface
        font: ContextExtension.textTheme.bodyLarge
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: controller.status === PdfViewerController.Fetching
    }

    MediaIcon {
        objectName: "pdfError"
        anchors.centerIn: parent
        visible: controller.status === PdfViewerController.Failed
        name: "error_outline"
        size: 48
        color: ContextExtension.colorScheme.error
    }
}
