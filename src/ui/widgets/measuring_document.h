#pragma once

#include <QTextDocument>
#include <QTextOption>
#include <memory>

// A document that lays text out as a TextEdit does (no margin, design
// metrics, wrapping at word boundaries or anywhere), for measuring the
// height of rows before they are drawn. Made once and reused: one per row
// is slower.
inline std::unique_ptr<QTextDocument> makeMeasuringDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUseDesignMetrics(true);
    doc->setUndoRedoEnabled(false);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    return doc;
}
