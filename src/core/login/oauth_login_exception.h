#pragma once

#include <QString>

#include <stdexcept>

// A failed OAuth 2 sign-in, with a text for the person signing in. It never holds the code, the
// client secret or a token.
class OauthLoginException : public std::runtime_error {
public:
    explicit OauthLoginException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};
