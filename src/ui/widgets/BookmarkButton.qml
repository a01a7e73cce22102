import QtQuick
import QtQuick.Controls
import Velorin

// The bookmark toggle of a page: filled in the primary colour when the page
// is bookmarked, outlined and faint otherwise. No label, no tooltip.
ToolButton {
    id: button
    objectName: "bookmarkButton"
    // The ring when the keyboard is on it (the style's own mark is faint).
    FocusMark {}

    property string pageType
    property string pageId
    property var pageState: ({})

    readonly property bool bookmarked: controller.bookmarked

    BookmarkButtonController {
        id: controller
        pageType: button.pageType
        pageId: button.pageId
        pageState: button.pageState
        // Asked for by the user: a bookmark that was not saved is said so.
        onFailed: (message) => {
            const window = button.ApplicationWindow.window
            if (window && window.showSnackBar)
                window.showSnackBar(ContextExtension.translate("The bookmark could not be saved: {reason}",
                                                               { reason: message }))
        }
    }

    contentItem: AppIcon {
        name: controller.bookmarked ? "bookmark" : "bookmark_border"
        size: 24
        color: controller.bookmarked ? ContextExtension.colorScheme.primary
                                     : ContextExtension.withOpacity(ContextExtension.colorScheme.onSurface, 0.6)
    }
    onClicked: controller.toggle()
}
