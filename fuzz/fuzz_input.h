#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes typed values off the front of a fuzzer's input; once the bytes run
// out every value reads as zero or empty.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_size == 0; }

    uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    int64_t int64()
    {
        int64_t v = 0;
        const size_t n = m_size < sizeof v ? m_size : sizeof v;
        std::memcpy(&v, m_data, n);
        m_data += n;
        m_size -= n;
        return v;
    }

    // Small numbers most of the time, any 64-bit value now and then, so
    // that both ordinary ranges and overflowing ones come up.
    int64_t offset(int64_t usual)
    {
        const uint8_t kind = byte();
        if (kind < 200)
            return usual > 0 ? int64_t(byte()) % (usual + 2) : 0;
        if (kind < 230)
            return -int64_t(byte());
        return int64();
    }

    // Up to `maxBytes` bytes, length-prefixed.
    QByteArray bytes(size_t maxBytes)
    {
        size_t n = (size_t(byte()) << 8 | byte()) % (maxBytes + 1);
        if (n > m_size)
            n = m_size;
        QByteArray out(reinterpret_cast<const char *>(m_data), qsizetype(n));
        m_data += n;
        m_size -= n;
        return out;
    }

    // UTF-16 code units straight from the bytes, lone surrogates included.
    QString text(size_t maxUnits)
    {
        const QByteArray b = bytes(maxUnits * 2);
        return QString(reinterpret_cast<const QChar *>(b.constData()), b.size() / 2);
    }

    QByteArray rest()
    {
        QByteArray out(reinterpret_cast<const char *>(m_data), qsizetype(m_size));
        m_data += m_size;
        m_size = 0;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};
