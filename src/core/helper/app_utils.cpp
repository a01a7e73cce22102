/*
 * Finds the address of the first image in an HTML fragment by parsing it with Gumbo and walking
 * the resulting tree.
 */
#include "helper/app_utils.h"

#include <QList>
#include <gumbo.h>

namespace {

// Depth-first, in document order; an explicit stack keeps deeply nested
// fragments from exhausting the call stack.
const GumboNode *firstImage(const GumboNode *root)
{
    QList<const GumboNode *> pending{root};
    while (!pending.isEmpty()) {
        const GumboNode *node = pending.takeLast();
        // v is a union; its element member is valid only for these two node types.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement &element = node->v.element;
        if (element.tag == GUMBO_TAG_IMG)
            return node;
        // Children go on the stack last to first, so takeLast yields the first child and its whole
        // subtree before the next sibling.
        for (unsigned i = element.children.length; i > 0; --i)
            pending.append(static_cast<const GumboNode *>(element.children.data[i - 1]));
    }
    return nullptr;
}

} // namespace

std::optional<QString> AppUtils::findFirstUrlFromHtml(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOutput *output
        = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    std::optional<QString> result;
    if (const GumboNode *img = firstImage(output->root)) {
        // Only the first image counts: without a src the result stays empty, even if a later image
        // has one. The value is copied before the tree is destroyed.
        if (const GumboAttribute *src = gumbo_get_attribute(&img->v.element.attributes, "src"))
            result = QString::fromUtf8(src->value);
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return result;
}
