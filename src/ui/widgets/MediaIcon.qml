import QtQuick
import Velorin

// An icon of the attachments and the media viewers, from the bundled
// Material Icons font, by name.
Text {
    id: icon

    property string name
    property real size: 24
    // Directional icons (chevrons) turn round in right-to-left.
    property bool mirrorInRtl: false

    readonly property var glyphs: ({
        "arrow_back": "\ue5c4",
        "arrow_back_ios": "\ue5e0",
        "arrow_forward_ios": "\ue5e1",
        "audiotrack": "\ue3a1",
        "broken_image": "\ue3ad",
        "close": "\ue5cd",
        "download": "\ue2c4",
        "error_outline": "\ue001",
        "folder_open": "\ue2c8",
        "fullscreen": "\ue5d0",
        "fullscreen_exit": "\ue5d1",
        "image": "\ue3f4",
        "insert_drive_file": "\ue24d",
        "launch": "\ue895",
        "open_in_new": "\ue89e",
        "pause": "\ue034",
        "picture_as_pdf": "\ue415",
        "play_arrow": "\ue037",
        "stop": "\ue047",
        "video_library": "\ue04a",
        "visibility": "\ue8f4",
        "zoom_in": "\ue8ff",
        "zoom_out": "\ue900",
        "aspect_ratio": "\ue85b",
        "volume_off": "\ue04f",
        "volume_up": "\ue050"
    })

    // The icon and colour of each attachment type.
    readonly property var typeIcons: ({
        "image": "image", "pdf": "picture_as_pdf", "video": "video_library",
        "audio": "audiotrack", "other": "insert_drive_file"
    })
    readonly property var typeColors: ({
        "image": "#FFC107", "pdf": "#F44336", "video": "#9C27B0",
        "audio": "#2196F3", "other": "#9E9E9E"
    })
    function forType(type) { return typeIcons[type] || "insert_drive_file" }
    function colorForType(type) { return typeColors[type] || "#9E9E9E" }

    text: glyphs[name] || ""
    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    transform: Scale {
        origin.x: icon.width / 2
        xScale: icon.mirrorInRtl && ContextExtension.isRtl ? -1 : 1
    }
}
