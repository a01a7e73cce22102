// Addresses from content: the link policy, feed addresses, the names a
// download and a kept picture take from an address, and the first link of
// an HTML description.
#include "fuzz_input.h"
#include "helper/app_utils.h"
#include "helper/url_policy.h"
#include "services/file_downloader_service.h"
#include "services/image_resolver_service.h"

#include <QUrl>
#include <cstdlib>

namespace {
// A name that stays inside its folder.
void checkName(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString address = in.byte() & 1 ? QString::fromUtf8(in.bytes(2048)) : in.text(1024);
    (void)UrlPolicy::isSafeToOpen(QUrl(address));
    (void)UrlPolicy::isFeedAddress(address);
    const QString download = FileDownloaderService::_getFileNameFromUrl(address);
    checkName(download);
    if (download.toUtf8().size() > FileDownloaderService::kMaxNameBytes)
        std::abort();
    checkName(ImageResolverService::fileNameOf(address));
    (void)AppUtils::findFirstUrlFromHtml(in.text(2048));
    return 0;
}
