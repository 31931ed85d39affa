#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The text of one input field, kept apart from any widget so logic can read and set it without a
// display. A field widget observes textChanged and writes back through setText.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject *parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        if (m_writes)
            ++*m_writes;
        Q_EMIT textChanged(m_text);
    }
    void clear() { setText({}); }
    // Counts every change of the text from now on in `writes` (shared with the other holders of
    // one form's texts), whoever writes it: the form, or a control holding this controller.
    void countWritesIn(std::shared_ptr<quint64> writes) { m_writes = std::move(writes); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
    std::shared_ptr<quint64> m_writes;
};
