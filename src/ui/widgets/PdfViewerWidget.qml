import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Velorin

// A PDF document: the downloaded file, or a network document that the
// program fetches first; the PDF view keeps its own defaults.
Page {
    id: page
    objectName: "pdfViewerWidget"

    property string url
    property string file
    readonly property alias controller: controller
    // The document, made outside the page (see below).
    property var document: null

    background: Rectangle { color: AppTheme.scaffoldBackground }
    header: ViewerAppBar {
        title: ContextExtension.translate("View PDF")
        onBack: page.StackView.view ? page.StackView.view.pop() : undefined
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
        anchors.fill: parent
        active: controller.status === PdfViewerController.Ready
        sourceComponent: PdfMultiPageView {
            objectName: "pdfView"
            document: page.document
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
