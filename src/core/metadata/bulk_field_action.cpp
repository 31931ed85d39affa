#include "core/metadata/bulk_field_action.h"

#include "core/db/db_connection.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBulkFieldAction, "pontum.metadata.bulkfields")

namespace {

struct FlagChange {
    const char *column;
    std::optional<bool> MenuFormField::*member;
    bool on;
};

FlagChange changeOf(EntityFormFieldActionValue value)
{
    using V = EntityFormFieldActionValue;
    switch (value) {
    case V::readOnly:
        return {"is_readonly", &MenuFormField::isReadonly, true};
    case V::removeReadOnly:
        return {"is_readonly", &MenuFormField::isReadonly, false};
    case V::hidden:
        return {"is_hidden", &MenuFormField::isHidden, true};
    case V::removeHidden:
        return {"is_hidden", &MenuFormField::isHidden, false};
    case V::required:
        return {"is_required", &MenuFormField::isRequired, true};
    case V::removeRequired:
        return {"is_required", &MenuFormField::isRequired, false};
    case V::notPosted:
        return {"is_not_posted", &MenuFormField::isNotPosted, true};
    case V::removeNotPosted:
        return {"is_not_posted", &MenuFormField::isNotPosted, false};
    case V::notCopied:
        return {"is_not_copied", &MenuFormField::isNotCopied, true};
    case V::removeNotCopied:
        return {"is_not_copied", &MenuFormField::isNotCopied, false};
    case V::confirmationRequired:
        return {"is_confirmation_required", &MenuFormField::isConfirmationRequired, true};
    case V::removeConfirmationRequired:
        return {"is_confirmation_required", &MenuFormField::isConfirmationRequired, false};
    case V::isPostedOnPatch:
        return {"is_posted_on_patch", &MenuFormField::isPostedOnPatch, true};
    case V::removeIsPostedOnPatch:
        return {"is_posted_on_patch", &MenuFormField::isPostedOnPatch, false};
    case V::isRequiredInSearch:
        return {"is_required_in_search", &MenuFormField::isRequiredInSearch, true};
    case V::removeIsRequiredInSearch:
        return {"is_required_in_search", &MenuFormField::isRequiredInSearch, false};
    case V::inTransient:
        return {"is_intransient", &MenuFormField::isIntransient, true};
    }
    return {"is_readonly", &MenuFormField::isReadonly, true};
}

void setOn(const QList<std::shared_ptr<MenuFormField>> &fields, const FlagChange &change)
{
    for (const auto &field : fields) {
        if (field)
            (*field).*change.member = change.on;
    }
}

} // namespace

std::shared_ptr<EntityFormFieldAction> EntityFormFieldAction::create(std::shared_ptr<MenuPath> menuPath,
                                                                     Reporter reporter)
{
    std::shared_ptr<EntityFormFieldAction> action(new EntityFormFieldAction());
    action->menuPath = std::move(menuPath);
    action->m_reporter = std::move(reporter);
    return action;
}

QList<std::shared_ptr<MenuFormField>> EntityFormFieldAction::getAllFormFields()
{
    using Action = void (EntityFormFieldAction::*)(QObject *);
    const std::pair<const char *, Action> buttons[] = {
        {"MakeAllFieldsReadonly", &EntityFormFieldAction::makeReadonly},
        {"Remove readonly", &EntityFormFieldAction::removeReadonly},
        {"Make all fields hidden", &EntityFormFieldAction::makeHidden},
        {"Remove Hidden", &EntityFormFieldAction::removeHidden},
        {"Make all fields required", &EntityFormFieldAction::makeRequired},
        {"Remove required", &EntityFormFieldAction::removeRequired},
        {"Make all fields not posted", &EntityFormFieldAction::makeIsNotPosted},
        {"Remove not posted", &EntityFormFieldAction::removeIsNotPosted},
        {"Make all fields not copied", &EntityFormFieldAction::makeNotCopied},
        {"Remove not copied", &EntityFormFieldAction::removeNotCopied},
        {"Confirmation required for all", &EntityFormFieldAction::makeConfirmationRequired},
        {"Remove confirmation required", &EntityFormFieldAction::removeConfirmationRequired},
        {"Posted on patch", &EntityFormFieldAction::makeIsPostedOnPatch},
        {"Remove posted on patch", &EntityFormFieldAction::removeIsPostedOnPatch},
        {"Required On Search", &EntityFormFieldAction::makeRequiredInSearch},
        {"Remove required on search", &EntityFormFieldAction::removeRequiredInSearch},
    };
    QList<std::shared_ptr<MenuFormField>> fields;
    const std::weak_ptr<EntityFormFieldAction> self = weak_from_this();
    for (const auto &button : buttons) {
        // Copied out of the pair: a lambda may not capture a structured binding before clang 16.
        const auto action = button.second;
        auto field = std::make_shared<MenuFormField>(QString::fromLatin1(button.first));
        field->inputType = InputType::button;
        field->isReadonly = false;
        field->isConfirmationRequired = true;
        field->buttonFunction = [self, action](QObject *context) {
            if (const auto target = self.lock())
                ((*target).*action)(context);
        };
        fields.append(std::move(field));
    }
    return fields;
}

void EntityFormFieldAction::run(QObject *context, EntityFormFieldActionValue value)
{
    const Outcome outcome = makeChanges(value);
    if (m_reporter)
        m_reporter(context, outcome);
}

EntityFormFieldAction::Outcome EntityFormFieldAction::makeChanges(EntityFormFieldActionValue value)
{
    if (!menuPath || !menuPath->id)
        return {false, 0, QStringLiteral("Save the menu path before changing its fields")};
    const FlagChange change = changeOf(value);
    int changed = 0;
    try {
        Database &db = DbConnection::instance().database();
        Transaction tx(db);
        Statement st(db, "UPDATE menu_form_field SET " + std::string(change.column)
                             + " = ?1 WHERE menu_path_id = ?2");
        st.bind(1, Value(change.on ? 1 : 0));
        st.bind(2, Value(*menuPath->id));
        st.run();
        changed = db.changes();
        tx.commit();
    } catch (const std::exception &e) {
        qCWarning(lcBulkFieldAction) << "bulk field change failed:" << e.what();
        return {false, 0, QStringLiteral("The fields were not changed: %1").arg(QString::fromUtf8(e.what()))};
    }
    // The open path shows the new flags without being loaded again.
    setOn(menuPath->formFields, change);
    if (menuPath->entityDefinition && menuPath->entityDefinition->formFields)
        setOn(*menuPath->entityDefinition->formFields, change);
    return {true, changed, QStringLiteral("%1 fields changed").arg(changed)};
}

QString EntityFormFieldAction::toString() const
{
    return QStringLiteral("EntityFormFieldAction{tabName: ") + tabName.value_or(QStringLiteral("null"))
        + QStringLiteral(", menuPath: ")
        + (menuPath ? QStringLiteral("MenuPath(%1)").arg(menuPath->pathCode.value_or(QStringLiteral("null")))
                    : QStringLiteral("null"))
        + QLatin1Char('}');
}
