import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velorin

// The four preferences: display mode, language, text size and font
// family, each applied at once; a sample paragraph shows the result.
Page {
    id: screen
    objectName: "settingsScreen"

    readonly property alias controller: controller
    readonly property string bodyFamily: ContextExtension.textTheme.bodyMedium.family

    background: Rectangle { color: AppTheme.scaffoldBackground }

    SettingsController { id: controller }

    // After a language choice: a new home page in place of this screen;
    // the home page below it stays as it was.
    function _refreshAllData() {
        screen.StackView.view.replace(screen, "qrc:/qt/qml/Velorin/HomePage.qml")
    }
    function chooseLanguage(code) {
        controller.chooseLanguage(code)
        _refreshAllData()
    }

    header: AppBar {
        height: 64
        backObjectName: "settingsBack"
        title: ContextExtension.translate("Settings")
        onBack: if (screen.StackView.view) screen.StackView.view.pop()
    }

    component SectionHeading: Text {
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        font.family: screen.bodyFamily
        font.pixelSize: 18
        font.bold: true
        color: ContextExtension.colorScheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    component SectionDivider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        implicitHeight: 1
        color: ContextExtension.colorScheme.outlineVariant
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 0

            // Display mode (_buildThemeSettings)
            SectionHeading { text: ContextExtension.translate("Display Mode") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: controller.themeModes
                    RadioButton {
                        required property var modelData
                        objectName: "themeRadio" + modelData.title
                        // The ring when the keyboard is on it (the style's ripple is faint).
                        FocusMark {}
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        checked: ThemeProvider.themeMode === modelData.mode
                        text: ContextExtension.translate(modelData.title)
                        font.family: screen.bodyFamily
                        font.pixelSize: 18
                        onClicked: controller.chooseThemeMode(modelData.mode)
                    }
                }
            }
            SectionDivider {}

            // Language (_buildLanguageSettings)
            SectionHeading { text: ContextExtension.translate("Language") }
            ComboBox {
                id: languageBox
                objectName: "languageBox"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Language")
                Layout.preferredWidth: Math.min(240, column.width)
                model: controller.languages
                textRole: "label"
                valueRole: "code"
                currentIndex: controller.languageIndex(LocaleProvider.languageCode)
                font.family: screen.bodyFamily
                font.pixelSize: 16
                onActivated: index => screen.chooseLanguage(controller.languages[index].code)
                // An opaque list in both themes: the style's own is see-through
                // over the page in the dark theme.
                popup.background: Rectangle {
                    objectName: "languageListBackground"
                    color: ContextExtension.colorScheme.surfaceContainerHigh
                    radius: 4
                    border.width: 1
                    border.color: ContextExtension.colorScheme.outlineVariant
                }
            }
            SectionDivider {}

            // Text size (_buildFontSizeSettings)
            SectionHeading { text: ContextExtension.translate("Text Size") }
            Slider {
                id: sizeSlider
                objectName: "fontSizeSlider"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark { }
                Accessible.name: ContextExtension.translate("Text Size")
                Layout.fillWidth: true
                from: controller.minFontSize
                to: controller.maxFontSize
                stepSize: controller.fontSizeStep
                snapMode: Slider.SnapAlways
                value: FontSizeProvider.fontSize
                onMoved: controller.chooseFontSize(value)

                ToolTip {
                    objectName: "fontSizeLabel"
                    parent: sizeSlider.handle
                    visible: sizeSlider.pressed
                    text: controller.fontSizeLabel(sizeSlider.value)
                }
            }
            SectionDivider {}

            // Font family (_buildFontFamilySettings)
            SectionHeading { text: ContextExtension.translate("Font Type") }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: controller.fontFamilies
                    AbstractButton {
                        id: chip
                        required property string modelData
                        objectName: "fontChip" + modelData
                        text: modelData
                        Accessible.name: modelData
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: selected
                        readonly property bool selected: FontFamilyProvider.fontFamily === modelData
                        implicitHeight: 32
                        implicitWidth: chipRow.implicitWidth + 24
                        hoverEnabled: true
                        onClicked: controller.chooseFontFamily(modelData)
                        background: Rectangle {
                            radius: 8
                            color: chip.selected ? ContextExtension.colorScheme.secondaryContainer
                                 : chip.hovered ? ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.06)
                                 : "transparent"
                            border.width: chip.selected ? 0 : 1
                            border.color: ContextExtension.colorScheme.outline
                            FocusMark { control: chip }
                        }
                        contentItem: Item {
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 6
                                AppIcon {
                                    visible: chip.selected
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "check"
                                    size: 18
                                    color: ContextExtension.colorScheme.onSecondaryContainer
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData
                                    font.family: chip.modelData
                                    font.pixelSize: 14
                                    color: chip.selected ? ContextExtension.colorScheme.onSecondaryContainer
                                                         : ContextExtension.colorScheme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
            SectionDivider {}

            // Sample (_buildSampleText)
            SectionHeading { text: ContextExtension.translate("Sample Text") }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: sample.implicitHeight + 32
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: "#9E9E9E"
                Text {
                    id: sample
                    objectName: "sampleText"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    wrapMode: Text.Wrap
                    text: ContextExtension.translate("Seeking knowledge is a journey that brings light to the heart and peace to the soul.")
                    font: ContextExtension.textTheme.bodyLarge
                    color: ContextExtension.colorScheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
