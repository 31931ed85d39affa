#pragma once

#include <QObject>
#include <QString>

// Process-wide values that screens listen to; each signal fires only when its value really
// changes, so listeners rebuild once per change.
class ChangeNotifiers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Message text of the form's message box.
    [[nodiscard]] const QString &formMessage() const { return m_formMessage; }
    void setFormMessage(const QString &value);
    // Set to the current time's text when dependent select lists must refresh.
    void setSetStateSelectFields(const QString &value);
    // Number of forms pinned to the window dock; also the first part of dock keys.
    [[nodiscard]] int noOfWindows() const { return m_noOfWindows; }
    void setNoOfWindows(int value);

    // Back to the start values without signals (tests).
    void resetValues();

Q_SIGNALS:
    void formMessageChanged(const QString &value);
    void setStateSelectFieldsChanged(const QString &value);
    void noOfWindowsChanged(int value);

private:
    QString m_formMessage;
    QString m_setStateSelectFields;
    int m_noOfWindows = 0;
};
