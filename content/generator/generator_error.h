#pragma once

#include <QString>
#include <exception>

// A fault in a content source, named by file and line (0 when the fault is
// not tied to one line).
struct GeneratorError : std::exception
{
    GeneratorError(QString file, int line, QString message)
        : file(std::move(file)), line(line), message(std::move(message)),
          text((this->file + (line > 0 ? u':' + QString::number(line) : QString()) + QStringLiteral(": ")
                + this->message).toUtf8())
    {
    }
    const char *what() const noexcept override { return text.constData(); }

    QString file;
    int line;
    QString message;
    QByteArray text;
};
