import QtQuick
import Velorin

// A Material icon from the bundled icon font, by name.
Text {
    id: icon

    property string name
    property real size: 24
    // Directional icons (arrows, chevrons) turn round in right-to-left.
    property bool mirrorInRtl: false

    readonly property var glyphs: ({
        "arrow_back": "\ue5c4",
        "arrow_forward": "\ue5c8",
        "arrow_forward_ios": "\ue5e1",
        "article": "\uef42",
        "bookmark_add": "\ue598",
        "bookmark_border": "\ue867",
        "bookmark": "\ue866",
        "broken_image": "\ue3ad",
        "category": "\ue574",
        "chevron_right": "\ue5cc",
        "check": "\ue5ca",
        "delete_outline": "\ue92e",
        "eco": "\uea35",
        "error_outline": "\ue001",
        "history": "\ue889",
        "image": "\ue3f4",
        "library_books": "\ue02f",
        "menu": "\ue5d2",
        "refresh": "\ue5d5",
        "search": "\ue8b6",
        "settings": "\ue8b8",
        "subdirectory_arrow_left": "\ue5d9"
    })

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
