#pragma once

#include <QObject>
#include <QString>

// The current text of a field in an open form. The field owns it; the field's widget observes
// textChanged and writes back through setText, so form logic runs without a display.
class MenuFormFieldText : public QObject {
    Q_OBJECT
public:
    explicit MenuFormFieldText(QString text = {}, QObject *parent = nullptr)
        : QObject(parent), m_text(std::move(text))
    {
    }

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
