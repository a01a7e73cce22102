import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// One prayer-book topic: the header with copy and translation actions, the
// topic's lines (each with its translation) in a list that lays out only
// the lines on screen, previous and next topics of the section and back to
// top. Leaving records the topic and its scroll position in the history.
Page {
    id: page
    objectName: "mafatihContentPage"

    // Inputs, in the order the openers give them.
    property int topicId
    property string pageType: "Mafatih"
    property real initialScrollPosition: 0

    readonly property alias controller: controller
    readonly property alias list: list
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family
    // The base size follows the user's text size.
    readonly property real baseSize: ContextExtension.textTheme.bodyMedium.pixelSize > 0
                                     ? ContextExtension.textTheme.bodyMedium.pixelSize : 16
    // About 70 characters of the prayer lines, centred on wide windows.
    readonly property real columnWidth: Math.min(width, Math.round(lineMetrics.averageCharacterWidth * 70) + 32)
    // Shown while a restore or a jump to the top is under way.
    readonly property bool scrolling: scrollAnimation.running

    background: Rectangle { color: AppTheme.scaffoldBackground }

    FontMetrics {
        id: lineMetrics
        font.family: page.bodyFamily
        font.pixelSize: page.baseSize + 2
    }

    MafatihContentController {
        id: controller
        topicId: page.topicId
        pageType: page.pageType
        initialScrollPosition: page.initialScrollPosition
        // After the next frame, when the rows are laid out.
        onRestoreScrollRequested: (position) => Qt.callLater(page._restoreScroll, position)
    }

    function _restoreScroll(position) {
        // Only while the page is still shown.
        if (!page.StackView.view || controller.loading)
            return
        _animateTo(position, 400, Easing.OutQuad)
    }
    function _scrollToTop() {
        _animateTo(0, 500, Easing.InOutQuad)
    }
    property real _targetOffset: -1
    function _animateTo(offset, duration, easing) {
        scrollAnimation.stop()
        _targetOffset = offset
        scrollAnimation.to = list.originY + offset
        scrollAnimation.duration = duration
        scrollAnimation.easing.type = easing
        scrollAnimation.start()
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
    function _scrollBy(delta) {
        scrollAnimation.stop()
        const top = list.originY
        const bottom = list.originY + Math.max(0, list.contentHeight - list.height)
        list.contentY = Math.max(top, Math.min(list.contentY + delta, bottom))
    }
    // The line on screen that holds a selection, or null.
    function selectionHolder() {
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const row = list.contentItem.children[i]
            const holder = row.selectionHolder ? row.selectionHolder() : null
            if (holder)
                return holder
        }
        return null
    }

    // The keyboard: Left and Right step to the previous or next topic (the
    // previous one lies at the start of the reading direction), the page
    // keys, arrows, Home and End scroll, Ctrl+C without a selection copies
    // the whole topic, Escape and Alt+Left go back.
    Keys.onPressed: (event) => {
        const mods = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
        const line = 48
        const screen = Math.max(line, list.height - line)
        const towardsStart = ContextExtension.isRtl ? Qt.Key_Right : Qt.Key_Left
        const towardsEnd = ContextExtension.isRtl ? Qt.Key_Left : Qt.Key_Right
        if (event.key === Qt.Key_Escape || (event.key === Qt.Key_Left && mods === Qt.AltModifier)) {
            page._goBack()
        } else if (event.matches(StandardKey.Copy)) {
            const holder = page.selectionHolder()
            if (holder)
                holder.copy()
            else if (controller.loaded)
                page._copyAllTextToClipboard()
        } else if (mods !== 0) {
            event.accepted = false
            return
        } else if (event.key === towardsStart) {
            page._updateTopic(controller.previousTopicId)
        } else if (event.key === towardsEnd) {
            page._updateTopic(controller.nextTopicId)
        } else if (event.key === Qt.Key_Down) {
            page._scrollBy(line)
        } else if (event.key === Qt.Key_Up) {
            page._scrollBy(-line)
        } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) {
            page._scrollBy(screen)
        } else if (event.key === Qt.Key_PageUp) {
            page._scrollBy(-screen)
        } else if (event.key === Qt.Key_Home) {
            scrollAnimation.stop()
            list.positionViewAtBeginning()
        } else if (event.key === Qt.Key_End) {
            scrollAnimation.stop()
            list.positionViewAtEnd()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
    }
    Component.onCompleted: forceActiveFocus()

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        onFinished: {
            // The list only guesses the height of the lines it has not laid
            // out, and moves its origin as it meets them: the end of the
            // animation puts the view exactly at the offset asked for.
            const offset = page._targetOffset
            page._targetOffset = -1
            if (offset === 0)
                list.positionViewAtBeginning()
            else if (offset > 0 && Math.abs(list.contentY - list.originY - offset) > 0.5)
                list.contentY = list.originY + offset
            if (list.contentY > list.originY + Math.max(0, list.contentHeight - list.height))
                list.returnToBounds()
        }
    }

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
            title: controller.title
            canCopy: true
            onBack: page._goBack()
            onCopy: page._copyAllTextToClipboard()
            extraActions: ToolButton {
                objectName: "translationToggle"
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

        ListView {
            id: list
            objectName: "mafatihRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: controller.rows
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: controller._saveScrollPosition(contentY - originY)
            // Room for the floating buttons below the last line.
            footer: Item { width: 1; height: 80 }

            delegate: Item {
                id: row
                required property int index
                required property string text
                required property string translate
                required property bool hasTranslate
                required property bool highlighted
                readonly property bool translationShown: hasTranslate && controller.showTranslations

                function selectionHolder() {
                    return line.selectedText !== "" ? line : translation.selectedText !== "" ? translation : null
                }

                width: ListView.view.width
                height: lines.height + 32
                ListView.onReused: {
                    line.deselect()
                    translation.deselect()
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: translationShown ? text + "\n" + translate : text

                Column {
                    id: lines
                    objectName: "mafatihRow"
                    x: (row.width - width) / 2
                    y: 16
                    width: Math.min(row.width, page.columnWidth) - 32
                    spacing: 8

                    TextEdit {
                        id: line
                        objectName: "mafatihLine"
                        width: parent.width
                        text: row.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        wrapMode: TextEdit.Wrap
                        // Prayer lines in a face made for Quranic text.
                        font.family: "Amiri"
                        font.pixelSize: row.highlighted ? page.baseSize : page.baseSize + 2
                        font.weight: row.highlighted ? Font.Medium : Font.Normal
                        color: row.highlighted ? page.scheme.primary : page.scheme.onSurface
                        selectionColor: ContextExtension.withOpacity(page.scheme.primary, 0.35)
                        selectedTextColor: page.scheme.onSurface
                        // Room for the vowel marks of adjacent lines.
                        onTextChanged: controller.rows.spaceLines(line, 125)
                        Component.onCompleted: controller.rows.spaceLines(line, 125)
                    }
                    TextEdit {
                        id: translation
                        objectName: "mafatihTranslation"
                        visible: row.translationShown
                        width: parent.width
                        text: row.translate
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        wrapMode: TextEdit.Wrap
                        font.family: page.bodyFamily
                        font.pixelSize: row.highlighted ? page.baseSize - 2 : page.baseSize
                        color: ContextExtension.withOpacity(page.scheme.onSurface, 0.7)
                        selectionColor: ContextExtension.withOpacity(page.scheme.primary, 0.35)
                        selectedTextColor: page.scheme.onSurface
                    }
                }
            }
        }
    }

    // Back to top, then the previous and next topics.
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 16
        visible: !controller.loading

        RoundButton {
            objectName: "backToTop"
            Layout.alignment: Qt.AlignHCenter
            visible: controller.showBackToTop && controller.hasRows
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: ContextExtension.translate("Back to top")
            background: Rectangle {
                radius: width / 2
                color: ContextExtension.withOpacity(page.scheme.primary, 0.9)
            }
            contentItem: AppIcon { text: "\ue5d8"; size: 22; color: page.scheme.onPrimary } // arrow_upward
            onClicked: page._scrollToTop()
        }
        RowLayout {
            Layout.fillWidth: true
            RoundButton {
                objectName: "previousTopic"
                visible: controller.previousTopicId >= 0
                Accessible.name: ContextExtension.translate("Previous topic")
                background: Item {
                    SoftShadow { anchors.fill: parent; radius: width / 2; offsetY: 1; blur: 4
                                 color: Qt.rgba(0, 0, 0, 0.15) }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Qt.rgba(page.scheme.surface.r, page.scheme.surface.g, page.scheme.surface.b, 170 / 255)
                    }
                }
                contentItem: AppIcon { name: "arrow_back"; size: 24; mirrorInRtl: true; color: page.scheme.primary }
                onClicked: page._updateTopic(controller.previousTopicId)
            }
            Item { Layout.fillWidth: true }
            RoundButton {
                objectName: "nextTopic"
                visible: controller.nextTopicId >= 0
                Accessible.name: ContextExtension.translate("Next topic")
                background: Item {
                    SoftShadow { anchors.fill: parent; radius: width / 2; offsetY: 1; blur: 4
                                 color: Qt.rgba(0, 0, 0, 0.15) }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Qt.rgba(page.scheme.surface.r, page.scheme.surface.g, page.scheme.surface.b, 170 / 255)
                    }
                }
                contentItem: AppIcon { name: "arrow_forward"; size: 24; mirrorInRtl: true; color: page.scheme.primary }
                onClicked: page._updateTopic(controller.nextTopicId)
            }
        }
    }
}
