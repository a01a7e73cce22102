#pragma once

#include <QException>
#include <QString>

// A failure that carries the product's message ("Book not found",
// "Failed to initialize database", ...). Futures transport it to the
// interface thread, where the message can be shown or logged.
class AppError : public QException
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    void raise() const override { throw *this; }
    AppError *clone() const override { return new AppError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};
