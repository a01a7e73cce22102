#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

// What the PDF screen shows: the local file, or a network document that
// the program first fetches into a temporary folder of the screen's own
// (removed with the screen), or nothing.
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
    bool m_loaded = false;
    std::unique_ptr<QTemporaryDir> m_temp;
};
