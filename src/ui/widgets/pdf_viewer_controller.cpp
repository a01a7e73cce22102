#include "pdf_viewer_controller.h"

#include "helper/console_log.h"
#include "helper/when_finished.h"
#include "media_source.h"
#include "services/http_fetch.h"

#include <QException>
#include <QFile>
#include <QPdfDocument>
#include <algorithm>
#include <cmath>

namespace {
// Room left and right of a page fitted to the width: the view centres the
// page in a column as wide as the view and its scroll bar.
constexpr double kFitMargin = 24;
// Two tops closer than this are the same place.
constexpr double kSamePlace = 4;
} // namespace

PdfViewerController::PdfViewerController(QObject *parent) : QObject(parent) { }

PdfViewerController::~PdfViewerController() = default;

void PdfViewerController::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit inputChanged();
}

void PdfViewerController::setFile(const QString &file)
{
    if (file == m_file)
        return;
    m_file = file;
    emit inputChanged();
}

void PdfViewerController::setStatus(Status status, const QUrl &source)
{
    m_status = status;
    m_documentSource = source;
    emit statusChanged();
}

// Opens the document once here, so that the screen knows whether to show
// the view or the error sign.
void PdfViewerController::open(const QUrl &source)
{
    QFile file(source.isLocalFile() ? source.toLocalFile() : QLatin1Char(':') + source.path());
    QPdfDocument probe;
    if (!file.open(QIODevice::ReadOnly)
        || (probe.load(&file), probe.status() != QPdfDocument::Status::Ready)) {
        ConsoleLog::write(QStringLiteral("Failed to load PDF: ") + source.toString());
        m_pageCount = 0;
        m_pageHeights.clear();
        m_maxPageWidth = 0;
        return setStatus(Failed);
    }
    m_pageCount = probe.pageCount();
    m_pageHeights.clear();
    m_maxPageWidth = 0;
    for (int i = 0; i < m_pageCount; ++i) {
        const QSizeF size = probe.pagePointSize(i);
        m_pageHeights.append(size.height());
        m_maxPageWidth = std::max(m_maxPageWidth, size.width());
    }
    setStatus(Ready, source);
}

void PdfViewerController::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QUrl source = MediaSource::fromFileOrUrl(m_file, m_url);
    if (source.isEmpty())
        return setStatus(NoDocument);
    if (source.scheme() != QLatin1String("http") && source.scheme() != QLatin1String("https"))
        return open(source);

    // The PDF view reads local files only: fetch the document first.
    m_temp = std::make_unique<QTemporaryDir>();
    if (!m_temp->isValid())
        return setStatus(Failed);
    setStatus(Fetching);
    whenFinished(
        this, HttpFetch::toFile(source, m_temp->filePath(QStringLiteral("document.pdf"))),
        [this](const QString &path) { open(QUrl::fromLocalFile(path)); },
        [this](const QString &message) {
            ConsoleLog::write(QStringLiteral("Failed to load PDF: ") + message);
            setStatus(Failed);
        });
}

void PdfViewerController::setPageHeights(const QList<double> &heights, double maxWidth)
{
    m_pageHeights = heights;
    m_pageCount = int(heights.size());
    m_maxPageWidth = maxWidth;
}

double PdfViewerController::fitScale(double viewWidth) const
{
    if (m_maxPageWidth <= 0 || viewWidth <= 2 * kFitMargin)
        return 1;
    return std::clamp((viewWidth - 2 * kFitMargin) / m_maxPageWidth, kMinScale, kMaxScale);
}

double PdfViewerController::steppedScale(double scale, int direction) const
{
    if (!(scale > 0))
        scale = 1;
    const double next = direction > 0 ? scale * kZoomStep : direction < 0 ? scale / kZoomStep : scale;
    return std::clamp(next, kMinScale, kMaxScale);
}

double PdfViewerController::pageTop(int page, double scale, double spacing) const
{
    page = std::clamp(page, 0, int(m_pageHeights.size()));
    double top = 0;
    for (int i = 0; i < page; ++i)
        top += m_pageHeights.at(i) * scale + spacing;
    return top;
}

int PdfViewerController::pageAt(double y, double scale, double spacing) const
{
    double bottom = 0;
    for (int i = 0; i < m_pageHeights.size(); ++i) {
        bottom += m_pageHeights.at(i) * scale + spacing;
        if (y < bottom)
            return i;
    }
    return std::max(0, int(m_pageHeights.size()) - 1);
}

double PdfViewerController::pageStep(double y, int direction, double scale, double spacing) const
{
    if (m_pageHeights.isEmpty())
        return 0;
    // The page whose top is at (or just above) the view's top.
    const int page = pageAt(y + kSamePlace, scale, spacing);
    if (direction > 0)
        return pageTop(std::min(page + 1, int(m_pageHeights.size()) - 1), scale, spacing);
    const double top = pageTop(page, scale, spacing);
    if (y - top > kSamePlace)
        return top;
    return pageTop(std::max(page - 1, 0), scale, spacing);
}

QPointF PdfViewerController::zoomedPoint(QPointF point, double oldScale, double newScale, double spacing,
    double oldColumnWidth, double newColumnWidth) const
{
    if (oldScale <= 0 || newScale <= 0)
        return point;
    const double ratio = newScale / oldScale;
    // Across: pages are centred, so the distance from the middle scales.
    const double x = newColumnWidth / 2 + (point.x() - oldColumnWidth / 2) * ratio;
    if (m_pageHeights.isEmpty())
        return {x, point.y() * ratio};
    // Down: the gaps between pages keep their size; only the pages scale.
    const int page = pageAt(point.y(), oldScale, spacing);
    const double within
        = std::clamp(point.y() - pageTop(page, oldScale, spacing), 0.0, m_pageHeights.at(page) * oldScale);
    return {x, pageTop(page, newScale, spacing) + within * ratio};
}
