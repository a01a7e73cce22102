import QtQuick
import QtQuick.Controls
import Velorin

// One prayer-book section's topics (`_SectionTab`): asked for again each
// time the tab is shown. Heading rows (Type 2) group the cards after them
// and open nothing; a card opens the topic.
Item {
    id: tab
    objectName: "mafatihSectionTab"

    property alias sectionId: topics.sectionId
    property bool shown: false
    property real columnWidth: width
    readonly property alias controller: topics
    readonly property alias list: list
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family

    signal topicChosen(int topicId)

    MafatihSectionController { id: topics }
    onShownChanged: if (shown) topics.load()
    Component.onCompleted: if (shown) topics.load()

    BusyIndicator {
        objectName: "sectionProgress"
        anchors.centerIn: parent
        // A list already shown stays while it is asked for again.
        visible: topics.loading && list.count === 0
        running: visible
    }

    Text {
        objectName: "sectionEmpty"
        anchors.centerIn: parent
        visible: topics.empty
        text: "مطلبی یافت نشد"
        font.family: tab.bodyFamily
        font.pixelSize: 16
        color: tab.scheme.onSurface
    }

    ListView {
        id: list
        objectName: "sectionTopics"
        anchors.fill: parent
        visible: !topics.empty
        model: topics.topics
        clip: true
        topMargin: 8
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds
        // The cards take Tab and the arrow keys themselves.
        keyNavigationEnabled: false
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            width: ListView.view.width
            height: modelData.heading ? heading.height : card.height + 8

            // A group title: important-label icon and bold text, no action.
            Row {
                id: heading
                objectName: "topicHeading"
                visible: entry.modelData.heading
                x: (entry.width - tab.columnWidth) / 2 + 16
                width: tab.columnWidth - 32
                height: visible ? Math.max(48, headingText.implicitHeight + 24) : 0
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue937" // label_important
                    mirrorInRtl: true
                    color: tab.scheme.secondary
                }
                Text {
                    id: headingText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32
                    text: entry.modelData.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: tab.bodyFamily
                    font.pixelSize: 18
                    font.bold: true
                    color: tab.scheme.secondary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            // A readable topic: badge, title and a chevron towards the reader.
            ItemDelegate {
                id: card
                objectName: "topicCard"
                visible: !entry.modelData.heading
                enabled: visible
                x: (entry.width - tab.columnWidth) / 2 + 12
                y: 4
                width: tab.columnWidth - 24
                height: visible ? Math.max(64, cardText.implicitHeight + 28) : 0
                Accessible.role: Accessible.Button
                Accessible.name: entry.modelData.text
                focusPolicy: Qt.StrongFocus
                background: Rectangle {
                    radius: 12
                    color: card.down ? tab.scheme.surfaceContainerHighest || tab.scheme.surface
                                     : tab.scheme.surfaceContainerLow || tab.scheme.surface
                    border.width: card.visualFocus ? 2 : 0
                    border.color: tab.scheme.primary
                }
                contentItem: Row {
                    spacing: 12
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        radius: 20
                        color: ContextExtension.withOpacity(tab.scheme.primary, 0.12)
                        AppIcon {
                            anchors.centerIn: parent
                            text: "\uf1c6" // text_snippet
                            size: 22
                            color: tab.scheme.primary
                        }
                    }
                    Text {
                        id: cardText
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 40 - 24 - 2 * 12
                        text: entry.modelData.text
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        font.family: tab.bodyFamily
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        color: tab.scheme.onSurface
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron_right"
                        mirrorInRtl: true
                        color: tab.scheme.onSurfaceVariant
                    }
                }
                onClicked: tab.topicChosen(entry.modelData.id)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
