import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The post reader: header, search in the text with a counter and arrows,
// the body as rich text, previous and next posts and back to top. Leaving
// records the post and its scroll position in the history.
Page {
    id: screen
    objectName: "postDetailScreen"

    // Inputs, in the order the openers give them.
    property int postId
    property string pageType: "Post"
    property real initialScrollPosition: 0
    property string searchQuery: ""

    readonly property alias controller: controller
    readonly property alias flickable: styledText
    readonly property alias searchBar: searchBar
    readonly property Item searchField: searchBar.field
    readonly property alias styledText: styledText
    readonly property var scheme: ContextExtension.colorScheme

    background: Rectangle { color: AppTheme.scaffoldBackground }

    PostDetailController {
        id: controller
        postId: screen.postId
        pageType: screen.pageType
        initialScrollPosition: screen.initialScrollPosition
        searchQuery: screen.searchQuery
        onLoadingChanged: {
            if (loading)
                return
            if (screen.searchQuery !== "")
                searchBar.field.text = screen.searchQuery
            // The keys scroll the text from the start.
            styledText.forceActiveFocus()
        }
        // After the next frame, when the new text is laid out.
        onScrollToMatchRequested: (index) => Qt.callLater(screen._scrollToSearchResult, index)
        onRestoreScrollRequested: (position) => Qt.callLater(screen._restoreScroll, position)
    }

    // A match is brought 300 px below the top of the window.
    function _scrollToSearchResult(index) {
        if (index < 0 || index >= controller.highlightKeyCount)
            return
        styledText.scrollToKey(controller.highlightKey(index), 300 - styledText.mapToItem(null, 0, 0).y, 500)
    }
    function _restoreScroll(position) {
        styledText.animateToOffset(position, 400, Easing.OutQuad)
    }
    function _navigateToPost(id) {
        // The replaced screen is left: it records its page state first.
        controller._savePageState()
        screen.StackView.view.replace(screen, "qrc:/qt/qml/Velorin/PostDetailScreen.qml",
                                      { postId: id, pageType: "Post", initialScrollPosition: 0 })
    }
    function _copyAllTextToClipboard() {
        controller._copyAllTextToClipboard()
        _showSnackBar(ContextExtension.translate("The text was successfully copied."))
    }
    function _showSnackBar(message) {
        // The root's message bar: bottom edge, not floating, two seconds.
        const window = screen.ApplicationWindow.window
        if (window && window.showSnackBar)
            window.showSnackBar(message)
    }
    function _showAttachmentsModal() {
        attachmentsSheet.open()
    }
    // The window's back action: the attachment sheet closes first.
    function back() {
        if (!attachmentsSheet.opened)
            return false
        attachmentsSheet.close()
        return true
    }
    function _openFeed(url) {
        screen.StackView.view.push("qrc:/qt/qml/Velorin/RssFeedScreen.qml", { feedAddress: url })
    }

    // Ctrl+F (from the text, where the focus is) goes to the search box;
    // Escape there clears it, then goes back to the text.
    // F3 and Shift+F3 step through the matches from the box or the text.
    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Find) && !controller.loading) {
            searchBar.focusField()
            event.accepted = true
        } else if (event.key === Qt.Key_F3 && !(event.modifiers & ~(Qt.ShiftModifier | Qt.KeypadModifier))) {
            if (event.modifiers & Qt.ShiftModifier)
                controller._navigateToPreviousSearchResult()
            else
                controller._navigateToNextSearchResult()
            event.accepted = true
        }
    }

    BusyIndicator {
        objectName: "postProgress"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
    }

    // A post the content no longer holds (opened from the history or a
    // bookmark): said under the header, whose back arrow leaves.
    Text {
        objectName: "postNotFound"
        visible: controller.notFound
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        text: ContextExtension.translate("This post is no longer available.")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 18
        color: screen.scheme.onSurfaceVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.loading

        PostHeader {
            z: 2
            Layout.fillWidth: true
            compact: styledText.compactHeader
            title: controller.title
            hasAttachments: controller.hasAttachments
            canCopy: controller.canCopy
            onBack: screen.StackView.view.pop()
            onAttachments: screen._showAttachmentsModal()
            onCopy: screen._copyAllTextToClipboard()
        }

        ReaderSearchBar {
            id: searchBar
            visible: !controller.notFound
            Layout.fillWidth: true
            fieldName: "postSearchField"
            matchCount: controller.matchCount
            currentMatch: controller.currentMatch
            hasQuery: controller.query !== ""
            onSearched: (text) => controller._searchInPost(text)
            onPreviousMatch: controller._navigateToPreviousSearchResult()
            onNextMatch: controller._navigateToNextSearchResult()
            onLeave: styledText.forceActiveFocus()
        }

        // The body: one paragraph per row, laid out as it comes on screen.
        StyledTextFromEntities {
            id: styledText
            objectName: "postBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Above the floating buttons when they stand over the column.
            Layout.bottomMargin: floatingControls.coveredBand > 0
                                 ? floatingControls.coveredBand + floatingControls.anchors.bottomMargin : 0
            clip: true
            horizontalPadding: 16
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            source: controller
            onFeedRequested: (url) => screen._openFeed(url)
            onScrollOffsetChanged: controller._saveScrollPosition(scrollOffset)
            header: Item { width: 1; height: 16 }
            footer: Item {
                width: styledText.width
                // The last lines stay clear of the floating buttons.
                height: Math.max(20 + 1 + 20 + 16, floatingControls.implicitHeight + 24)
                Rectangle {
                    x: 16
                    y: 20
                    width: parent.width - 32
                    height: 1
                    color: screen.scheme.outlineVariant
                }
            }
        }
    }

    // Back to top, then the previous and next posts.
    ReaderFloatingButtons {
        id: floatingControls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        visible: !controller.loading
        sideRoom: styledText.sidePadding - 12
        showBackToTop: controller.showBackToTop
        hasPrevious: controller.previousPostId >= 0
        hasNext: controller.nextPostId >= 0
        previousName: "previousPost"
        nextName: "nextPost"
        previousLabel: ContextExtension.translate("Previous post")
        nextLabel: ContextExtension.translate("Next post")
        onBackToTopClicked: styledText.scrollToTop()
        onPreviousClicked: screen._navigateToPost(controller.previousPostId)
        onNextClicked: screen._navigateToPost(controller.nextPostId)
    }

    // The attachments in a bottom sheet. It lives inside this page, not on
    // the window's overlay, so a viewer pushed on the stack from the sheet
    // covers it, and going back from the viewer finds the sheet unchanged.
    Item {
        id: attachmentsSheet
        objectName: "attachmentsSheet"
        parent: screen
        anchors.fill: parent
        z: 100
        visible: opened || sheetPanel.y < height
        property bool opened: false
        // Loaded on first opening and kept for the life of the screen: a
        // viewer pushed from the sheet covers the page (which then counts
        // as not visible), and coming back must find groups, progress bars
        // and buttons as they were.
        property bool everOpened: false
        // Where the focus goes back to when the sheet closes.
        property Item returnFocus: null
        function open() {
            if (!opened)
                returnFocus = screen.Window.activeFocusItem
            everOpened = true
            opened = true
            if (sheetPanel.status === Loader.Ready)
                moveFocus(true)
        }
        function close() {
            if (!opened)
                return
            opened = false
            if (inside(screen.Window.activeFocusItem))
                (returnFocus && returnFocus.visible ? returnFocus : styledText).forceActiveFocus(Qt.TabFocusReason)
        }
        function inside(item) {
            for (let i = item; i; i = i.parent)
                if (i === sheetPanel)
                    return true
            return false
        }
        // The sheet's controls in Tab order.
        function reachable() {
            const found = []
            for (let i = sheetPanel.nextItemInFocusChain(true); i && inside(i) && found.indexOf(i) < 0
                 && found.length < 500; i = i.nextItemInFocusChain(true))
                found.push(i)
            return found
        }
        function moveFocus(forward) {
            const all = reachable()
            if (all.length > 0)
                all[forward ? 0 : all.length - 1].forceActiveFocus(Qt.TabFocusReason)
        }
        // While it is open, the sheet keeps the keyboard as a dialog does:
        // Tab past its last control comes round to its first, Shift+Tab
        // before its first to its last; the page under it is out of reach.
        property Item lastInside: null
        function keepFocus() {
            const now = screen.Window.activeFocusItem
            if (!opened || !now)
                return
            if (inside(now)) {
                lastInside = now
                return
            }
            let onPage = false
            for (let i = now; i && !onPage; i = i.parent)
                onPage = i === screen
            if (!onPage) // a viewer over the page, a menu
                return
            // After the focus change under way (a change made inside it
            // does not hold).
            Qt.callLater(moveFocus, reachable().indexOf(lastInside) !== 0)
        }
        Connections {
            target: screen.Window.window
            function onActiveFocusItemChanged() { attachmentsSheet.keepFocus() }
        }

        Rectangle {
            anchors.fill: parent
            color: ContextExtension.withOpacity(screen.scheme.scrim, 0.32)
            opacity: attachmentsSheet.opened ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            MouseArea {
                anchors.fill: parent
                enabled: attachmentsSheet.opened
                onClicked: attachmentsSheet.close()
            }
        }

        Loader {
            id: sheetPanel
            width: parent.width
            height: parent.height * 0.75
            y: attachmentsSheet.opened ? parent.height - height : parent.height
            Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            active: attachmentsSheet.everOpened
            source: "qrc:/qt/qml/Velorin/FileManagerModal.qml"
            onLoaded: {
                item.files = Qt.binding(() => controller.attachments)
                item.closeRequested.connect(attachmentsSheet.close)
                if (attachmentsSheet.opened)
                    Qt.callLater(attachmentsSheet.moveFocus, true)
            }
            // Taps on the sheet stay on the sheet.
            MouseArea { anchors.fill: parent; z: -1 }
        }
    }
}
