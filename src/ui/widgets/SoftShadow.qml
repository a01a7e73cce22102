import QtQuick

// A soft drop shadow behind a rounded box, drawn as stacked translucent
// rounded rectangles (no shader, so it shows on every backend). Place it
// as a sibling under the box, filling the box.
Item {
    id: shadow

    property color color: Qt.rgba(0, 0, 0, 0.2)
    property real radius: 10
    property real offsetX: 0
    property real offsetY: 4
    property real blur: 8
    property real spread: 0
    readonly property int steps: 6

    Repeater {
        model: shadow.steps
        Rectangle {
            // From the spread outline outwards, each ring fainter.
            readonly property real grow: shadow.spread + shadow.blur * (index + 1) / shadow.steps - shadow.blur / 2
            x: shadow.offsetX - grow
            y: shadow.offsetY - grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: Math.max(0, shadow.radius + grow)
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           shadow.color.a * 2.2 / shadow.steps * (1 - index / shadow.steps))
            antialiasing: true
        }
    }
}
