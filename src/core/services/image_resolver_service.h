#pragma once

#include <QFuture>
#include <QString>

// The answer of ImageResolverService::resolve.
struct ImagePathResult
{
    // Asset path ("assets/images/x.png") or absolute file path; empty when
    // no image could be found.
    QString path;
    // True when `path` names one of the program's assets.
    bool isAsset = false;

    bool hasPath() const { return !path.isEmpty(); }
    bool operator==(const ImagePathResult &) const = default;
};

// Turns the picture address of a post category into a local image: the
// program's own asset of the same file name when there is one, otherwise
// a file in the program's picture folder, downloaded once and kept.
class ImageResolverService
{
public:
    ImageResolverService() = delete;

    // Never fails: every failure ends in an answer without a path, with a
    // console line. Call from the interface thread.
    static QFuture<ImagePathResult> resolve(const QString &url);

    // Where downloaded category pictures are kept: <app data>/images
    // (empty when the system gives no data folder).
    static QString imagesDirectory();
    // Resource path of the asset that stands for `fileName`.
    static QString assetPath(const QString &fileName);
    // The file name an address is stored under: its last path segment
    // (trailing "/" ignored); empty when the address has none or the
    // segment could leave the picture folder ("..", separators).
    static QString fileNameOf(const QString &url);
};
