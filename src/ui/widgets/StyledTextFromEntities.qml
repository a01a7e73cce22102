import QtQuick
import QtQuick.Controls
import Velorin

// Styled pieces shown as selectable, justified rich text, one paragraph per
// row of a list view, so that only the paragraphs on screen are laid out
// however long the text. Link runs show the pointing hand and open through
// launchURL; image blocks and link chips are rows of their own.
//
// Scroll positions: `scrollOffset` is the distance from the top of the
// content (header included) to the top of the view, with the paragraphs
// above measured, not guessed, so that the same offset finds the same place
// whichever paragraphs the list has laid out; `scrollTo` goes there.
ListView {
    id: root
    objectName: "styledText"

    // QList<StyledPiece>, or an object with a `pieces` property that
    // holds them (a screen's controller; the better way for long texts).
    property alias pieces: blocks.pieces
    property alias source: blocks.source
    property color textColor: ContextExtension.colorScheme.onSurfaceVariant || ContextExtension.colorScheme.onSurface
    property font font: ContextExtension.textTheme.bodyLarge
    // Space left and right of the text.
    property real horizontalPadding: 0
    // On a wide window the lines stop at about 70 characters of the text
    // size in force, and the column is centred.
    property real maximumColumnWidth: Math.round(columnMetrics.averageCharacterWidth * 70)
    readonly property real sidePadding: Math.max(horizontalPadding, Math.floor((width - maximumColumnWidth) / 2))
    FontMetrics {
        id: columnMetrics
        font: root.font
    }
    readonly property alias blocks: blocks
    property real scrollOffset: 0
    readonly property real bodySize: ContextExtension.textTheme.bodyMedium.pixelSize > 0
                                     ? ContextExtension.textTheme.bodyMedium.pixelSize : 16

    // A feed address was tapped: the screen shows the feed.
    signal feedRequested(string url)
    signal footnoteTapped(int number, string text)
    // Ctrl+C with nothing selected (a reader may copy its whole text).
    signal copyWithoutSelection()

    // The vertical position of an anchor's key in the content; NaN when its
    // paragraph is not laid out (off screen, or the key was not placed).
    function anchorY(key) {
        const row = blocks.anchorRow(key)
        const item = row < 0 ? null : itemAtIndex(row)
        if (!item || !item.textEdit)
            return NaN
        return item.y + item.textEdit.positionToRectangle(blocks.anchorOffset(key)).y
    }
    // Lays out the paragraph of an anchor's key at the top of the view.
    function showAnchor(key) {
        const row = blocks.anchorRow(key)
        if (row < 0 || row >= count)
            return false
        positionViewAtIndex(row, ListView.Beginning)
        return true
    }
    // The top of the content as the list places it now.
    function contentYFor(offset) { return originY + offset }
    // The scroll offset of the view as it stands.
    function measuredOffset() {
        const header = headerItem ? headerItem.height : 0
        if (count === 0)
            return contentY - originY
        if (headerItem && contentY < headerItem.y + header)
            return contentY - headerItem.y
        let row = indexAt(width / 2, contentY + 0.5)
        if (row < 0)
            row = count - 1 // past the last row, in the footer
        const item = itemAtIndex(row)
        // After a long jump the paragraphs above are measured a part at a
        // time; until then the list's own guess stands in.
        const offset = item ? place.offsetAt(header, row, contentY - item.y) : NaN
        return isNaN(offset) ? contentY - originY : offset
    }
    // Puts the view at a scroll offset at once.
    function scrollTo(offset) {
        const spot = place.spotAt(offset, headerItem ? headerItem.height : 0)
        if (spot.row < 0) {
            positionViewAtBeginning()
            contentY += spot.into
        } else {
            positionViewAtIndex(spot.row, ListView.Beginning)
            const item = itemAtIndex(spot.row)
            if (item)
                contentY = item.y + spot.into
        }
        scrollOffset = measuredOffset()
    }
    ReaderPlace {
        id: place
        model: blocks
    }
    onContentYChanged: {
        scrollOffset = measuredOffset()
        if (moving && !_settling)
            place.readerScrolled(contentY - _lastContentY, scrollOffset)
        _lastContentY = contentY
    }
    Connections {
        target: blocks
        function onRowsMeasured() { root.scrollOffset = root.measuredOffset() }
    }
    onCountChanged: scrollOffset = measuredOffset()
    // Scrolls by a distance, within the content.
    function scrollBy(delta) {
        const from = contentY
        _autoScrollBy(delta)
        place.readerScrolled(contentY - from, scrollOffset)
    }
    // A drag's autoscroll: not the reader's own scrolling, so the header
    // keeps its height and the view its place under the pointer.
    function _autoScrollBy(delta) {
        stopScrolling()
        const bottom = originY + contentHeight - height
        contentY = Math.max(contentYFor(0), Math.min(contentY + delta, bottom))
    }

    // Once the reader scrolls down into the text, the page's header may
    // shrink to one line to leave the text more room; it comes back when
    // the reader scrolls up, reaches the top, or the focus leaves the text.
    // Only the reader's own scrolling counts (a drag, the wheel, the keys):
    // a jump, a restore or rows measured anew leave the header as it was.
    readonly property bool compactHeader: place.compactHeader
    property real _lastContentY: 0
    function expandHeader() { place.expandHeader() }
    // The focus going to the page's controls (Tab, Ctrl+F) brings the
    // header back (not while a jump is under way: the match it aims at
    // stays where it is put).
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (!root.compactHeader || !item || root._settling)
                return
            for (let i = item; i; i = i.parent)
                if (i === root)
                    return
            root.expandHeader()
        }
    }

    // Going places, the same in every reader. The list only guesses the
    // height of the paragraphs it has not laid out and moves its origin as
    // it meets them, so every move ends by putting the view exactly at its
    // measured place, and an offset is held there until the paragraphs
    // around it are laid out.
    // True while a move or a hold is under way.
    readonly property bool settling: _settling
    property bool _settling: false
    // Where an anchor stands in the view (0 at its top); NaN when its
    // paragraph is not laid out.
    function anchorViewY(key) { return anchorY(key) - contentY }
    // Brings an anchor to `viewY` pixels below the top of the view: by an
    // animation when its paragraph is laid out, at once when it is screens
    // away (an animation would only blur past). False when the key has no
    // place.
    function scrollToKey(key, viewY, duration) {
        if (key === "")
            return false
        const inView = anchorViewY(key)
        if (isNaN(inView)) {
            stopScrolling()
            _settling = true
            if (!showAnchor(key)) {
                _settling = false
                return false
            }
            _settlingKey = key
            _settlingViewY = viewY
            _settle()
            return true
        }
        _animateTo(contentY + inView - viewY, duration, Easing.InOutQuad)
        _settlingKey = key
        _settlingViewY = viewY
        return true
    }
    // Animates to a scroll offset (see `scrollOffset`).
    function animateToOffset(offset, duration, easing) {
        const from = scrollOffset
        scrollTo(offset)
        const target = contentY
        scrollTo(from)
        _animateTo(target, duration, easing === undefined ? Easing.OutQuad : easing)
        _settlingOffset = offset
    }
    function scrollToTop() { animateToOffset(0, 500, Easing.InOutQuad) }
    function stopScrolling() {
        scrollAnimation.stop()
        _settlingKey = ""
        _settlingOffset = -1
        place.release()
        _settling = false
    }

    property string _settlingKey: ""
    property real _settlingViewY: 0
    property real _settlingOffset: -1
    function _animateTo(target, duration, easing) {
        stopScrolling()
        // Not clamped at the end: the list returns to its bounds when the
        // move is over.
        scrollAnimation.to = Math.max(contentYFor(0), target)
        scrollAnimation.duration = duration
        scrollAnimation.easing.type = easing
        _settling = true
        scrollAnimation.start()
    }
    function _settle() {
        if (_settlingOffset >= 0) {
            const offset = _settlingOffset
            _settlingOffset = -1
            _hold(offset)
        }
        const key = _settlingKey
        _settlingKey = ""
        if (key !== "") {
            // A few passes: paragraphs laid out by a move can move the anchor.
            for (let pass = 0; pass < 4; ++pass) {
                forceLayout()
                let inView = anchorViewY(key)
                if (isNaN(inView) && showAnchor(key)) {
                    forceLayout()
                    inView = anchorViewY(key)
                }
                const offBy = inView - _settlingViewY
                if (isNaN(inView) || Math.abs(offBy) <= 0.5)
                    break
                contentY = Math.max(contentYFor(0), contentY + offBy)
            }
        }
        if (!place.holding)
            _settled()
    }
    function _settled() {
        _settling = false
        // Back at the top (back to top, a jump to the first lines).
        place.settled(scrollOffset)
    }
    NumberAnimation {
        id: scrollAnimation
        target: root
        property: "contentY"
        onFinished: root._settle()
    }
    // The hold: the place is taken again from the measured paragraphs after
    // each frame that moved it, and let go once two frames in a row leave
    // the view where it was put (at the end of the text that may be short
    // of the offset), when the reader scrolls, or after a few seconds of
    // frames that never settle.
    function _hold(offset) {
        place.hold(offset)
        _placeHeld()
    }
    function _placeHeld() {
        scrollTo(place.heldOffset)
        if (contentY > originY + Math.max(0, contentHeight - height))
            positionViewAtEnd()
        place.placed(measuredOffset())
        const window = root.Window.window
        if (window)
            window.update()
    }
    Connections {
        target: place.holding ? root.Window.window : null
        // On the interface thread, after the layout of the frame before.
        function onAfterAnimating() {
            switch (place.frameDone(root.measuredOffset())) {
            case ReaderPlace.PlaceAgain:
                root._placeHeld()
                break
            case ReaderPlace.Wait:
                if (root.Window.window)
                    root.Window.window.update()
                break
            case ReaderPlace.Released:
                root.scrollOffset = root.measuredOffset()
                root._settled()
                break
            }
        }
    }
    // The reader takes the view.
    onMovementStarted: if (!scrollAnimation.running) stopScrolling()

    // Reading with the keyboard: the arrows move by a line, the page keys
    // and space (shift+space back) by a screen, Home and End to the ends.
    // Paragraphs pass on the keys they do not use, so this works with the
    // focus in the text as well.
    keyNavigationEnabled: false
    Keys.onPressed: (event) => {
        // Ctrl+A selects the whole text; Ctrl+C copies the selection, and
        // nothing when nothing is selected.
        if (event.matches(StandardKey.SelectAll)) {
            selection.selectAll()
            event.accepted = true
            return
        }
        if (event.matches(StandardKey.Copy)) {
            if (!selection.copy())
                root.copyWithoutSelection()
            event.accepted = true
            return
        }
        // The menu key (or Shift+F10) opens the selection's menu, as a
        // right click does, at the view's start corner.
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
            const menu = copyMenu()
            menu.popup(root, effectiveLayoutDirection === Qt.RightToLeft ? width - menu.width - 16 : 16, 16)
            event.accepted = true
            return
        }
        const step = place.keyStep(event.key, event.modifiers, height)
        if (!isNaN(step)) {
            scrollBy(step)
        } else if (event.key === Qt.Key_Home) {
            stopScrolling()
            positionViewAtBeginning()
            expandHeader()
        } else if (event.key === Qt.Key_End) {
            stopScrolling()
            positionViewAtEnd()
        } else {
            return
        }
        event.accepted = true
    }

    model: StyledTextModel {
        id: blocks
        layoutWidth: root.width - 2 * root.sidePadding
        layoutFont: root.font
        onFeedRequested: (url) => root.feedRequested(url)
        onFootnoteTapped: (number, text) => root.footnoteTapped(number, text)
    }

    // One selection over all the paragraphs (see TextSelection); each
    // paragraph draws its share.
    readonly property alias selection: selection
    TextSelection {
        id: selection
        model: blocks
    }
    // The paragraph and the place in its text under a point of the
    // content; above the text its start, below it its end.
    function hitTest(x, y) {
        if (count === 0)
            return { row: -1, offset: 0 }
        let row = indexAt(x, y)
        if (row < 0) {
            const first = itemAtIndex(0)
            if (first && y < first.y)
                return { row: 0, offset: 0 }
            row = indexAt(width / 2, y)
            if (row < 0) {
                const last = itemAtIndex(count - 1)
                if (last && y >= last.y)
                    return { row: count - 1, offset: selection.rowLength(count - 1) }
                return { row: -1, offset: 0 }
            }
        }
        const item = itemAtIndex(row)
        if (!item || !item.textEdit)
            return { row: row, offset: 0 }
        const edit = item.textEdit
        return { row: row, offset: edit.positionAt(x - item.x - edit.x, y - item.y - edit.y) }
    }
    function linkAt(x, y) {
        const row = indexAt(x, y)
        const item = row < 0 ? null : itemAtIndex(row)
        if (!item || !item.textEdit)
            return ""
        return item.textEdit.linkAt(x - item.x - item.textEdit.x, y - item.y - item.textEdit.y)
    }
    // Copies the selection; false when nothing was selected.
    function copySelection() { return selection.copy() }

    // Selecting with the mouse: press and drag (across paragraphs, the
    // view scrolling when the pointer leaves it), Shift+click extends,
    // a double click takes a word; a click on a link opens it; the right
    // button opens the copy menu. Over the paragraphs, under the scroll bar.
    MouseArea {
        id: selector
        objectName: "textSelector"
        x: 0
        y: root.originY
        width: root.width
        height: Math.max(root.contentHeight, root.height)
        z: 10
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        preventStealing: true
        cursorShape: hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        property string hoveredLink: ""
        property string pressedLink: ""
        property bool dragged: false
        // Where the pointer is in the view, for scrolling while dragging.
        property real viewY: 0
        property real viewX: 0

        function contentPoint(mouse) { return mapToItem(root.contentItem, mouse.x, mouse.y) }
        function extendTo(p) {
            const hit = root.hitTest(p.x, p.y)
            if (hit.row >= 0)
                selection.extend(hit.row, hit.offset)
        }
        onPressed: (mouse) => {
            const p = contentPoint(mouse)
            const row = root.indexAt(p.x, p.y)
            const item = row < 0 ? null : root.itemAtIndex(row)
            // Pictures and link chips keep their own taps.
            if (item && !item.textEdit) {
                mouse.accepted = false
                return
            }
            root.forceActiveFocus()
            if (mouse.button === Qt.RightButton) {
                copyMenu().popup()
                return
            }
            dragged = false
            pressedLink = root.linkAt(p.x, p.y)
            const hit = root.hitTest(p.x, p.y)
            if ((mouse.modifiers & Qt.ShiftModifier) && selection.anchorRow >= 0)
                selection.extend(hit.row, hit.offset)
            else
                selection.start(hit.row, hit.offset)
        }
        onPositionChanged: (mouse) => {
            const p = contentPoint(mouse)
            if (!pressed) {
                hoveredLink = root.linkAt(p.x, p.y)
                return
            }
            if (!(mouse.buttons & Qt.LeftButton))
                return
            dragged = true
            const v = mapToItem(root, mouse.x, mouse.y)
            viewX = v.x
            viewY = v.y
            extendTo(p)
        }
        onReleased: (mouse) => {
            if (mouse.button === Qt.LeftButton && !dragged && pressedLink !== "" && !selection.hasSelection)
                blocks.activate(pressedLink)
            pressedLink = ""
        }
        onDoubleClicked: (mouse) => {
            // A quick Shift+click after a click extends; it takes no word.
            if (mouse.button !== Qt.LeftButton || (mouse.modifiers & Qt.ShiftModifier))
                return
            const p = contentPoint(mouse)
            const hit = root.hitTest(p.x, p.y)
            if (hit.row >= 0)
                selection.selectWord(hit.row, hit.offset)
        }
        onExited: hoveredLink = ""

        // Dragging above or below the view scrolls it, faster the farther
        // the pointer is, and the selection follows.
        Timer {
            interval: 30
            repeat: true
            running: selector.pressed && selector.dragged && (selector.viewY < 0 || selector.viewY > root.height)
            onTriggered: {
                const beyond = selector.viewY < 0 ? selector.viewY : selector.viewY - root.height
                root._autoScrollBy(Math.max(-60, Math.min(60, beyond / 2 + (beyond < 0 ? -4 : 4))))
                const y = Math.max(0, Math.min(root.height - 1, selector.viewY))
                selector.extendTo(root.mapToItem(root.contentItem, selector.viewX, y))
            }
        }
    }

    // The selection's menu (Copy, Select all), made the first time it is
    // wanted: a menu takes longer to make than the first screen of text,
    // and most readings never open it.
    function copyMenu() {
        if (!_copyMenu)
            _copyMenu = copyMenuComponent.createObject(root)
        return _copyMenu
    }
    property Menu _copyMenu: null
    Component {
        id: copyMenuComponent
        Menu {
            objectName: "textCopyMenu"
            MenuItem {
                objectName: "textCopyItem"
                text: ContextExtension.translate("Copy")
                enabled: selection.hasSelection
                onTriggered: selection.copy()
            }
            MenuItem {
                objectName: "textSelectAllItem"
                text: ContextExtension.translate("Select all")
                onTriggered: selection.selectAll()
            }
        }
    }

    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property string url
        required property bool hasUrl
        required property bool rightToLeft
        required property real blockHeight
        required property int version
        required property real spaceAbove
        required property real spaceBelow
        readonly property Item textEdit: kind === "text" ? body : null

        width: ListView.view.width
        height: kind === "text" ? body.height : blockHeight

        // The paragraph is written once its text edit is complete: written
        // sooner (the row's data arrives before the edit's font, width and
        // wrapping are bound), every one of those would lay it out again.
        property bool made: false
        onVersionChanged: if (made && kind === "text") { blocks.write(index, body); showSelection() }
        Component.onCompleted: {
            made = true
            if (kind === "text") { blocks.write(index, body); showSelection() }
        }

        // This paragraph's share of the selection.
        readonly property int selectedFrom: { selection.revision; return selection.startIn(index) }
        readonly property int selectedTo: { selection.revision; return selection.endIn(index) }
        onSelectedFromChanged: showSelection()
        onSelectedToChanged: showSelection()
        function showSelection() {
            if (kind !== "text")
                return
            if (selectedFrom >= 0 && selectedTo > selectedFrom)
                body.select(selectedFrom, selectedTo)
            else
                body.deselect()
        }

        TextEdit {
            id: body
            objectName: "styledTextEdit"
            x: root.sidePadding
            width: row.width - 2 * root.sidePadding
            topPadding: row.spaceAbove
            bottomPadding: row.spaceBelow
            visible: row.kind === "text"
            readOnly: true
            // The view selects across paragraphs (above); the paragraph
            // only draws its share, and keeps it without the focus.
            selectByMouse: false
            selectByKeyboard: false
            activeFocusOnPress: false
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignJustify
            textFormat: TextEdit.RichText
            color: root.textColor
            selectionColor: ContextExtension.withOpacity(ContextExtension.colorScheme.primary, 0.35)
            selectedTextColor: ContextExtension.colorScheme.onSurface
            font: root.font
            onLinkActivated: (link) => blocks.activate(link)
        }

        Loader {
            x: root.sidePadding
            width: row.width - 2 * root.sidePadding
            height: row.height
            active: row.kind !== "text"
            sourceComponent: row.kind === "image" ? imageBlock : linkChip
            property var embedData: row
        }
    }

    Component {
        id: imageBlock
        Item {
            CachedImageWidget {
                objectName: "inlineImage"
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                url: parent.parent.embedData.url
                requestedWidth: Infinity
                requestedHeight: 150
                placeholder: Rectangle {
                    color: ContextExtension.colorScheme.surfaceVariant
                    AppIcon {
                        anchors.centerIn: parent
                        name: "image"
                        size: 32
                        color: ContextExtension.colorScheme.onSurfaceVariant
                    }
                }
                errorWidget: Rectangle {
                    color: ContextExtension.colorScheme.surfaceVariant
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "broken_image"
                            size: 32
                            color: ContextExtension.colorScheme.onSurfaceVariant
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "خطا در بارگذاری تصویر"
                            color: ContextExtension.colorScheme.onSurfaceVariant
                            font.family: root.font.family
                            font.pixelSize: root.bodySize - 1
                        }
                    }
                }
            }
        }
    }

    Component {
        id: linkChip
        Item {
            id: chipHost
            readonly property var embedData: parent.embedData
            Rectangle {
                objectName: "linkChip"
                anchors.verticalCenter: parent.verticalCenter
                // At the start of the line in the direction of its paragraph.
                x: chipHost.embedData.rightToLeft ? parent.width - width : 0
                LayoutMirroring.enabled: chipHost.embedData.rightToLeft
                LayoutMirroring.childrenInherit: true
                width: Math.min(parent.width, chipRow.implicitWidth + 24)
                height: parent.height - 8
                radius: 6
                border.width: 1
                border.color: ContextExtension.colorScheme.primary
                color: ContextExtension.withOpacity(ContextExtension.colorScheme.primary, 0.1)

                Row {
                    id: chipRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue157" // link
                        size: root.bodySize
                        color: ContextExtension.colorScheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, chipHost.width - 24 - root.bodySize - 6)
                        text: chipHost.embedData.hasUrl ? chipHost.embedData.url : "لینک"
                        elide: Text.ElideRight
                        font.family: root.font.family
                        font.pixelSize: root.bodySize - 1
                        font.underline: true
                        color: ContextExtension.colorScheme.primary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: blocks.openUrl(chipHost.embedData.url)
                }
            }
        }
    }
}
