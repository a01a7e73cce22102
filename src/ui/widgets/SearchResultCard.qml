import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// One hit of the global search: an article in the primary container's
// colours, a book text in the secondary container's, a prayer-book topic in
// the tertiary container's, with its kind, its title and an extract of its
// text in which the query's places are marked in the highlight colour of
// the readers. A tap anywhere opens it.
AbstractButton {
    id: card
    objectName: "searchResultCard"

    required property int index
    required property bool isPost
    required property string title
    required property string snippet
    required property bool snippetReady
    required property string kind // "post", "book" or "prayer"
    required property var snippetMarks
    // The keyboard's place in the list.
    property bool current: false

    signal open()

    readonly property var scheme: ContextExtension.colorScheme
    readonly property bool isPrayer: kind === "prayer"
    readonly property color fill: isPost ? scheme.primaryContainer
                                         : isPrayer ? scheme.tertiaryContainer : scheme.secondaryContainer
    readonly property color ink: isPost ? scheme.onPrimaryContainer
                                        : isPrayer ? scheme.onTertiaryContainer : scheme.onSecondaryContainer
    readonly property string kindLabel: isPost ? ContextExtension.translate("Article")
                                               : isPrayer ? ContextExtension.translate("Prayer book")
                                                          : ContextExtension.translate("Book content")
    // The readers' highlight: the secondary container's colour over the
    // text, its own ink, underlined (on a book text's card, whose fill is
    // that colour already, the line and the weight carry it).
    readonly property color markFill: Qt.tint(fill, ContextExtension.withOpacity(scheme.secondaryContainer, 0.7))
    readonly property color markInk: scheme.onSecondaryContainer

    function _escape(t) {
        return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    // The snippet as rich text with its marks.
    function _marked(text, marks) {
        let out = ""
        let at = 0
        const open = "<span style=\"background-color:" + markFill + ";color:" + markInk
                     + ";text-decoration:underline;font-weight:600\">"
        for (let i = 0; i < marks.length; ++i) {
            const start = marks[i][0], end = marks[i][1]
            out += _escape(text.substring(at, start)) + open + _escape(text.substring(start, end)) + "</span>"
            at = end
        }
        return out + _escape(text.substring(at))
    }
    readonly property string family: ContextExtension.textTheme.bodyMedium.family

    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: kindLabel + ": " + title
    Accessible.description: snippet
    implicitHeight: column.implicitHeight + 32
    onClicked: card.open()

    background: Rectangle {
        radius: 12
        color: card.down ? Qt.darker(card.fill, 1.06) : card.fill
        border.width: card.current ? 2 : 0
        border.color: card.ink
    }

    contentItem: Item {
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8
            RowLayout {
                spacing: 6
                AppIcon {
                    objectName: "searchResultIcon"
                    text: card.isPost ? "\uef42" : card.isPrayer ? "\uf1c6" : "\uea19" // article, text_snippet, menu_book
                    size: 18
                    color: card.ink
                }
                Label {
                    objectName: "searchResultKind"
                    text: card.kindLabel
                    font.family: card.family
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: card.ink
                }
            }
            Label {
                objectName: "searchResultTitle"
                Layout.fillWidth: true
                text: card.title
                font.family: card.family
                font.pixelSize: 18
                font.bold: true
                color: card.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
            }
            // Rich text (for the marks' fill) takes no line count or
            // elision: three lines are shown, and an ellipsis when more
            // were cut. Until the extract is made, its place is kept so
            // the list does not move when it comes.
            Item {
                Layout.fillWidth: true
                implicitHeight: card.snippetLine * Math.min(card.snippetLineCount, 3)
                clip: true
                Label {
                    id: snippetText
                    objectName: "searchResultSnippet"
                    width: parent.width
                    textFormat: card.snippetReady ? Text.RichText : Text.PlainText
                    // Line breaks are single spaces already (the model's).
                    text: card.snippetReady ? card._marked(card.snippet, card.snippetMarks) : " \n \n "
                    font.family: card.family
                    font.pixelSize: 15
                    lineHeightMode: Text.FixedHeight
                    lineHeight: card.snippetLine
                    color: card.ink
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
                }
                Label {
                    objectName: "searchResultSnippetMore"
                    anchors.bottom: parent.bottom
                    anchors.right: parent.right
                    visible: card.snippetLineCount > 3
                    text: "\u2026"
                    leftPadding: 6
                    font: snippetText.font
                    color: card.ink
                    background: Rectangle { color: card.down ? Qt.darker(card.fill, 1.06) : card.fill }
                    LayoutMirroring.enabled: ContextExtension.isRtl
                }
            }
        }
    }

    // One line of the snippet: 1.4 times the font's height, fixed, so that
    // rich text lays its lines out the same and three of them fit exactly.
    FontMetrics {
        id: snippetMetrics
        font: snippetText.font
    }
    readonly property int snippetLine: Math.ceil(snippetMetrics.height * 1.4)
    // Rich text gives no line count; its height, in whole lines, does.
    readonly property int snippetLineCount: Math.max(1, Math.round(snippetText.implicitHeight / snippetLine))
}
