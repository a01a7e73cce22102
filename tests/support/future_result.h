#pragma once

#include "helper/app_error.h"

#include <QFuture>
#include <QString>
#include <optional>

// Waiting on a future in a test: the result, or the AppError message it failed with.
namespace FutureResult {

// The message of the AppError the future failed with; nothing when it succeeded.
template<class T>
std::optional<QString> failure(QFuture<T> future)
{
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
        return std::nullopt;
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace FutureResult
