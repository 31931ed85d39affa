#pragma once

#include "core/form/field_date_time.h"

// The window's calendar and clock: dismissible dialogs over the window of the context, each with
// "Cancel" and "OK". OK answers the shown day or time; Cancel, the back action and a tap beside
// the dialog answer nothing.
class DialogPickerService : public PickerService {
public:
    QCoro::Task<std::optional<QDate>> pickDate(QObject *context, QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QObject *context, QTime initial) override;

    // The one instance the window installs.
    [[nodiscard]] static DialogPickerService &shared();
};
