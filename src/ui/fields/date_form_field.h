#pragma once

#include "core/form/field_date_time.h"
#include "ui/fields/field_frame.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

// The control of date, dateTime and time fields: the value as text in an input that cannot be
// typed into, with a calendar button, a clock button or both. The pickers come from the installed
// PickerService; what a pick writes is DateFieldModel's.
class DateFormField : public FieldControlWidget {
    Q_OBJECT
public:
    explicit DateFormField(FieldArgs args, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *input() const { return m_input; }
    [[nodiscard]] DateFieldModel &model() { return m_model; }
    [[nodiscard]] std::optional<QString> validationMessage() const override;

    // The button presses; each completes when its picker has closed and its pick is written.
    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();

protected:
    void refresh() override;

private:
    [[nodiscard]] static DateFieldModel::Args modelArgs(const FieldArgs &args);
    [[nodiscard]] QString label() const;
    void watchController();

    DateFieldModel m_model;
    QLineEdit *m_input;
    QToolButton *m_calendar = nullptr;
    QToolButton *m_clock = nullptr;
    QLabel *m_label = nullptr;
    bool m_sideLabel = false;
    QPointer<QObject> m_watched;
};
