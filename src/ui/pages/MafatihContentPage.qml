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
    // Shown while a restore or a jump to the top is under way, until the
    // view has settled at its place.
    readonly property bool scrolling: _moving
    property bool _moving: false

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

    // The fonts and width the rows are laid out with, for measuring them.
    TextEdit { id: lineProbe; visible: false; font.family: "Amiri"; font.pixelSize: page.baseSize + 2; font.weight: Font.Normal }
    TextEdit { id: headingProbe; visible: false; font.family: "Amiri"; font.pixelSize: page.baseSize; font.weight: Font.Medium }
    TextEdit { id: translationProbe; visible: false; font.family: page.bodyFamily; font.pixelSize: page.baseSize }
    TextEdit { id: headingTranslationProbe; visible: false; font.family: page.bodyFamily; font.pixelSize: page.baseSize - 2 }
    readonly property real lineWidth: Math.min(list.width, page.columnWidth) - 32
    readonly property string rowLayoutKey: [lineProbe.font, headingProbe.font, translationProbe.font,
                                            headingTranslationProbe.font, lineWidth,
                                            controller.showTranslations].join("|")
    onRowLayoutKeyChanged: applyRowLayout()
    function applyRowLayout() {
        controller.rows.setLayout(lineProbe.font, headingProbe.font, translationProbe.font,
                                  headingTranslationProbe.font, lineWidth, controller.showTranslations, 125)
    }
    // The distance from the top of the first row to the top of the view,
    // with the rows above measured rather than guessed (the list's own
    // contentY - originY moves as it meets rows of other heights), so the
    // same offset finds the same place again.
    function measuredOffset() {
        if (list.count === 0)
            return list.contentY - list.originY
        let row = list.indexAt(list.width / 2, list.contentY + 0.5)
        if (row < 0)
            row = list.contentY < list.originY + 1 ? 0 : list.count - 1
        const item = list.itemAtIndex(row)
        // After a long jump the rows above are measured a slice at a time;
        // until then the list's own guess stands in.
        const top = item ? controller.rows.rowTopSoon(row) : -1
        return top < 0 ? list.contentY - list.originY : top + (list.contentY - item.y)
    }
    Connections {
        target: controller.rows
        function onRowsMeasured() { controller._saveScrollPosition(page.measuredOffset()) }
    }
    // Puts the view at a measured offset at once.
    function placeAt(offset) {
        const row = controller.rows.rowAt(offset)
        if (row < 0)
            return
        list.positionViewAtIndex(row, ListView.Beginning)
        const item = list.itemAtIndex(row)
        if (item)
            list.contentY = item.y + (offset - controller.rows.rowTop(row))
        if (list.contentY > list.originY + Math.max(0, list.contentHeight - list.height))
            list.positionViewAtEnd()
    }

    // After a restore or the jump to the top the view holds its place
    // until the rows around it are laid out: rows made after the jump, and
    // rows whose height comes out other than the list guessed, move the
    // list's origin, and the place is taken again from the measured rows
    // after each frame that moved it. It lets go once two frames in a row
    // leave the view where it was put (at the end of the list that may be
    // short of the offset), when the user scrolls, or after a few seconds
    // of frames that never settle.
    property real _heldOffset: -1
    property real _placedAt: -1
    property int _quietFrames: 0
    property int _heldFrames: 0
    function _hold(offset) {
        _heldOffset = offset
        _quietFrames = 0
        _heldFrames = 0
        _placeHeld()
    }
    function _letGo() {
        _heldOffset = -1
        _moving = false
    }
    function _placeHeld() {
        if (_heldOffset === 0)
            list.positionViewAtBeginning()
        else
            placeAt(_heldOffset)
        _placedAt = measuredOffset()
        _nextFrame()
    }
    // One more frame, to see whether the view stays.
    function _nextFrame() {
        const window = page.Window.window
        if (window)
            window.update()
    }
    Connections {
        target: page._heldOffset >= 0 ? page.Window.window : null
        // On the interface thread, after the layout of the frame before.
        function onAfterAnimating() {
            if (page._heldOffset < 0)
                return
            if (++page._heldFrames > 300) {
                page._letGo()
            } else if (Math.abs(page.measuredOffset() - page._placedAt) < 0.5) {
                if (++page._quietFrames >= 2)
                    page._letGo()
                else
                    page._nextFrame()
            } else {
                page._quietFrames = 0
                page._placeHeld()
            }
        }
    }
    Connections {
        target: list
        function onMovingChanged() {
            // The user takes the view.
            if (list.moving && !scrollAnimation.running)
                page._letGo()
        }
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
        _stopScrolling()
        _targetOffset = offset
        _moving = true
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
    function _stopScrolling() {
        scrollAnimation.stop()
        _letGo()
    }
    function _scrollBy(delta) {
        _stopScrolling()
        const top = list.originY
        const bottom = list.originY + Math.max(0, list.contentHeight - list.height)
        list.contentY = Math.max(top, Math.min(list.contentY + delta, bottom))
    }
    // One selection over the lines and their translations (piece 2i is row
    // i's line, 2i+1 its translation); each row draws its share.
    readonly property alias selection: selection
    TextSelection {
        id: selection
        model: controller.selectionRows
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
            if (selection.hasSelection)
                selection.copy()
            else if (controller.loaded)
                page._copyAllTextToClipboard()
        } else if (event.matches(StandardKey.SelectAll)) {
            selection.selectAll()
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
            page._stopScrolling()
            list.positionViewAtBeginning()
        } else if (event.key === Qt.Key_End) {
            page._stopScrolling()
            list.positionViewAtEnd()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
    }
    Component.onCompleted: {
        applyRowLayout()
        forceActiveFocus()
    }

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        onFinished: {
            // The list only guesses the height of the lines it has not laid
            // out, and moves its origin as it meets them: the end of the
            // animation puts the view exactly at the measured offset, and
            // holds it there while the rows around it are laid out.
            const offset = page._targetOffset
            page._targetOffset = -1
            if (offset >= 0)
                page._hold(offset)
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
            onContentYChanged: controller._saveScrollPosition(page.measuredOffset())
            // Rows laid out anew move under a still view.
            onOriginYChanged: controller._saveScrollPosition(page.measuredOffset())
            onContentHeightChanged: controller._saveScrollPosition(page.measuredOffset())
            // Room for the floating buttons below the last line.
            footer: Item { width: 1; height: 80 }

            // The piece of the selection and the place in its text under a
            // point of the content: above the text its start, below it its end.
            function hitTest(x, y) {
                if (count === 0)
                    return { piece: -1, offset: 0 }
                let row = indexAt(width / 2, y)
                if (row < 0) {
                    const first = itemAtIndex(0)
                    if (first && y < first.y)
                        return { piece: 0, offset: 0 }
                    const last = itemAtIndex(count - 1)
                    if (last && y >= last.y)
                        return { piece: 2 * (count - 1) + 1, offset: selection.rowLength(2 * (count - 1) + 1) }
                    return { piece: -1, offset: 0 }
                }
                const item = itemAtIndex(row)
                return item ? item.hitTest(x - item.x, y - item.y) : { piece: 2 * row, offset: 0 }
            }

            // Selecting with the mouse: press and drag across rows (the view
            // scrolls when the pointer leaves it), Shift+click extends, a
            // double click takes a word, the right button opens the copy menu.
            MouseArea {
                id: selector
                objectName: "mafatihSelector"
                x: 0
                y: list.originY
                width: list.width
                height: Math.max(list.contentHeight, list.height)
                z: 10
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                preventStealing: true
                cursorShape: Qt.IBeamCursor
                property bool dragged: false
                // Where the pointer is in the view, for scrolling while dragging.
                property real viewY: 0
                property real viewX: 0

                function contentPoint(mouse) { return mapToItem(list.contentItem, mouse.x, mouse.y) }
                function extendTo(p) {
                    const hit = list.hitTest(p.x, p.y)
                    if (hit.piece >= 0)
                        selection.extend(hit.piece, hit.offset)
                }
                onPressed: (mouse) => {
                    page.forceActiveFocus()
                    if (mouse.button === Qt.RightButton) {
                        copyMenu.popup()
                        return
                    }
                    dragged = false
                    const p = contentPoint(mouse)
                    const hit = list.hitTest(p.x, p.y)
                    if ((mouse.modifiers & Qt.ShiftModifier) && selection.anchorRow >= 0)
                        selection.extend(hit.piece, hit.offset)
                    else
                        selection.start(hit.piece, hit.offset)
                }
                onPositionChanged: (mouse) => {
                    if (!(mouse.buttons & Qt.LeftButton))
                        return
                    dragged = true
                    const v = mapToItem(list, mouse.x, mouse.y)
                    viewX = v.x
                    viewY = v.y
                    extendTo(contentPoint(mouse))
                }
                onDoubleClicked: (mouse) => {
                    // A quick Shift+click after a click extends; it takes no word.
                    if (mouse.button !== Qt.LeftButton || (mouse.modifiers & Qt.ShiftModifier))
                        return
                    const p = contentPoint(mouse)
                    const hit = list.hitTest(p.x, p.y)
                    if (hit.piece >= 0)
                        selection.selectWord(hit.piece, hit.offset)
                }

                Timer {
                    interval: 30
                    repeat: true
                    running: selector.pressed && selector.dragged && (selector.viewY < 0 || selector.viewY > list.height)
                    onTriggered: {
                        const beyond = selector.viewY < 0 ? selector.viewY : selector.viewY - list.height
                        page._scrollBy(Math.max(-60, Math.min(60, beyond / 2 + (beyond < 0 ? -4 : 4))))
                        const y = Math.max(0, Math.min(list.height - 1, selector.viewY))
                        selector.extendTo(list.mapToItem(list.contentItem, selector.viewX, y))
                    }
                }
            }

            Menu {
                id: copyMenu
                objectName: "mafatihCopyMenu"
                MenuItem {
                    objectName: "mafatihCopyItem"
                    text: ContextExtension.translate("Copy")
                    enabled: selection.hasSelection
                    onTriggered: selection.copy()
                }
                MenuItem {
                    objectName: "mafatihSelectAllItem"
                    text: ContextExtension.translate("Select all")
                    onTriggered: selection.selectAll()
                }
            }

            delegate: Item {
                id: row
                required property int index
                required property string text
                required property string translate
                required property bool hasTranslate
                required property bool highlighted
                readonly property bool translationShown: hasTranslate && controller.showTranslations

                // This row's share of the selection, line and translation.
                readonly property int lineFrom: { selection.revision; return selection.startIn(2 * index) }
                readonly property int lineTo: { selection.revision; return selection.endIn(2 * index) }
                readonly property int translationFrom: { selection.revision; return selection.startIn(2 * index + 1) }
                readonly property int translationTo: { selection.revision; return selection.endIn(2 * index + 1) }
                onLineFromChanged: showSelection()
                onLineToChanged: showSelection()
                onTranslationFromChanged: showSelection()
                onTranslationToChanged: showSelection()
                function showSelection() {
                    if (lineFrom >= 0 && lineTo > lineFrom)
                        line.select(lineFrom, lineTo)
                    else
                        line.deselect()
                    if (translationShown && translationFrom >= 0 && translationTo > translationFrom)
                        translation.select(translationFrom, translationTo)
                    else
                        translation.deselect()
                }
                // The piece and the place in its text under a point of this row.
                function hitTest(x, y) {
                    const inTranslation = translationShown && y >= lines.y + translation.y - lines.spacing / 2
                    const edit = inTranslation ? translation : line
                    const p = mapToItem(edit, x, y)
                    if (p.y < 0)
                        return { piece: 2 * index + (inTranslation ? 1 : 0), offset: 0 }
                    if (p.y >= edit.height)
                        return { piece: 2 * index + (inTranslation ? 1 : 0), offset: edit.length }
                    return { piece: 2 * index + (inTranslation ? 1 : 0), offset: edit.positionAt(p.x, p.y) }
                }

                width: ListView.view.width
                height: lines.height + 32
                ListView.onReused: showSelection()
                Component.onCompleted: showSelection()
                Accessible.role: Accessible.StaticText
                Accessible.name: translationShown ? text + "\n" + translate : text

                // Laid out by bindings rather than a Column, which places its
                // children (and so takes its height) only at the next polish:
                // a row made above the view would then grow after the list
                // placed it and push the rows below it down.
                Item {
                    id: lines
                    objectName: "mafatihRow"
                    readonly property real spacing: 8
                    x: (row.width - width) / 2
                    y: 16
                    width: Math.min(row.width, page.columnWidth) - 32
                    height: line.height + (row.translationShown ? spacing + translation.height : 0)

                    TextEdit {
                        id: line
                        objectName: "mafatihLine"
                        width: parent.width
                        text: row.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: false
                        selectByKeyboard: false
                        activeFocusOnPress: false
                        persistentSelection: true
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
                        y: line.height + lines.spacing
                        width: parent.width
                        text: row.translate
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: false
                        selectByKeyboard: false
                        activeFocusOnPress: false
                        persistentSelection: true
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
