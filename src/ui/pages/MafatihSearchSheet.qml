import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// The prayer-book search as a bottom sheet (`_SearchBottomSheet`), 80 % of
// the page high. Each opening makes a new search; the back arrow (or
// Escape, or a tap beside the sheet) closes it without a result, a result
// card closes it with that topic.
Item {
    id: sheet
    objectName: "mafatihSearchSheet"

    property bool opened: false
    // The sheet's content exists from opening until it has slid away.
    property bool made: false
    readonly property var search: content.item ? content.item.controller : null
    readonly property Item field: content.item ? content.item.field : null
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family

    signal topicChosen(int topicId)
    signal closed()

    function open() {
        made = true
        opened = true
    }
    function close() {
        if (!opened)
            return
        if (search)
            search.close()
        // The keyboard goes back to the page under the sheet.
        if (content.item)
            content.item.focus = false
        opened = false
        sheet.closed()
    }
    function _choose(topic) {
        close()
        sheet.topicChosen(topic.id)
    }

    visible: made

    Rectangle {
        anchors.fill: parent
        color: ContextExtension.withOpacity(sheet.scheme.scrim, 0.32)
        opacity: sheet.opened ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea {
            anchors.fill: parent
            enabled: sheet.opened
            onClicked: sheet.close()
        }
    }

    Item {
        id: panel
        objectName: "mafatihSearchPanel"
        width: parent.width
        height: parent.height * 0.8
        y: sheet.opened ? parent.height - height : parent.height
        Behavior on y {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
                onRunningChanged: if (!running && !sheet.opened) sheet.made = false
            }
        }

        // Upper corners curved (radius 20), lower ones square.
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -20
            radius: 20
            color: sheet.scheme.surface
        }
        // Taps on the sheet stay on the sheet.
        MouseArea { anchors.fill: parent }

        Loader {
            id: content
            anchors.fill: parent
            active: sheet.made
            sourceComponent: sheetContent
            // The field takes the keyboard after the first frame.
            onLoaded: Qt.callLater(() => { if (item && sheet.opened) item.field.forceActiveFocus() })
        }
    }

    Component {
        id: sheetContent
        FocusScope {
            id: body
            readonly property alias controller: search
            readonly property alias field: field
            readonly property alias results: results

            MafatihSearchController { id: search }

            Keys.onEscapePressed: (event) => {
                if (sheet.opened)
                    sheet.close()
                else
                    event.accepted = false
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 8
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    spacing: 4
                    ToolButton {
                        objectName: "mafatihSearchBack"
                        // The ring when the keyboard is on it (the style's ripple is faint).
                        FocusMark {}
                        Accessible.name: ContextExtension.translate("Back")
                        contentItem: AppIcon { name: "arrow_back"; size: 24; mirrorInRtl: true
                                               color: sheet.scheme.onSurface }
                        onClicked: sheet.close()
                    }
                    TextField {
                        id: field
                        objectName: "mafatihSearchField"
                        Layout.fillWidth: true
                        placeholderText: "جستجو در مفاتیح..."
                        placeholderTextColor: sheet.scheme.onSurfaceVariant
                        font.family: sheet.bodyFamily
                        font.pixelSize: 16
                        color: sheet.scheme.onSurface
                        background: null
                        selectByMouse: true
                        Accessible.name: placeholderText
                        onTextChanged: search._onSearchChanged(text)
                        Keys.onDownPressed: if (results.count > 0) results.forceActiveFocus()
                    }
                    ToolButton {
                        objectName: "mafatihSearchClear"
                        visible: field.text !== ""
                        Accessible.name: ContextExtension.translate("Clear")
                        contentItem: AppIcon { text: "\ue5cd"; size: 22; color: sheet.scheme.onSurfaceVariant } // close
                        onClicked: {
                            field.text = ""
                            field.forceActiveFocus()
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: sheet.scheme.outlineVariant
                }

                // The result area (`_buildSearchResults`).
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        objectName: "mafatihSearchProgress"
                        anchors.centerIn: parent
                        visible: search.view === "searching"
                        running: visible
                    }

                    Text {
                        objectName: "mafatihSearchMessage"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        visible: search.view === "none" || search.view === "hint"
                        text: search.view === "none" ? "نتیجه\u200cای یافت نشد"
                                                     : "حداقل ۳ حرف برای جستجو وارد کنید"
                        font.family: sheet.bodyFamily
                        font.pixelSize: 15
                        // Softened, yet readable in both themes.
                        color: sheet.scheme.onSurfaceVariant
                    }

                    ListView {
                        id: results
                        objectName: "mafatihSearchResults"
                        anchors.fill: parent
                        visible: search.view === "results"
                        model: visible ? search.results : []
                        clip: true
                        topMargin: 8
                        bottomMargin: 8
                        spacing: 6
                        keyNavigationEnabled: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        Keys.onUpPressed: (event) => {
                            if (currentIndex <= 0)
                                field.forceActiveFocus()
                            else
                                event.accepted = false
                        }

                        delegate: ItemDelegate {
                            id: result
                            required property var modelData
                            required property int index
                            objectName: "mafatihSearchResult"
                            x: 12
                            width: ListView.view.width - 24
                            height: Math.max(56, resultText.implicitHeight + 24)
                            focus: ListView.isCurrentItem
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.text
                            background: Rectangle {
                                radius: 12
                                color: result.down || result.activeFocus ? sheet.scheme.surfaceContainerHigh
                                                                         : sheet.scheme.surfaceContainerLow
                                border.width: result.activeFocus ? 2 : 0
                                border.color: sheet.scheme.primary
                            }
                            contentItem: Row {
                                spacing: 12
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 36
                                    height: 36
                                    radius: 18
                                    color: ContextExtension.withOpacity(sheet.scheme.primary, 0.12)
                                    AppIcon {
                                        anchors.centerIn: parent
                                        // label_important for headings, text_snippet otherwise
                                        text: result.modelData.heading ? "\ue937" : "\uf1c6"
                                        mirrorInRtl: result.modelData.heading
                                        size: 20
                                        color: sheet.scheme.primary
                                    }
                                }
                                Text {
                                    id: resultText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 36 - 12
                                    text: result.modelData.text
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                    font.family: sheet.bodyFamily
                                    font.pixelSize: 16
                                    font.weight: Font.Medium
                                    color: sheet.scheme.onSurface
                                }
                            }
                            onClicked: sheet._choose(modelData)
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                        }
                    }
                }
            }
        }
    }
}
