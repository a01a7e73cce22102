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
    readonly property alias searchField: searchField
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
                searchField.text = screen.searchQuery
            // The keys scroll the text from the start.
            styledText.forceActiveFocus()
        }
        // After the next frame, when the new text is laid out.
        onScrollToMatchRequested: (index) => Qt.callLater(screen._scrollToSearchResult, index)
        onRestoreScrollRequested: (position) => Qt.callLater(screen._restoreScroll, position)
    }

    // Where an anchor stands in the window; -1 when its paragraph is not
    // laid out.
    function _anchorWindowY(key) {
        const y = styledText.anchorY(key)
        return y < 0 ? -1 : styledText.contentItem.mapToItem(null, 0, y).y
    }
    // The same, laying its paragraph out at the top when it is not; -1 when
    // the key was not placed.
    function _anchorWindowYShown(key) {
        const y = _anchorWindowY(key)
        if (y >= 0 || !styledText.showAnchor(key))
            return y
        return _anchorWindowY(key)
    }
    function _scrollToSearchResult(index) {
        if (index < 0 || index >= controller.highlightKeyCount)
            return
        const key = controller.highlightKey(index)
        let inWindow = _anchorWindowY(key)
        if (inWindow < 0) {
            // Off screen: lay its paragraph out to measure where it stands,
            // then scroll there from where the reader was.
            const from = styledText.scrollOffset
            inWindow = _anchorWindowYShown(key)
            if (inWindow < 0)
                return
            const offset = styledText.scrollOffset + inWindow - 300
            styledText.scrollTo(from)
            _animateToOffset(Math.max(0, offset), 500, Easing.InOutQuad)
            _settlingMatch = index
            return
        }
        // Bring the match 300 px below the top of the window.
        _animateTo(styledText.contentY + inWindow - 300, 500, Easing.InOutQuad)
        _settlingMatch = index
    }
    // The search box may change height (counter and arrows appear) after the
    // target was taken, and paragraphs met on the way may be taller or
    // shorter than the list guessed: the end of the animation puts the match
    // in place.
    property int _settlingMatch: -1
    function _settleMatch() {
        const index = _settlingMatch
        _settlingMatch = -1
        if (index < 0 || index >= controller.highlightKeyCount)
            return
        const key = controller.highlightKey(index)
        const inWindow = _anchorWindowYShown(key)
        if (inWindow < 0)
            return
        const offBy = inWindow - 300
        if (Math.abs(offBy) > 0.5)
            styledText.contentY = Math.max(styledText.contentYFor(0), styledText.contentY + offBy)
    }
    function _restoreScroll(position) {
        _animateToOffset(position, 400, Easing.OutQuad)
    }
    function _scrollToTop() {
        _animateToOffset(0, 500, Easing.InOutQuad)
    }
    // Animates to a scroll offset: where it lies in the list's coordinates
    // is found by going there and back; the end of the animation puts the
    // view exactly there, whatever the list guessed on the way.
    property real _settlingOffset: -1
    function _animateToOffset(offset, duration, easing) {
        const from = styledText.scrollOffset
        styledText.scrollTo(offset)
        const target = styledText.contentY
        styledText.scrollTo(from)
        _animateTo(target, duration, easing)
        _settlingOffset = offset
    }
    function _animateTo(target, duration, easing) {
        // Not clamped at the end: the list only guesses the height of the
        // paragraphs it has not laid out; it returns to its bounds when the
        // animation ends.
        scrollAnimation.stop()
        _settlingMatch = -1
        _settlingOffset = -1
        scrollAnimation.to = Math.max(styledText.contentYFor(0), target)
        scrollAnimation.duration = duration
        scrollAnimation.easing.type = easing
        scrollAnimation.start()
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
            searchField.forceActiveFocus()
            searchField.selectAll()
            event.accepted = true
        } else if (event.key === Qt.Key_F3 && !(event.modifiers & ~(Qt.ShiftModifier | Qt.KeypadModifier))) {
            if (event.modifiers & Qt.ShiftModifier)
                controller._navigateToPreviousSearchResult()
            else
                controller._navigateToNextSearchResult()
            event.accepted = true
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: styledText
        property: "contentY"
        onFinished: {
            if (screen._settlingOffset >= 0) {
                const offset = screen._settlingOffset
                screen._settlingOffset = -1
                if (Math.abs(styledText.scrollOffset - offset) > 0.01)
                    styledText.scrollTo(offset)
            }
            screen._settleMatch()
            // Only when out of bounds: the list rounds a position it fixes.
            if (styledText.contentY > styledText.originY + Math.max(0, styledText.contentHeight - styledText.height))
                styledText.returnToBounds()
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
            title: controller.title
            hasAttachments: controller.hasAttachments
            canCopy: controller.canCopy
            onBack: screen.StackView.view.pop()
            onAttachments: screen._showAttachmentsModal()
            onCopy: screen._copyAllTextToClipboard()
        }

        // The search box.
        Item {
            visible: !controller.notFound
            Layout.fillWidth: true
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
                color: screen.scheme.surface

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    spacing: 0

                    AppIcon {
                        visible: controller.matchCount === 0
                        Layout.leftMargin: 8
                        Layout.rightMargin: 4
                        name: "search"
                        size: 22
                        color: screen.scheme.onSurfaceVariant
                    }
                    RowLayout {
                        objectName: "matchNavigator"
                        visible: controller.matchCount > 0
                        spacing: 0
                        ToolButton {
                            objectName: "previousMatch"
                            Accessible.name: ContextExtension.translate("Previous match")
                            implicitWidth: 36
                            contentItem: AppIcon { text: "\ue316"; size: 22; color: screen.scheme.primary } // keyboard_arrow_up
                            onClicked: controller._navigateToPreviousSearchResult()
                        }
                        Label {
                            objectName: "matchCounter"
                            text: (controller.currentMatch + 1) + "/" + controller.matchCount
                            color: screen.scheme.onSurface
                            font: ContextExtension.textTheme.bodyMedium
                        }
                        ToolButton {
                            objectName: "nextMatch"
                            Accessible.name: ContextExtension.translate("Next match")
                            implicitWidth: 36
                            contentItem: AppIcon { text: "\ue313"; size: 22; color: screen.scheme.primary } // keyboard_arrow_down
                            onClicked: controller._navigateToNextSearchResult()
                        }
                    }
                    TextField {
                        id: searchField
                        objectName: "postSearchField"
                        // The ring when the keyboard is on it (the style's own mark is faint).
                        FocusMark {}
                        Layout.fillWidth: true
                        placeholderText: ContextExtension.translate("Search in text...")
                        font: ContextExtension.textTheme.bodyLarge
                        color: screen.scheme.onSurface
                        background: null
                        selectByMouse: true
                        onTextChanged: controller._searchInPost(text)
                        // Return steps to the next match (typing found the first).
                        onAccepted: controller._navigateToNextSearchResult()
                        Keys.onEscapePressed: {
                            if (text !== "")
                                text = ""
                            else
                                styledText.forceActiveFocus()
                        }
                    }
                    ToolButton {
                        objectName: "clearSearch"
                        Accessible.name: ContextExtension.translate("Clear search")
                        visible: controller.query !== ""
                        implicitWidth: 40
                        contentItem: AppIcon { text: "\ue5cd"; size: 20; color: screen.scheme.onSurfaceVariant } // close
                        onClicked: {
                            searchField.text = ""
                            controller._searchInPost("")
                        }
                    }
                }
            }
        }

        // The body: one paragraph per row, laid out as it comes on screen.
        StyledTextFromEntities {
            id: styledText
            objectName: "postBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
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
    ColumnLayout {
        id: floatingControls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8
        visible: !controller.loading

        RoundButton {
            objectName: "backToTop"
            Accessible.name: ContextExtension.translate("Back to top")
            Layout.alignment: Qt.AlignHCenter
            visible: controller.showBackToTop
            implicitWidth: 44
            implicitHeight: 44
            background: Rectangle {
                radius: width / 2
                color: ContextExtension.withOpacity(screen.scheme.primary, 0.9)
            }
            contentItem: AppIcon { text: "\ue5d8"; size: 22; color: screen.scheme.onPrimary } // arrow_upward
            onClicked: screen._scrollToTop()
        }
        RowLayout {
            Layout.fillWidth: true
            RoundButton {
                objectName: "previousPost"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Previous post")
                visible: controller.previousPostId >= 0
                background: Item {
                    SoftShadow { anchors.fill: parent; radius: width / 2; offsetY: 1; blur: 4
                                 color: Qt.rgba(0, 0, 0, 0.15) }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Qt.rgba(screen.scheme.surface.r, screen.scheme.surface.g, screen.scheme.surface.b, 170 / 255)
                    }
                }
                contentItem: AppIcon { name: "arrow_back"; size: 24; mirrorInRtl: true; color: screen.scheme.primary }
                onClicked: screen._navigateToPost(controller.previousPostId)
            }
            Item { Layout.fillWidth: true }
            RoundButton {
                objectName: "nextPost"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Next post")
                visible: controller.nextPostId >= 0
                background: Item {
                    SoftShadow { anchors.fill: parent; radius: width / 2; offsetY: 1; blur: 4
                                 color: Qt.rgba(0, 0, 0, 0.15) }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Qt.rgba(screen.scheme.surface.r, screen.scheme.surface.g, screen.scheme.surface.b, 170 / 255)
                    }
                }
                contentItem: AppIcon { name: "arrow_forward"; size: 24; mirrorInRtl: true; color: screen.scheme.primary }
                onClicked: screen._navigateToPost(controller.nextPostId)
            }
        }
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
