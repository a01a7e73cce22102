import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The global search: the field in the app bar, half a second after the
// last key the hits of every post, book text and prayer-book topic of the
// content language, as cards that three chips narrow by kind. A card opens
// its reader with the query, which the reader highlights. Under the empty
// field, the last searches made reopen with one click.
Page {
    id: screen
    objectName: "searchScreen"

    // Set only by the program itself (the screenshot tool): a query typed
    // and searched at once when the screen opens.
    property string initialQuery: ""

    readonly property alias controller: controller
    readonly property alias searchField: searchField
    readonly property alias resultList: resultList
    readonly property var scheme: ContextExtension.colorScheme
    readonly property string family: ContextExtension.textTheme.bodyMedium.family
    readonly property color greyText: scheme.onSurfaceVariant
    // The app bar is in the primary colour.
    readonly property color barForeground: scheme.onPrimary
    readonly property bool active: screen.StackView.status === StackView.Active || screen.StackView.view === null

    background: Rectangle { color: AppTheme.scaffoldBackground }

    SearchController { id: controller }
    // The controller's text is the field's, cut to the limit; a recent
    // search reopened sets it from there.
    Connections {
        target: controller
        function onTextChanged() {
            if (searchField.text !== controller.text)
                searchField.text = controller.text
        }
    }

    Component.onCompleted: {
        if (initialQuery !== "") {
            searchField.text = initialQuery
            controller.searchNow()
        }
        searchField.forceActiveFocus()
    }

    // Back to the field (Ctrl+K while the screen is shown).
    function focusField() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    function close() {
        if (screen.StackView.view && screen.StackView.index > 0)
            screen.StackView.view.pop()
    }

    // Escape: a field with text is cleared first; an empty one closes.
    function _escape() {
        if (searchField.text !== "") {
            searchField.text = ""
            searchField.forceActiveFocus()
        } else {
            close()
        }
    }

    function _navigateToResult(row) {
        const target = controller.navigationFor(row)
        if (!target.url)
            return
        controller.rememberSearch()
        resultList.currentIndex = row
        screen.StackView.view.push(target.url, target.properties)
    }

    // The screenshot tool: a search with hits in the language shown, every
    // chip off, a title typed with its stop words, a text over the limit.
    function _showcaseHits() {
        const code = ContextExtension.languageCode
        searchField.text = code === "en" ? "prayer" : code === "ar" ? "\u0627\u0644\u0635\u0644\u0627\u0629"
                                                                  : "\u0646\u0645\u0627\u0632"
        controller.searchNow()
    }
    function _hideEverything() {
        _showcaseHits()
        controller.showArticles = false
        controller.showBooks = false
        controller.showPrayerBook = false
    }
    // The prayer book's hits alone.
    function _showcasePrayerBook() {
        _showcaseHits()
        controller.showArticles = false
        controller.showBooks = false
    }
    // A text pasted far over the limit: the field keeps its first
    // characters and says so.
    function _fillToLimit() {
        searchField.text = "\u0633 ".repeat(15000)
        controller.searchNow()
    }
    // A title typed with its stop words.
    function _showcaseTitle() {
        const code = ContextExtension.languageCode
        searchField.text = code === "en" ? "the night of power" : "\u0627\u0632 \u0645\u062f\u06cc\u0646\u0647 \u062a\u0627 \u06a9\u0631\u0628\u0644\u0627"
        controller.searchNow()
    }

    Shortcut {
        sequences: ["Alt+Left"]
        enabled: screen.active
        onActivated: screen.close()
    }

    header: ToolBar {
        background: Rectangle { color: screen.scheme.primary }
        // The cursor and the focus rings in the bar's own ink: the primary
        // colour would not show on it.
        Material.accent: screen.barForeground
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4
            ToolButton {
                objectName: "searchBackButton"
                Accessible.name: ContextExtension.translate("Back")
                Accessible.role: Accessible.Button
                contentItem: AppIcon {
                    name: "arrow_back"
                    mirrorInRtl: true
                    color: screen.barForeground
                }
                FocusMark { border.color: screen.barForeground }
                onClicked: screen.close()
            }
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                placeholderText: ContextExtension.translate("Search...")
                placeholderTextColor: ContextExtension.withOpacity(screen.barForeground, 0.75)
                color: screen.barForeground
                selectionColor: ContextExtension.withOpacity(screen.barForeground, 0.35)
                selectedTextColor: screen.barForeground
                font.family: screen.family
                font.pixelSize: 16
                selectByMouse: true
                maximumLength: controller.maxLength
                background: Item {}
                Accessible.name: ContextExtension.translate("Search...")
                Accessible.role: Accessible.EditableText
                // Mirrored in right-to-left, like the rest of the bar.
                horizontalAlignment: TextInput.AlignLeft
                verticalAlignment: TextInput.AlignVCenter
                Layout.fillHeight: true
                topPadding: 0
                bottomPadding: 0
                onTextChanged: controller.text = text
                Keys.onReturnPressed: controller.searchNow()
                Keys.onEnterPressed: controller.searchNow()
                Keys.onEscapePressed: screen._escape()
                Keys.onDownPressed: {
                    if (resultList.count > 0) {
                        resultList.currentIndex = Math.max(0, resultList.currentIndex)
                        resultList.forceActiveFocus()
                    }
                }
            }
            ToolButton {
                objectName: "searchGoButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { border.color: screen.barForeground }
                Accessible.name: ContextExtension.translate("Search...")
                Accessible.role: Accessible.Button
                contentItem: AppIcon {
                    name: "search"
                    color: screen.barForeground
                }
                onClicked: controller.searchNow()
            }
        }
    }

    // Never seen in practice: the service is made before the first frame.
    ColumnLayout {
        objectName: "searchPreparing"
        anchors.centerIn: parent
        visible: controller.preparing
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
        Label {
            text: ContextExtension.translate("Preparing search system...")
            font.family: screen.family
            font.pixelSize: 16
            color: screen.scheme.onSurface
        }
    }

    ColumnLayout {
        id: body
        // Cards keep a readable measure on a wide window.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 760)
        visible: !controller.preparing
        spacing: 0

        // The chips go on to a second line on a narrow window.
        Flow {
            objectName: "searchFilterRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: searchField.text !== ""
            spacing: 8
            Label {
                height: 32
                verticalAlignment: Text.AlignVCenter
                text: ContextExtension.translate("Filter:")
                font.family: screen.family
                font.pixelSize: 14
                font.weight: Font.Medium
                color: screen.scheme.onSurface
            }
            FilterChip {
                objectName: "articlesChip"
                label: ContextExtension.translate("Articles")
                count: controller.articleCountText
                checked: controller.showArticles
                onToggled: controller.showArticles = checked
            }
            FilterChip {
                objectName: "booksChip"
                label: ContextExtension.translate("Books")
                count: controller.bookCountText
                checked: controller.showBooks
                onToggled: controller.showBooks = checked
            }
            FilterChip {
                objectName: "prayerBookChip"
                label: ContextExtension.translate("Prayer book")
                count: controller.prayerBookCountText
                checked: controller.showPrayerBook
                onToggled: controller.showPrayerBook = checked
            }
        }

        // The field took no more than its limit: said, so that a cut paste
        // is not a surprise.
        Label {
            objectName: "searchLengthLimit"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            visible: controller.atMaxLength
            text: ContextExtension.translate("The search text is limited to {count} characters",
                                             { count: controller.maxLengthText })
            wrapMode: Text.Wrap
            font.family: screen.family
            font.pixelSize: 13
            color: screen.scheme.error
        }

        // The side index is still being made: the search is slower meanwhile.
        Label {
            objectName: "searchIndexPreparing"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            visible: controller.indexPreparing && searchField.text !== ""
            text: ContextExtension.translate("Preparing search system...") + " " + controller.indexProgressText
            wrapMode: Text.Wrap
            font.family: screen.family
            font.pixelSize: 13
            color: screen.greyText
        }

        ProgressBar {
            objectName: "searchProgressBar"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: controller.searching
            indeterminate: true
            Material.accent: screen.scheme.primary
            Accessible.name: ContextExtension.translate("Searching...")
        }

        // A failed search over earlier hits: said above them, with a retry.
        RowLayout {
            objectName: "searchFailedBar"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: controller.failed && controller.results.count > 0
            Label {
                Layout.fillWidth: true
                text: ContextExtension.translate("Search failed")
                font.family: screen.family
                font.pixelSize: 14
                font.bold: true
                color: screen.scheme.error
            }
            RetryButton { objectName: "searchRetrySmall"; visible: controller.retryable }
        }

        Label {
            objectName: "searchCount"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: searchField.text !== "" && controller.results.count > 0
            text: ContextExtension.translate("Results: {count}", { count: controller.countText })
            font.family: screen.family
            font.pixelSize: 13
            color: screen.greyText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The field is empty: the last searches, when there are any.
            ColumnLayout {
                objectName: "recentSearches"
                anchors.fill: parent
                anchors.topMargin: 8
                visible: searchField.text === "" && controller.recentSearches.length > 0
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 8
                    Label {
                        Layout.fillWidth: true
                        text: ContextExtension.translate("Recent searches")
                        font.family: screen.family
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: screen.greyText
                        horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
                    }
                    Button {
                        objectName: "clearRecentSearches"
                        flat: true
                        text: ContextExtension.translate("Clear all")
                        font.family: screen.family
                        Material.foreground: screen.scheme.primary
                        onClicked: controller.clearRecent()
                    }
                }
                ListView {
                    id: recentList
                    objectName: "recentSearchList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: controller.recentSearches
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.List
                    Accessible.name: ContextExtension.translate("Recent searches")
                    delegate: ItemDelegate {
                        id: recentRow
                        objectName: "recentSearch"
                        required property string modelData
                        required property int index
                        width: recentList.width
                        Accessible.name: modelData
                        onClicked: controller.openRecent(modelData)
                        contentItem: RowLayout {
                            spacing: 12
                            AppIcon {
                                name: "history"
                                size: 20
                                color: screen.greyText
                            }
                            Label {
                                Layout.fillWidth: true
                                text: recentRow.modelData
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: screen.family
                                font.pixelSize: 15
                                color: screen.scheme.onSurface
                                horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
                            }
                            ToolButton {
                                objectName: "removeRecentSearch"
                                Accessible.name: ContextExtension.translate("Remove")
                                Accessible.role: Accessible.Button
                                FocusMark {}
                                contentItem: AppIcon {
                                    text: "\ue5cd" // close
                                    size: 18
                                    color: screen.greyText
                                }
                                onClicked: controller.removeRecent(recentRow.modelData)
                            }
                        }
                    }
                }
            }

            // The field is empty and nothing was searched before.
            ColumnLayout {
                objectName: "searchEmptyField"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: searchField.text === "" && controller.recentSearches.length === 0
                spacing: 16
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "search"
                    size: 64
                    color: screen.greyText
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("Enter the desired search term")
                    font.family: screen.family
                    font.pixelSize: 16
                    color: screen.greyText
                }
            }

            // Searching, nothing to show yet.
            ColumnLayout {
                objectName: "searchSearching"
                anchors.centerIn: parent
                visible: searchField.text !== "" && controller.searching && controller.results.count === 0
                spacing: 16
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    Material.accent: screen.scheme.primary
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: ContextExtension.translate("Searching...")
                    font.family: screen.family
                    font.pixelSize: 16
                    color: screen.scheme.onSurface
                }
            }

            ListView {
                id: resultList
                objectName: "searchResultList"
                anchors.fill: parent
                visible: searchField.text !== "" && controller.results.count > 0
                model: controller.results
                clip: true
                spacing: 12
                topMargin: 16
                bottomMargin: 16
                currentIndex: -1
                keyNavigationEnabled: true
                // Tab reaches the hits as well as Down from the field.
                activeFocusOnTab: true
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: ContextExtension.translate("Results: {count}", { count: controller.countText })
                Keys.onReturnPressed: screen._navigateToResult(currentIndex)
                Keys.onEnterPressed: screen._navigateToResult(currentIndex)
                Keys.onSpacePressed: screen._navigateToResult(currentIndex)
                Keys.onEscapePressed: screen._escape()
                Keys.onUpPressed: (event) => {
                    if (currentIndex <= 0)
                        searchField.forceActiveFocus()
                    else
                        decrementCurrentIndex()
                }
                onCurrentIndexChanged: if (activeFocus) positionViewAtIndex(currentIndex, ListView.Contain)
                delegate: SearchResultCard {
                    x: 16
                    width: resultList.width - 32
                    current: resultList.activeFocus && ListView.isCurrentItem
                    onOpen: screen._navigateToResult(index)
                }
            }

            // Nothing to show: no hits, or the filters hide them all.
            ColumnLayout {
                objectName: "searchNoResults"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: searchField.text !== "" && !controller.searching && !controller.failed
                         && controller.results.count === 0
                spacing: 0
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    text: "\uea76" // search_off
                    size: 64
                    color: screen.greyText
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("No results found")
                    font.family: screen.family
                    font.pixelSize: 16
                    color: screen.scheme.onSurface
                }
                Label {
                    objectName: "searchFiltersHint"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: controller.allCount > 0
                    text: ContextExtension.translate("Try changing your filters")
                    font.family: screen.family
                    font.pixelSize: 14
                    color: screen.greyText
                }
            }

            // The search failed and there is nothing earlier to show.
            ColumnLayout {
                objectName: "searchFailed"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: searchField.text !== "" && controller.failed && controller.results.count === 0
                spacing: 0
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 64
                    color: screen.scheme.error
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("Search failed")
                    font.family: screen.family
                    font.pixelSize: 18
                    font.bold: true
                    color: screen.scheme.error
                }
                // Trying the same text again could only fail again.
                Label {
                    objectName: "searchCannotSearch"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !controller.retryable
                    text: ContextExtension.translate("This text cannot be searched; try a shorter one")
                    font.family: screen.family
                    font.pixelSize: 14
                    color: screen.greyText
                }
                RetryButton {
                    objectName: "searchRetryButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    visible: controller.retryable
                }
            }
        }
    }

    component RetryButton: Button {
        id: retry
        leftPadding: 20
        rightPadding: 20
        Accessible.name: ContextExtension.translate("Retry")
        Accessible.role: Accessible.Button
        contentItem: RowLayout {
            spacing: 8
            AppIcon {
                name: "refresh"
                size: 20
                color: screen.scheme.onPrimary
            }
            Label {
                text: ContextExtension.translate("Retry")
                color: screen.scheme.onPrimary
                font.family: screen.family
                font.pixelSize: 14
                font.bold: true
            }
        }
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: retry.down ? Qt.darker(screen.scheme.primary, 1.15) : screen.scheme.primary
            border.width: retry.visualFocus ? 2 : 0
            border.color: screen.scheme.onSurface
        }
        onClicked: controller.retry()
    }

    component FilterChip: AbstractButton {
        id: chip
        property string label
        // How many hits of its kind the search holds.
        property string count
        checkable: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: count === "" ? label : label + " " + count
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: checked
        implicitHeight: 32
        implicitWidth: chipRow.implicitWidth + 24
        contentItem: Item {
            RowLayout {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                AppIcon {
                    visible: chip.checked
                    name: "check"
                    size: 18
                    color: screen.scheme.onSecondaryContainer
                }
                Label {
                    text: chip.label
                    font.family: screen.family
                    font.pixelSize: 14
                    color: chip.checked ? screen.scheme.onSecondaryContainer : screen.scheme.onSurfaceVariant
                }
                Label {
                    objectName: "chipCount"
                    visible: chip.count !== ""
                    text: chip.count
                    font.family: screen.family
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: chip.checked ? screen.scheme.onSecondaryContainer : screen.scheme.onSurfaceVariant
                    opacity: 0.8
                }
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.checked ? screen.scheme.secondaryContainer : "transparent"
            border.width: chip.visualFocus ? 2 : (chip.checked ? 0 : 1)
            border.color: chip.visualFocus ? screen.scheme.primary : screen.scheme.outline
        }
    }
}
