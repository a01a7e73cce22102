import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The search box of a reader: the field, and once there are matches the
// counter with the previous and next arrows, and a clear button. Typing
// searches (the reader's controller answers), Return steps to the next
// match, Escape clears and then goes back to the text.
Item {
    id: bar

    property string fieldName: "readerSearchField"
    property int matchCount: 0
    property int currentMatch: -1 // 0-based
    property bool hasQuery: false
    readonly property alias field: searchField
    readonly property alias text: searchField.text
    readonly property var scheme: ContextExtension.colorScheme

    signal searched(string text)
    signal previousMatch()
    signal nextMatch()
    // Escape on an empty field: the text takes the keys again.
    signal leave()

    function clear() {
        searchField.text = ""
        bar.searched("")
    }
    function focusField() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    implicitHeight: searchCard.height + 16
    SoftShadow {
        anchors.fill: searchCard
        radius: 12
        offsetY: 1
        blur: 4
        color: Qt.rgba(0, 0, 0, 0.08)
    }
    Rectangle {
        id: searchCard
        x: 8
        y: 8
        width: parent.width - 16
        height: 52
        radius: 12
        color: bar.scheme.surface

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 0

            AppIcon {
                visible: bar.matchCount === 0
                Layout.leftMargin: 8
                Layout.rightMargin: 4
                name: "search"
                size: 22
                color: bar.scheme.onSurfaceVariant
            }
            RowLayout {
                objectName: "matchNavigator"
                visible: bar.matchCount > 0
                spacing: 0
                ToolButton {
                    objectName: "previousMatch"
                    FocusMark { }
                    Accessible.name: ContextExtension.translate("Previous match")
                    implicitWidth: 36
                    contentItem: AppIcon { text: "\ue316"; size: 22; color: bar.scheme.primary } // keyboard_arrow_up
                    onClicked: bar.previousMatch()
                }
                Label {
                    objectName: "matchCounter"
                    text: (bar.currentMatch + 1) + "/" + bar.matchCount
                    color: bar.scheme.onSurface
                    font: ContextExtension.textTheme.bodyMedium
                }
                ToolButton {
                    objectName: "nextMatch"
                    FocusMark { }
                    Accessible.name: ContextExtension.translate("Next match")
                    implicitWidth: 36
                    contentItem: AppIcon { text: "\ue313"; size: 22; color: bar.scheme.primary } // keyboard_arrow_down
                    onClicked: bar.nextMatch()
                }
            }
            TextField {
                id: searchField
                objectName: bar.fieldName
                // The ring when the keyboard is on it (the style's own mark is faint).
                FocusMark {}
                Layout.fillWidth: true
                placeholderText: ContextExtension.translate("Search in text...")
                Accessible.name: ContextExtension.translate("Search in text...")
                font: ContextExtension.textTheme.bodyLarge
                color: bar.scheme.onSurface
                background: null
                selectByMouse: true
                onTextChanged: bar.searched(text)
                // Return steps to the next match (typing found the first).
                onAccepted: bar.nextMatch()
                Keys.onEscapePressed: {
                    if (text !== "")
                        bar.clear()
                    else
                        bar.leave()
                }
            }
            ToolButton {
                objectName: "clearSearch"
                FocusMark { }
                Accessible.name: ContextExtension.translate("Clear search")
                visible: bar.hasQuery || searchField.text !== ""
                implicitWidth: 40
                contentItem: AppIcon { text: "\ue5cd"; size: 20; color: bar.scheme.onSurfaceVariant } // close
                onClicked: bar.clear()
            }
        }
    }
}
