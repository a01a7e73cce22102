import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One prayer-book topic: the header with copy and translation actions, the
// search in its text, the topic's lines (each with its translation) in the
// reader's view, previous and next topics of the section and back to top.
// Leaving records the topic and its scroll position in the history.
Page {
    id: page
    objectName: "mafatihContentPage"

    // Inputs, in the order the openers give them.
    property int topicId
    property string pageType: "Mafatih"
    property real initialScrollPosition: 0
    // A query typed in the prayer-book search: found and shown in the topic.
    property string searchQuery: ""

    readonly property alias controller: controller
    readonly property alias list: body
    readonly property alias searchBar: searchBar
    readonly property alias selection: body.selection
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family
    // Shown while a restore or a jump to the top is under way, until the
    // view has settled at its place.
    readonly property bool scrolling: body.settling

    background: Rectangle { color: AppTheme.scaffoldBackground }

    MafatihContentController {
        id: controller
        topicId: page.topicId
        pageType: page.pageType
        initialScrollPosition: page.initialScrollPosition
        searchQuery: page.searchQuery
        onLoadingChanged: {
            if (loading)
                return
            if (page.searchQuery !== "")
                searchBar.field.text = page.searchQuery
            body.forceActiveFocus()
        }
        // After the next frame, when the rows are laid out.
        onRestoreScrollRequested: (position) => Qt.callLater(page._restoreScroll, position)
        onScrollToMatchRequested: (index) => Qt.callLater(page._scrollToMatch, index)
    }

    // The view's scroll offset, measured (see StyledTextFromEntities).
    function measuredOffset() { return body.measuredOffset() }
    function _restoreScroll(position) {
        // Only while the page is still shown.
        if (!page.StackView.view || controller.loading)
            return
        body.animateToOffset(position, 400, Easing.OutQuad)
    }
    function _scrollToMatch(index) {
        body.scrollToKey(controller.highlightKey(index), body.height * 0.3, 300)
    }
    function _updateTopic(id) {
        if (id < 0)
            return
        // The replaced page is left: it records its page state first.
        controller._savePageState()
        page.StackView.view.replace(page, "qrc:/qt/qml/Velorin/MafatihContentPage.qml",
                                    { topicId: id, pageType: "Mafatih", initialScrollPosition: 0 })
    }
    function _copyAllTextToClipboard() {
        controller._copyAllTextToClipboard()
        const window = page.ApplicationWindow.window
        if (window && window.showSnackBar && page.StackView.view)
            window.showSnackBar("متن با موفقیت کپی شد")
    }
    function _goBack() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }

    // The keyboard: Left and Right step to the previous or next topic (the
    // previous one lies at the start of the reading direction), Escape and
    // Alt+Left go back, Ctrl+F searches the text, F3 and Shift+F3 step
    // through the matches. The view scrolls, selects and copies (Ctrl+C
    // without a selection copies the whole topic).
    Keys.onPressed: (event) => {
        const mods = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
        const towardsStart = ContextExtension.isRtl ? Qt.Key_Right : Qt.Key_Left
        const towardsEnd = ContextExtension.isRtl ? Qt.Key_Left : Qt.Key_Right
        if (event.key === Qt.Key_Escape || (event.key === Qt.Key_Left && mods === Qt.AltModifier)) {
            page._goBack()
        } else if (event.matches(StandardKey.Find) && controller.hasRows) {
            searchBar.focusField()
        } else if (event.key === Qt.Key_F3 && (mods & ~Qt.ShiftModifier) === 0) {
            if (mods & Qt.ShiftModifier)
                controller._navigateToPreviousSearchResult()
            else
                controller._navigateToNextSearchResult()
        } else if (mods !== 0) {
            event.accepted = false
            return
        } else if (event.key === towardsStart) {
            page._updateTopic(controller.previousTopicId)
        } else if (event.key === towardsEnd) {
            page._updateTopic(controller.nextTopicId)
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
    }
    Component.onCompleted: forceActiveFocus()

    BusyIndicator {
        objectName: "mafatihContentProgress"
        anchors.centerIn: parent
        visible: controller.loading
        running: visible
        Material.accent: page.scheme.primary
    }

    // No rows (or a failed load): the text, and a way back.
    Item {
        objectName: "mafatihNoContent"
        anchors.fill: parent
        visible: !controller.loading && !controller.hasRows

        ToolButton {
            objectName: "noContentBack"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 10
            FocusMark { }
            Accessible.name: ContextExtension.translate("Back")
            contentItem: AppIcon { name: "arrow_back"; size: 28; mirrorInRtl: true; color: page.scheme.onSurface }
            onClicked: page._goBack()
        }
        Text {
            objectName: "noContentText"
            anchors.centerIn: parent
            text: "محتوایی یافت نشد"
            font.family: page.bodyFamily
            font.pixelSize: 16
            color: page.scheme.onSurface
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.loading && controller.hasRows

        PostHeader {
            z: 2
            Layout.fillWidth: true
            compact: body.compactHeader
            title: controller.title
            canCopy: true
            onBack: page._goBack()
            onCopy: page._copyAllTextToClipboard()
            extraActions: ToolButton {
                objectName: "translationToggle"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                onClicked: controller.showTranslations = !controller.showTranslations
                Accessible.name: controller.showTranslations ? ContextExtension.translate("Hide translation")
                                                             : ContextExtension.translate("Show translation")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: AppIcon {
                    text: "\ue8e2" // translate
                    size: 24
                    color: controller.showTranslations ? page.scheme.primary : page.scheme.onSurfaceVariant
                }
            }
        }

        ReaderSearchBar {
            id: searchBar
            Layout.fillWidth: true
            fieldName: "mafatihSearchField"
            matchCount: controller.matchCount
            currentMatch: controller.currentMatch
            hasQuery: controller.query !== ""
            onSearched: (text) => controller._searchInText(text)
            onPreviousMatch: controller._navigateToPreviousSearchResult()
            onNextMatch: controller._navigateToNextSearchResult()
            onLeave: body.forceActiveFocus()
        }

        // The lines and their translations, a paragraph each.
        StyledTextFromEntities {
            id: body
            objectName: "mafatihRows"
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
            onScrollOffsetChanged: controller._saveScrollPosition(scrollOffset)
            onCopyWithoutSelection: if (controller.loaded) page._copyAllTextToClipboard()
            // Room for the floating buttons below the last line.
            footer: Item { width: 1; height: 80 }
        }
    }

    ReaderFloatingButtons {
        id: floatingControls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: !controller.loading
        sideRoom: body.sidePadding - 16
        showBackToTop: controller.showBackToTop && controller.hasRows
        hasPrevious: controller.previousTopicId >= 0
        hasNext: controller.nextTopicId >= 0
        previousName: "previousTopic"
        nextName: "nextTopic"
        previousLabel: ContextExtension.translate("Previous topic")
        nextLabel: ContextExtension.translate("Next topic")
        onBackToTopClicked: body.scrollToTop()
        onPreviousClicked: page._updateTopic(controller.previousTopicId)
        onNextClicked: page._updateTopic(controller.nextTopicId)
    }
}
