/*
 * Makes the client on first use; the guarded pointer turns null when the application deletes it,
 * so a later call makes another.
 */
#include "services/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace Network {

QNetworkAccessManager *manager()
{
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance());
        instance = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return instance;
}

} // namespace Network
