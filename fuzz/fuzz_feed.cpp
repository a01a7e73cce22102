// The feed reader on any body, under the character sets a server may name.
#include "fuzz_input.h"
#include "helper/app_error.h"
#include "services/rss_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const types[] = {"", "text/xml", "application/rss+xml; charset=UTF-8",
        "text/xml; charset=\"ISO-8859-1\"", "text/xml; charset=windows-1256", "text/xml; charset=UTF-16",
        "text/xml; charset=utf-16le", "text/xml; charset=no-such-set", "text/xml; charset="};
    FuzzInput in(data, size);
    const QByteArray contentType = types[in.byte() % (sizeof types / sizeof *types)];
    try {
        const QList<RssItem> items = RssService::parseBody(in.rest(), contentType);
        for (const RssItem &item : items)
            (void)item.title.size();
    } catch (const AppError &) {
        // A malformed feed is refused as a whole: expected.
    }
    return 0;
}
