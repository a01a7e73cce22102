import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import QtMultimedia
import Velorin

// A video with a control overlay (play/pause, seek, time, volume, full
// screen). A progress indicator shows until the video is prepared; then
// playback starts by itself.
Page {
    id: page
    objectName: "videoPlayerWidget"

    property string url
    property string filePath
    readonly property alias controller: controller
    property bool fullScreen: false
    property int windowVisibility: Window.Windowed

    // The seek bar's colours.
    // The theme's colour, in its light form: the controls lie on the dark
    // veil over the picture in both themes.
    readonly property color playedColor: ContextExtension.isDark ? ContextExtension.colorScheme.primary
                                                                 : ContextExtension.colorScheme.inversePrimary
    readonly property color trackColor: "#9E9E9E"

    function toggleFullScreen() {
        const win = page.Window.window
        if (!win)
            return
        if (!fullScreen) {
            windowVisibility = win.visibility
            win.visibility = Window.FullScreen
        } else {
            win.visibility = windowVisibility
        }
        fullScreen = !fullScreen
    }
    StackView.onRemoved: if (fullScreen) toggleFullScreen()
    // Space plays or pauses, Left and Right seek 5 s as the bar lies on
    // screen (mirrored in right-to-left languages), M mutes, F11 full screen.
    Keys.onPressed: (event) => {
        if (event.modifiers & ~Qt.KeypadModifier)
            return
        const forward = ContextExtension.isRtl ? Qt.Key_Left : Qt.Key_Right
        const backward = ContextExtension.isRtl ? Qt.Key_Right : Qt.Key_Left
        if (event.key === Qt.Key_Space)
            controller.playPause()
        else if (event.key === forward)
            controller.seek(Math.min(controller.duration, controller.position + 5000))
        else if (event.key === backward)
            controller.seek(Math.max(0, controller.position - 5000))
        else if (event.key === Qt.Key_M)
            controller.muted = !controller.muted
        else if (event.key === Qt.Key_F11)
            toggleFullScreen()
        else
            return
        overlay.wake()
        event.accepted = true
    }
    // The window's back action leaves full screen before the player.
    function back() {
        if (!fullScreen)
            return false
        toggleFullScreen()
        return true
    }

    background: Rectangle { color: page.fullScreen ? "black" : AppTheme.scaffoldBackground }
    header: ViewerAppBar {
        visible: !page.fullScreen
        title: ContextExtension.translate("Video playback")
        onBack: page.StackView.view ? page.StackView.view.pop() : undefined
    }

    VideoPlayerController {
        id: controller
        url: page.url
        filePath: page.filePath
        videoOutput: videoOutput
    }

    BusyIndicator {
        objectName: "videoProgress"
        anchors.centerIn: parent
        running: !controller.prepared
        visible: running
    }

    Item {
        id: player
        objectName: "videoPlayer"
        anchors.fill: parent
        visible: controller.prepared

        Rectangle {
            anchors.fill: parent
            color: "black"
        }
        VideoOutput {
            id: videoOutput
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }

        // Shows the controls on any movement; they fade while playing.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: overlay.wake()
            onClicked: { overlay.wake(); controller.playPause() }
        }

        Rectangle {
            id: overlay
            objectName: "videoControls"
            property bool awake: true
            function wake() { awake = true; sleepTimer.restart() }
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: controls.implicitHeight + 16
            color: "#99000000"
            opacity: awake || !controller.playing ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Timer { id: sleepTimer; interval: 3000; running: true; onTriggered: overlay.awake = false }

            HoverHandler { onHoveredChanged: overlay.wake() }
            // A click on the bar between its controls is not a click on the
            // picture: it must not play or pause.
            MouseArea {
                anchors.fill: parent
                onClicked: overlay.wake()
            }

            RowLayout {
                id: controls
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                ToolButton {
                    objectName: "videoPlayPause"
                    Accessible.name: ContextExtension.translate(controller.playing ? "Pause" : "Play")
                    contentItem: MediaIcon { name: controller.playing ? "pause" : "play_arrow"; color: "white" }
                    onClicked: { overlay.wake(); controller.playPause() }
                }
                Label {
                    objectName: "videoTime"
                    text: controller.positionText + " / " + controller.durationText
                    color: "white"
                }
                Slider {
                    id: seek
                    objectName: "videoSeekBar"
                    Accessible.name: ContextExtension.translate("Seek")
                    Layout.fillWidth: true
                    // The whole height of the bar seeks, not only the line.
                    Layout.fillHeight: true
                    from: 0
                    to: Math.max(1, controller.duration)
                    value: controller.position
                    onMoved: { overlay.wake(); controller.seek(value) }
                    background: Item {
                        x: seek.leftPadding
                        y: seek.topPadding + seek.availableHeight / 2 - height / 2
                        width: seek.availableWidth
                        height: 4
                        Rectangle { anchors.fill: parent; radius: 2; color: page.trackColor }
                        // Both fill from the start side: the right in
                        // right-to-left layouts, where the handle starts.
                        Rectangle {
                            objectName: "videoBuffered"
                            width: parent.width * controller.bufferProgress
                            x: seek.mirrored ? parent.width - width : 0
                            height: parent.height
                            radius: 2
                            color: page.trackColor
                            opacity: 0.5
                        }
                        Rectangle {
                            objectName: "videoPlayed"
                            width: seek.position * parent.width
                            x: seek.mirrored ? parent.width - width : 0
                            height: parent.height
                            radius: 2
                            color: page.playedColor
                        }
                    }
                    handle: Rectangle {
                        x: seek.leftPadding + seek.visualPosition * (seek.availableWidth - width)
                        y: seek.topPadding + seek.availableHeight / 2 - height / 2
                        width: 14
                        height: 14
                        radius: 7
                        color: page.playedColor
                    }
                }
                ToolButton {
                    objectName: "videoMute"
                    Accessible.name: ContextExtension.translate("Mute")
                    contentItem: MediaIcon {
                        name: controller.muted || controller.volume === 0 ? "volume_off" : "volume_up"
                        color: "white"
                    }
                    onClicked: { overlay.wake(); controller.muted = !controller.muted }
                }
                Slider {
                    objectName: "videoVolume"
                    Material.accent: page.playedColor
                    Accessible.name: ContextExtension.translate("Volume")
                    Layout.preferredWidth: 80
                    visible: page.width > 480
                    from: 0
                    to: 1
                    value: controller.volume
                    onMoved: { overlay.wake(); controller.volume = value }
                }
                ToolButton {
                    objectName: "videoFullScreen"
                    Accessible.name: ContextExtension.translate("Full screen")
                    contentItem: MediaIcon { name: page.fullScreen ? "fullscreen_exit" : "fullscreen"; color: "white" }
                    onClicked: { overlay.wake(); page.toggleFullScreen() }
                }
            }
        }
    }
}
