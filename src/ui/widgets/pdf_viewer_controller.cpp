#include "pdf_viewer_controller.h"

#include "helper/console_log.h"
#include "media_source.h"
#include "services/http_fetch.h"
#include "helper/when_finished.h"

#include <QException>
#include <QFile>
#include <QPdfDocument>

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
        return setStatus(Failed);
    }
    m_pageCount = probe.pageCount();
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
    whenFinished(this, HttpFetch::toFile(source, m_temp->filePath(QStringLiteral("document.pdf"))),
        [this](const QString &path) { open(QUrl::fromLocalFile(path)); },
        [this](const QString &message) {
            ConsoleLog::write(QStringLiteral("Failed to load PDF: ") + message);
            setStatus(Failed);
        });
}
