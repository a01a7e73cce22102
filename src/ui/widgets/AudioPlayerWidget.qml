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
                Accessible.name: ContextExtension.translate("Stop")
                contentItem: MediaIcon { name: "stop"; size: 36; color: ContextExtension.colorScheme.onSurface }
                onClicked: controller.stop()
            }
            ToolButton {
                objectName: "audioPlayPauseButton"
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
