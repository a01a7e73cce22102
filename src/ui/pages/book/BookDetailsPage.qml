import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The book reader: header, bookmark, the in-book search with the subject
// menu, the text with its footnote markers and subject headings, and a
// bottom bar with the book's files and its footnotes. A book without text
// shows its files in the file manager. Leaving records the page.
Page {
    id: page
    objectName: "bookDetailsPage"

    // Inputs, in the order the openers give them.
    property int bookId
    property string pageType: "Book"
    property real initialScrollPosition: 0
    property string searchQuery: ""

    readonly property alias controller: controller
    readonly property alias styledText: styledText
    readonly property alias searchField: searchField
    readonly property alias subjectMenu: subjectMenu
    readonly property alias footnoteSheet: footnoteSheet
    readonly property alias footnotesSheet: footnotesSheet
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family
    readonly property real baseSize: ContextExtension.textTheme.bodyMedium.pixelSize > 0
                                     ? ContextExtension.textTheme.bodyMedium.pixelSize : 16
    // About 70 characters of the text, centred on wide windows.
    readonly property real columnWidth: Math.min(width, Math.round(lineMetrics.averageCharacterWidth * 70) + 32)
    // The glyphs of the file icons (Material Icons).
    readonly property var fileGlyphs: ({ "picture_as_pdf": "\ue415", "description": "\ue873",
                                         "menu_book": "\uea19", "insert_drive_file": "\ue24d" })

    background: Rectangle { color: AppTheme.scaffoldBackground }

    FontMetrics {
        id: lineMetrics
        font.family: page.bodyFamily
        font.pixelSize: page.baseSize + 2
    }

    BookDetailsController {
        id: controller
        bookId: page.bookId
        pageType: page.pageType
        initialScrollPosition: page.initialScrollPosition
        searchQuery: page.searchQuery
        onLoadingChanged: {
            if (loading)
                return
            // Shown whatever its length; highlights start at three letters.
            if (page.searchQuery !== "" && hasContent)
                searchField.text = page.searchQuery
            if (hasContent)
                styledText.forceActiveFocus()
        }
        onScrollToMatchRequested: (index) => Qt.callLater(page._scrollToMatch, index)
        onRestoreScrollRequested: (position) => Qt.callLater(page._restoreScroll, position)
    }

    // --- Scrolling to anchors: the view goes there and settles ---

    function _scrollToKey(key, alignment, duration) {
        return styledText.scrollToKey(key, alignment * styledText.height, duration)
    }
    function _scrollToMatch(index) { _scrollToKey(controller.highlightKey(index), 0.3, 300) }
    function _navigateToMatch(step) { controller._navigateToMatch(step) }
    function _scrollToSubject(subject) { _scrollToKey(controller.subjectKey(subject), 0.1, 300) }
    function _scrollToFootnote(number) { _scrollToKey(controller.footnoteKey(number), 0.3, 500) }
    function _restoreScroll(position) { styledText.animateToOffset(position, 400, Easing.OutQuad) }

    // --- Footnotes and files ---

    function _showSingleFootnoteModal(number, text) {
        controller.showFootnote(number, text)
        footnoteSheet.open()
    }
    // An entry of the all-footnotes sheet, whole.
    function _showFootnoteAt(index) {
        footnotesSheet.close()
        controller.showFootnoteAt(index)
        footnoteSheet.open()
    }
    function _showFootnotesModal() {
        footnoteSheet.close()
        footnotesSheet.open()
    }
    function _openFootnoteEntry(number) {
        footnotesSheet.close()
        _scrollToFootnote(number)
    }
    function openSubjectMenu() { subjectMenu.open() }
    function showFirstFootnote() {
        if (controller.footnoteCount > 0)
            _showFootnoteAt(0)
    }
    function _openFile(index) {
        const message = controller._openFile(index)
        if (message !== "")
            _showSnackBar(message)
    }
    function _showSnackBar(message) {
        const window = page.ApplicationWindow.window
        if (window && window.showSnackBar)
            window.showSnackBar(message)
    }
    function _openFeed(url) {
        page.StackView.view.push("qrc:/qt/qml/Velorin/RssFeedScreen.qml", { feedAddress: url })
    }
    function _clearSearch() {
        searchField.text = ""
        controller._performSearch("")
    }

    // The window's back action: an open sheet or menu closes first.
    function back() {
        if (subjectMenu.opened) {
            subjectMenu.close()
            return true
        }
        if (footnotesSheet.opened) {
            footnotesSheet.close()
            return true
        }
        if (footnoteSheet.opened) {
            footnoteSheet.close()
            return true
        }
        return false
    }

    // Ctrl+F to the search box; F3 and Shift+F3 step through the matches.
    Keys.onPressed: (event) => {
        if (!controller.hasContent)
            return
        if (event.matches(StandardKey.Find)) {
            searchField.forceActiveFocus()
            searchField.selectAll()
            event.accepted = true
        } else if (event.key === Qt.Key_F3) {
            page._navigateToMatch(event.modifiers & Qt.ShiftModifier ? -1 : 1)
            event.accepted = true
        }
    }

    BusyIndicator {
        objectName: "bookProgress"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.loading

        CategoryHeader {
            objectName: "bookHeader"
            Layout.fillWidth: true
            compact: styledText.compactHeader
            z: 1
            title: controller.title
            image: Component {
                Image {
                    width: 40
                    height: 40
                    source: "qrc:/assets/images/library.png"
                    sourceSize: Qt.size(80, 80)
                    fillMode: Image.Stretch
                }
            }
        }

        // No such book: say so under the header, whose back arrow leaves.
        Text {
            objectName: "bookNotFound"
            visible: controller.notFound
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: ContextExtension.translate("Book not found")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.family: page.bodyFamily
            font.pixelSize: page.baseSize + 2
            color: page.scheme.onSurfaceVariant
        }

        // The search and subject bar, and the bookmark at its end (alone
        // for a book that has only files).
        Item {
            visible: !controller.notFound
            Layout.fillWidth: true
            implicitHeight: 56
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 0
                Item { Layout.fillWidth: true; visible: !controller.hasContent }
                TextField {
                    id: searchField
                    objectName: "bookSearchField"
                    visible: controller.hasContent
                    // The ring when the keyboard is on it (the style's own mark is faint).
                    FocusMark {}
                    Layout.fillWidth: true
                    placeholderText: ContextExtension.translate("Search...")
                    Accessible.name: ContextExtension.translate("Search...")
                    font.family: page.bodyFamily
                    font.pixelSize: 14
                    color: page.scheme.onSurface
                    selectByMouse: true
                    leftPadding: ContextExtension.isRtl ? (text !== "" ? 36 : 8) : 32
                    rightPadding: ContextExtension.isRtl ? 32 : (text !== "" ? 36 : 8)
                    onTextChanged: controller._performSearch(text)
                    Keys.onReturnPressed: page._navigateToMatch(1)
                    Keys.onEnterPressed: page._navigateToMatch(1)
                    Keys.onEscapePressed: (event) => {
                        if (text !== "")
                            page._clearSearch()
                        else
                            styledText.forceActiveFocus()
                        event.accepted = true
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        x: ContextExtension.isRtl ? parent.width - width - 4 : 4
                        name: "search"
                        size: 22
                        color: page.scheme.onSurfaceVariant
                    }
                    ToolButton {
                        objectName: "clearBookSearch"
                        visible: searchField.text !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        x: ContextExtension.isRtl ? 0 : parent.width - width
                        implicitWidth: 36
                        Accessible.name: ContextExtension.translate("Clear")
                        contentItem: AppIcon { text: "\ue5cd"; size: 20; color: page.scheme.onSurfaceVariant }
                        onClicked: page._clearSearch()
                    }
                }
                Item { implicitWidth: 8 }
                Text {
                    objectName: "bookMatchCounter"
                    visible: controller.matchCount > 0 && searchField.text !== ""
                    text: controller.currentMatch + " " + ContextExtension.translate("From") + " " + controller.matchCount
                    font.family: page.bodyFamily
                    font.pixelSize: 14
                    color: page.scheme.onSurface
                }
                ToolButton {
                    objectName: "bookPreviousMatch"
                    visible: controller.matchCount > 0 && searchField.text !== ""
                    enabled: controller.currentMatch >= 2
                    implicitWidth: 36
                    Accessible.name: ContextExtension.translate("Previous match")
                    contentItem: AppIcon { text: "\ue316"; size: 20
                                           color: parent.enabled ? page.scheme.primary : page.scheme.outline }
                    onClicked: page._navigateToMatch(-1)
                }
                ToolButton {
                    objectName: "bookNextMatch"
                    visible: controller.matchCount > 0 && searchField.text !== ""
                    enabled: controller.currentMatch < controller.matchCount
                    implicitWidth: 36
                    Accessible.name: ContextExtension.translate("Next match")
                    contentItem: AppIcon { text: "\ue313"; size: 20
                                           color: parent.enabled ? page.scheme.primary : page.scheme.outline }
                    onClicked: page._navigateToMatch(1)
                }
                ToolButton {
                    id: subjectButton
                    objectName: "subjectMenuButton"
                    visible: controller.hasContent
                    // The ring when the keyboard is on it (the style's own mark is faint).
                    FocusMark {}
                    Accessible.name: ContextExtension.translate("Subjects")
                    contentItem: Row {
                        AppIcon { text: "\ue896"; size: 22; color: page.scheme.primary }
                        AppIcon { text: "\ue5c5"; size: 22; color: page.scheme.primary }
                    }
                    onClicked: subjectMenu.open()
                    Menu {
                        id: subjectMenu
                        objectName: "subjectMenu"
                        y: subjectButton.height
                        width: Math.min(page.width - 32, 360)
                        background: Rectangle {
                            implicitWidth: 200
                            color: page.scheme.surface
                            radius: 4
                            border.width: 1
                            border.color: page.scheme.outlineVariant
                        }
                        // A book may have hundreds of subjects: a list that makes
                        // only the entries on screen, and only once it is opened.
                        onOpened: subjectList.forceActiveFocus()
                        contentItem: ListView {
                            id: subjectList
                            objectName: "subjectList"
                            implicitHeight: Math.min(count * 48, page.height * 0.6)
                            clip: true
                            model: subjectMenu.visible ? controller.subjects : null
                            keyNavigationEnabled: true
                            highlightMoveDuration: 0
                            ScrollIndicator.vertical: ScrollIndicator {}
                            Keys.onReturnPressed: if (currentItem) currentItem.clicked()
                            Keys.onEnterPressed: if (currentItem) currentItem.clicked()
                            Keys.onSpacePressed: if (currentItem) currentItem.clicked()
                            delegate: MenuItem {
                                required property string modelData
                                required property int index
                                width: ListView.view.width
                                height: 48
                                text: modelData
                                font.family: page.bodyFamily
                                highlighted: ListView.isCurrentItem
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: modelData
                                // The list takes the keys; its current entry is highlighted.
                                focusPolicy: Qt.NoFocus
                                onClicked: {
                                    // Closing the menu takes its entries away.
                                    const subject = modelData
                                    subjectMenu.close()
                                    page._scrollToSubject(subject)
                                }
                            }
                        }
                    }
                }
                BookmarkButton {
                    pageType: "Book"
                    pageId: String(page.bookId)
                    pageState: controller.pageState
                    Accessible.name: ContextExtension.translate("Add to bookmarks")
                }
            }
            Rectangle {
                visible: controller.hasContent
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: page.scheme.outlineVariant
            }
        }

        // The text, one paragraph per row, in a bounded column centred in
        // the view; the margins beside it are the view's too, so a press
        // there starts a selection at the nearest line and the wheel scrolls.
        Item {
            visible: controller.hasContent
            Layout.fillWidth: true
            Layout.fillHeight: true
            StyledTextFromEntities {
                id: styledText
                objectName: "bookText"
                width: parent.width
                height: parent.height
                maximumColumnWidth: page.columnWidth - 32
                clip: true
                horizontalPadding: 16
                font: ContextExtension.textTheme.bodyMedium
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                source: controller
                onFeedRequested: (url) => page._openFeed(url)
                onFootnoteTapped: (number, text) => page._showSingleFootnoteModal(number, text)
                onScrollOffsetChanged: controller._saveScrollPosition(scrollOffset)
                header: Item { width: 1; height: 16 }
                footer: Item { width: 1; height: 16 }
            }
        }

        // The bottom bar: file cards, then the footnotes button.
        Rectangle {
            objectName: "bookBottomBar"
            visible: controller.hasContent && (controller.hasFiles || controller.footnoteCount > 0)
            Layout.fillWidth: true
            implicitHeight: 70
            color: AppTheme.isDark ? page.scheme.surfaceContainerHigh : "#F7F7F7"
            Rectangle { width: parent.width; height: 1; color: page.scheme.outlineVariant }
            RowLayout {
                anchors.fill: parent
                anchors.topMargin: 1
                spacing: 0
                ListView {
                    id: fileRow
                    objectName: "bookFileCards"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    orientation: ListView.Horizontal
                    clip: true
                    spacing: 8
                    leftMargin: 8
                    rightMargin: 8
                    model: controller.files
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "bookFileCard"
                        y: 6
                        width: 150
                        height: fileRow.height - 12
                        radius: 8
                        color: AppTheme.isDark ? page.scheme.surfaceContainerHighest : "white"
                        border.width: activeFocus ? 2 : 0
                        border.color: page.scheme.primary
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        Keys.onReturnPressed: page._openFile(index)
                        Keys.onSpacePressed: page._openFile(index)
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 6
                            spacing: 6
                            AppIcon {
                                objectName: "bookFileIcon"
                                text: page.fileGlyphs[modelData.icon] || "\ue24d"
                                size: 40
                                color: page.scheme.primary
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.name
                                font.family: page.bodyFamily
                                font.pixelSize: 14
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: page.scheme.onSurface
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page._openFile(index)
                        }
                    }
                }
                Button {
                    objectName: "showFootnotes"
                    // The ring when the keyboard is on it (the style's own mark is faint).
                    FocusMark {}
                    visible: controller.footnoteCount > 0
                    Layout.margins: 8
                    Layout.fillHeight: true
                    highlighted: true
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 4
                    bottomPadding: 4
                    text: ContextExtension.translate("Show Footnotes") + " (" + controller.footnoteCount + ")"
                    Accessible.name: text
                    background: Rectangle { radius: 12; color: page.scheme.primary }
                    contentItem: Row {
                        spacing: 8
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; text: "\ue06f"; size: 40
                                  color: page.scheme.onPrimary }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: ContextExtension.translate("Show Footnotes") + " (" + controller.footnoteCount + ")"
                            font.family: page.bodyFamily
                            font.pixelSize: 14
                            font.bold: true
                            color: page.scheme.onPrimary
                        }
                    }
                    onClicked: page._showFootnotesModal()
                }
            }
        }

        // Files without text: the file manager.
        FileManagerWidget {
            objectName: "bookFileManager"
            visible: !controller.hasContent && controller.hasFiles
            Layout.fillWidth: true
            Layout.fillHeight: true
            files: visible ? controller.attachments : []
        }

        Text {
            objectName: "bookNoContent"
            visible: !controller.notFound && !controller.hasContent && !controller.hasFiles
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: ContextExtension.translate("No content to display")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: page.bodyFamily
            font.pixelSize: page.baseSize + 2
            color: page.scheme.onSurfaceVariant
        }
    }

    // One footnote.
    BookSheet {
        id: footnoteSheet
        objectName: "footnoteSheet"
        padding: 20
        Column {
            width: parent.width
            spacing: 0
            RowLayout {
                width: parent.width
                Text {
                    objectName: "footnoteSheetTitle"
                    Layout.fillWidth: true
                    text: ContextExtension.translate("Footnote") + " " + controller.footnotePieces.number
                    font.family: page.bodyFamily
                    font.pixelSize: 22
                    font.bold: true
                    color: page.scheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                ToolButton {
                    objectName: "closeFootnote"
                    Accessible.name: ContextExtension.translate("Close")
                    contentItem: AppIcon { text: "\ue5cd"; size: 24; color: page.scheme.onSurface }
                    onClicked: footnoteSheet.close()
                }
            }
            Item { width: 1; height: 16 }
            // The text in pieces of a bounded length, only those on screen
            // laid out: a footnote of any length opens at once. As high as
            // the text, up to what the window leaves.
            ListView {
                id: footnotePieces
                objectName: "footnoteSheetText"
                width: parent.width
                height: Math.min(contentHeight, Math.max(120, page.height * 0.85 - 190))
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                model: footnoteSheet.visible ? controller.footnotePieces : null
                ScrollBar.vertical: ScrollBar {}
                delegate: Text {
                    required property string piece
                    objectName: "footnotePiece"
                    width: ListView.view.width
                    text: piece
                    wrapMode: Text.Wrap
                    font.family: page.bodyFamily
                    font.pixelSize: page.baseSize + 2
                    color: page.scheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Item { width: 1; height: 24 }
            Button {
                objectName: "viewAllFootnotes"
                visible: controller.footnoteCount > 1
                width: parent.width
                height: visible ? 50 : 0
                highlighted: true
                text: ContextExtension.translate("View All Footnotes")
                font.family: page.bodyFamily
                onClicked: page._showFootnotesModal()
            }
        }
    }

    // All footnotes.
    BookSheet {
        id: footnotesSheet
        objectName: "footnotesSheet"
        panelHeight: page.height * 0.85
        padding: 16
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16
                width: 40
                height: 5
                radius: 2.5
                color: "#BDBDBD"
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: ContextExtension.translate("Footnotes")
                    font.family: page.bodyFamily
                    font.pixelSize: 24
                    font.bold: true
                    color: page.scheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                ToolButton {
                    objectName: "closeFootnotes"
                    Accessible.name: ContextExtension.translate("Close")
                    contentItem: AppIcon { text: "\ue5cd"; size: 24; color: page.scheme.onSurface }
                    onClicked: footnotesSheet.close()
                }
            }
            ListView {
                id: footnoteList
                objectName: "footnoteList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: footnotesSheet.visible ? controller.footnoteList : null
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: entry
                    required property var number
                    required property string firstPart
                    required property bool cut
                    required property int index
                    objectName: "footnoteEntry"
                    width: ListView.view.width
                    height: entryRow.implicitHeight + 24 + (index > 0 ? 1 : 0)
                    padding: 0
                    Accessible.name: entry.firstPart
                    background: Item {
                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 1
                            color: page.scheme.outlineVariant
                        }
                    }
                    contentItem: Item {
                        RowLayout {
                            id: entryRow
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                width: 28
                                height: 28
                                radius: 14
                                color: ContextExtension.withOpacity(page.scheme.primary, 0.2)
                                Text {
                                    anchors.centerIn: parent
                                    text: entry.number
                                    font.family: page.bodyFamily
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: page.scheme.primary
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Text {
                                    Layout.fillWidth: true
                                    text: entry.firstPart
                                    wrapMode: Text.Wrap
                                    font.family: page.bodyFamily
                                    font.pixelSize: page.baseSize
                                    color: page.scheme.onSurface
                                    horizontalAlignment: Text.AlignLeft
                                }
                                // The rest of a long footnote, in its own sheet.
                                Button {
                                    objectName: "footnoteMore"
                                    // The ring when the keyboard is on it (the style's own mark is faint).
                                    FocusMark {}
                                    visible: entry.cut
                                    flat: true
                                    Layout.alignment: Qt.AlignLeft
                                    text: ContextExtension.translate("More")
                                    font.family: page.bodyFamily
                                    Accessible.name: text
                                    onClicked: page._showFootnoteAt(entry.index)
                                }
                            }
                        }
                    }
                    onClicked: page._openFootnoteEntry(entry.number)
                }
            }
        }
    }
}
