/*
 * Wraps the control of one form field in an outer widget that stays in place while the control
 * inside is replaced. The input type picks the control's class; build() then adds that control, an
 * error view if its constructor throws, or nothing for a hidden field. setArgs hands newer
 * arguments to the existing control and rebuilds only when the hidden flag flips or there is no
 * control.
 */
#include "ui/fields/generic_form_field.h"

#include "core/form/field_quick_search.h"
#include "ui/fields/button_form_field.h"
#include "ui/fields/date_form_field.h"
#include "ui/fields/search_form_field.h"
#include "ui/fields/select_form_field.h"
#include "ui/fields/switch_form_field.h"
#include "ui/fields/text_field_with_scanner.h"
#include "ui/kit/status_views.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcGenericField, "pontum.fields.generic")

GenericFormField::GenericFormField(std::shared_ptr<MenuFormField> field, std::shared_ptr<FormHeader> record,
                                   FieldPlace place, QWidget *parent)
    : GenericFormField(FieldArgs::forField(std::move(field), std::move(record), place), parent)
{
}

// The initialisers read m_args because args has been moved from by then, so m_args must stay
// declared ahead of them. The control kind and the confirmation flag are fixed here; setArgs does
// not work them out again.
GenericFormField::GenericFormField(FieldArgs args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)), m_control(FieldDispatch::controlFor(m_args.inputType)),
      m_confirmationRequired(m_args.isConfirmationRequired.value_or(false))
{
    setObjectName(QStringLiteral("field_") + m_args.eName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

GenericFormField::~GenericFormField() = default;

DeferredSelectCubit *GenericFormField::deferredSelectCubit()
{
    if (m_control != FieldControl::deferredSelect)
        return nullptr;
    // Made on first need and kept across build(), so a field that was hidden and comes back gets
    // the same cubit.
    if (!m_cubit)
        m_cubit = new DeferredSelectCubit(this, nullptr, this);
    return m_cubit;
}

void GenericFormField::setArgs(FieldArgs args)
{
    // Read before the arguments are replaced, or the change of the flag could not be seen.
    const bool wasHidden = m_args.isHidden.value_or(false);
    m_args = std::move(args);
    if (wasHidden != m_args.isHidden.value_or(false) || !m_widget) {
        build();
        return;
    }
    m_widget->setArgs(m_args);
}

void GenericFormField::setVisible(bool visible)
{
    // A show request from outside cannot reveal a field whose arguments hide it. build() calls
    // QWidget::setVisible directly to get past this check.
    QWidget::setVisible(visible && !m_args.isHidden.value_or(false));
}

std::optional<QString> GenericFormField::validationMessage() const
{
    return m_widget ? m_widget->validationMessage() : std::nullopt;
}

void GenericFormField::build()
{
    // Deleting a child widget also takes it out of the layout, so no separate removal is needed.
    delete m_widget;
    delete m_error;
    m_error = nullptr;
    if (m_args.isHidden.value_or(false)) {
        setFixedSize(0, 0);
        QWidget::setVisible(false);
        return;
    }
    // Undoes setFixedSize(0, 0) from an earlier hidden state, which pinned both the minimum and
    // the maximum; with either left, the field could not take its normal size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A field hidden before comes back; a new field shows with its parent.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        QWidget::setVisible(true);
    // A control whose constructor throws costs only its own field: the error view takes its place
    // and the rest of the form is still built.
    try {
        switch (m_control) {
        case FieldControl::button: m_widget = new ButtonFormField(m_args, m_confirmationRequired); break;
        case FieldControl::toggle:
            m_widget = new SwitchFormField(m_args, FieldDispatch::switchStartsOn(m_args.eValue));
            break;
        case FieldControl::select: m_widget = new SelectFormField(m_args); break;
        case FieldControl::searchCondition: m_widget = new SearchFormField(m_args); break;
        case FieldControl::dateTime: m_widget = new DateFormField(m_args); break;
        case FieldControl::deferredSelect:
            // Shares its class with the plain text case below; the cubit, null there, is what sets
            // the two apart.
            m_widget = new TextFieldWithScanner(m_args, FieldDispatch::textLookUpPath(m_args), deferredSelectCubit());
            break;
        case FieldControl::text:
            m_widget = new TextFieldWithScanner(m_args, FieldDispatch::textLookUpPath(m_args), nullptr);
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcGenericField).noquote() << "build for _findFormFields error  " << e.what() << " : " << viewData();
        m_error = new ShowErrorStatus(QStringLiteral("This field could not be shown"));
        layout()->addWidget(m_error);
        return;
    }
    // A name the control gave itself is kept; "control" is only the fallback.
    m_widget->setObjectName(m_widget->objectName().isEmpty() ? QStringLiteral("control") : m_widget->objectName());
    layout()->addWidget(m_widget);
}
