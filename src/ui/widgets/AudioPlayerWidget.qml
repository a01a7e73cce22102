import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velorin

// An audio file with a seek bar in whole seconds, the two times, stop and
// play/pause. Playback waits for the user.
Page {
    id: page
    objectName: "audioPlayerWidget"

    property string url
    property string file
    readonly property alias controller: controller

    background: Rectangle { color: AppTheme.scaffoldBackground }

    // Space plays or pauses, Left and Right seek 5 s as the bar lies on
    // screen (mirrored in right-to-left languages).
    Keys.onPressed: (event) => {
        if (event.modifiers & ~Qt.KeypadModifier)
            return
        const forward = ContextExtension.isRtl ? Qt.Key_Left : Qt.Key_Right
        const backward = ContextExtension.isRtl ? Qt.Key_Right : Qt.Key_Left
        const now = controller.position / 1000
        if (event.key === Qt.Key_Space)
            controller.playPause()
        else if (event.key === forward)
            controller.seek(Math.min(controller.duration / 1000, now + 5))
        else if (event.key === backward)
            controller.seek(Math.max(0, now - 5))
        else
            return
        event.accepted = true
    }
    header: ViewerAppBar {
        title: ContextExtension.translate("Audio playback")
        onBack: page.StackView.view ? page.StackView.view.pop() : undefined
    }

    AudioPlayerController {
        id: controller
        url: page.url
        file: page.file
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        spacing: 0

        Slider {
            id: seekBar
            objectName: "audioSeekBar"
            // The ring when the keyboard is on it (the style's ripple is faint).
            FocusMark {}
            Accessible.name: ContextExtension.translate("Seek")
            Layout.fillWidth: true
            from: 0
            to: controller.durationSeconds
            value: controller.positionSeconds
            onMoved: controller.seek(value)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Label {
                objectName: "audioPosition"
                text: controller.positionText
                color: ContextExtension.colorScheme.onSurface
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "audioDuration"
                text: controller.durationText
                color: ContextExtension.colorScheme.onSurface
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            spacing: 20
            ToolButton {
                objectName: "audioStopButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark {}
                Accessible.name: ContextExtension.translate("Stop")
                contentItem: MediaIcon { name: "stop"; size: 36; color: ContextExtension.colorScheme.onSurface }
                onClicked: controller.stop()
            }
            ToolButton {
                objectName: "audioPlayPauseButton"
                // The ring when the keyboard is on it (the style's ripple is faint).
                FocusMark {}
                Accessible.name: ContextExtension.translate(controller.playing ? "Pause" : "Play")
                contentItem: MediaIcon {
                    name: controller.playing ? "pause" : "play_arrow"
                    size: 48
                    color: ContextExtension.colorScheme.onSurface
                }
                onClicked: controller.playPause()
            }
        }
    }
}
