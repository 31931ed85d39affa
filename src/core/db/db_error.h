#pragma once

#include <QString>

#include <stdexcept>

// A failure of the local database. The text names the SQLite error and the statement text
// (with its placeholders), never the values bound to it.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }

    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }

private:
    int m_code = 0;
};
