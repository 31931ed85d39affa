/*
 * Setters that store a value and signal it only when it differs from the current one.
 */
#include "core/shell/change_notifiers.h"

void ChangeNotifiers::setFormMessage(const QString &value)
{
    if (value == m_formMessage)
        return;
    // Stored before the signal, so a directly connected slot that sets the same value again
    // returns early.
    m_formMessage = value;
    Q_EMIT formMessageChanged(value);
}

void ChangeNotifiers::setSetStateSelectFields(const QString &value)
{
    if (value == m_setStateSelectFields)
        return;
    m_setStateSelectFields = value;
    Q_EMIT setStateSelectFieldsChanged(value);
}

void ChangeNotifiers::setNoOfWindows(int value)
{
    if (value == m_noOfWindows)
        return;
    m_noOfWindows = value;
    Q_EMIT noOfWindowsChanged(value);
}

void ChangeNotifiers::resetValues()
{
    // Written to the fields directly, so clearing emits no signal.
    m_formMessage.clear();
    m_setStateSelectFields.clear();
    m_noOfWindows = 0;
}
