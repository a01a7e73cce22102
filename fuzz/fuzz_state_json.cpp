// The stored forms of a history entry and of the window's geometry.
#include "fuzz_input.h"
#include "helper/app_error.h"
#include "models/page_state.h"
#include "models/window_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const bool window = in.byte() & 1;
    const QByteArray bytes = in.rest();
    try {
        if (window) {
            const WindowState s = WindowState::fromJson(QJsonDocument::fromJson(bytes).object());
            // Whatever is accepted can be placed in int pixels.
            for (double v : {s.size.width(), s.size.height(), s.position.x(), s.position.y()})
                if (!std::isfinite(v) || std::abs(v) > 2147483647.0)
                    std::abort();
            (void)WindowState::fromJson(s.toJson());
        } else {
            const PageState s = PageState::fromJson(QString::fromUtf8(bytes));
            // What is read writes back to a form that reads the same.
            if (!(PageState::fromJson(s.toJson()) == s))
                std::abort();
        }
    } catch (const AppError &) {
    } catch (const std::exception &) {
    }
    return 0;
}
