import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The floating buttons of a reader: back to the top, and the previous and
// next texts at the corners of the reading direction. On a window wide
// enough the back-to-top button stands in the margin beside the reading
// column, where it covers no text; otherwise it joins the row of the
// previous and next buttons at the bottom, in a band the page leaves free
// of text (`coveredBand`).
Item {
    id: buttons

    property bool showBackToTop: false
    property bool hasPrevious: false
    property bool hasNext: false
    property string previousName: "previous"
    property string nextName: "next"
    property string previousLabel
    property string nextLabel
    // The room beside the reading column on each side.
    property real sideRoom: 0
    readonly property bool backToTopInMargin: sideRoom >= backToTop.implicitWidth + 24
    // The band at the bottom that the buttons would cover in the reading
    // column: none when they stand in the margins beside it; the page ends
    // its text above the band.
    readonly property real coveredBand: visible && !backToTopInMargin && (showBackToTop || hasPrevious || hasNext)
                                        ? row.implicitHeight : 0
    readonly property var scheme: ContextExtension.colorScheme

    signal backToTopClicked()
    signal previousClicked()
    signal nextClicked()

    implicitHeight: row.implicitHeight

    component RoundAction: RoundButton {
        FocusMark { }
        background: Item {
            SoftShadow { anchors.fill: parent; radius: width / 2; offsetY: 1; blur: 4
                         color: Qt.rgba(0, 0, 0, 0.15) }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(buttons.scheme.surface.r, buttons.scheme.surface.g, buttons.scheme.surface.b, 170 / 255)
            }
        }
    }

    RoundButton {
        id: backToTop
        objectName: "backToTop"
        FocusMark { }
        Accessible.name: ContextExtension.translate("Back to top")
        visible: buttons.showBackToTop
        implicitWidth: 44
        implicitHeight: 44
        // In the margin at the end of the reading direction, above the
        // next button; or between the previous and next buttons.
        x: buttons.backToTopInMargin
           ? (ContextExtension.isRtl ? 0 : buttons.width - width)
           : (buttons.width - width) / 2
        y: buttons.backToTopInMargin ? row.y - height - 12 : row.y + (row.height - height) / 2
        background: Rectangle {
            radius: width / 2
            color: ContextExtension.withOpacity(buttons.scheme.primary, 0.9)
        }
        contentItem: AppIcon { text: "\ue5d8"; size: 22; color: buttons.scheme.onPrimary } // arrow_upward
        onClicked: buttons.backToTopClicked()
    }
    RowLayout {
        id: row
        width: parent.width
        y: parent.height - height
        RoundAction {
            objectName: buttons.previousName
            Accessible.name: buttons.previousLabel
            visible: buttons.hasPrevious
            contentItem: AppIcon { name: "arrow_back"; size: 24; mirrorInRtl: true; color: buttons.scheme.primary }
            onClicked: buttons.previousClicked()
        }
        Item { Layout.fillWidth: true; implicitHeight: 48 }
        RoundAction {
            objectName: buttons.nextName
            Accessible.name: buttons.nextLabel
            visible: buttons.hasNext
            contentItem: AppIcon { name: "arrow_forward"; size: 24; mirrorInRtl: true; color: buttons.scheme.primary }
            onClicked: buttons.nextClicked()
        }
    }
}
