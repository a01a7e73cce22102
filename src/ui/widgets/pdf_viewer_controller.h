#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlParserStatus>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

// What the PDF screen shows: the local file, or a network document that
// the program first fetches into a temporary folder of the screen's own
// (removed with the screen), or nothing; and the measures the screen pages
// and zooms by (pages lie one under another, `spacing` pixels apart, each
// as high as its height in points times the scale).
class PdfViewerController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY inputChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // A local address for the PDF view, once there is one.
    Q_PROPERTY(QUrl documentSource READ documentSource NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
    // The widest page, in points (0 without a document).
    Q_PROPERTY(double maxPageWidth READ maxPageWidth NOTIFY statusChanged)
public:
    enum Status { NoDocument, Fetching, Ready, Failed };
    Q_ENUM(Status)

    explicit PdfViewerController(QObject *parent = nullptr);
    ~PdfViewerController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString file() const { return m_file; }
    void setFile(const QString &file);
    Status status() const { return m_status; }
    QUrl documentSource() const { return m_documentSource; }
    int pageCount() const { return m_pageCount; }
    double maxPageWidth() const { return m_maxPageWidth; }

    // Zoom limits, and the factor of one step in or out.
    static constexpr double kMinScale = 0.25;
    static constexpr double kMaxScale = 8.0;
    static constexpr double kZoomStep = 1.25;
    // The scale at which the widest page fills `viewWidth` less a margin on
    // each side (1 without a document).
    Q_INVOKABLE double fitScale(double viewWidth) const;
    // One step in (direction > 0) or out (< 0) from `scale`, within the limits.
    Q_INVOKABLE double steppedScale(double scale, int direction) const;
    // Where page `page` (0-based, clamped) begins.
    Q_INVOKABLE double pageTop(int page, double scale, double spacing) const;
    // The page at `y` (the spacing after a page belongs to it).
    Q_INVOKABLE int pageAt(double y, double scale, double spacing) const;
    // Where PageDown (direction > 0) or PageUp (< 0) goes from the view's
    // top at `y`: the next page's top, or back to the top of the page in
    // view, or of the one before when that top is already in place.
    Q_INVOKABLE double pageStep(double y, int direction, double scale, double spacing) const;
    // Where the document's point at `point` (content coordinates at
    // `oldScale`, pages centred in a column `oldColumnWidth` wide) lies at
    // `newScale` (column `newColumnWidth` wide): scrolling by the difference
    // keeps that point under the pointer while zooming. A point in the gap
    // under a page counts as the page's bottom edge.
    Q_INVOKABLE QPointF zoomedPoint(QPointF point, double oldScale, double newScale, double spacing,
        double oldColumnWidth, double newColumnWidth) const;
    // Pages' heights in points, as the document gives them (tests, tools).
    void setPageHeights(const QList<double> &heights, double maxWidth);

    // Chooses what to show; runs once, when the screen is complete.
    void load();

    void classBegin() override { }
    void componentComplete() override { load(); }

signals:
    void inputChanged();
    void statusChanged();

private:
    void setStatus(Status status, const QUrl &source = {});
    void open(const QUrl &source);

    QString m_url;
    QString m_file;
    Status m_status = NoDocument;
    QUrl m_documentSource;
    int m_pageCount = 0;
    QList<double> m_pageHeights;
    double m_maxPageWidth = 0;
    bool m_loaded = false;
    std::unique_ptr<QTemporaryDir> m_temp;
};
