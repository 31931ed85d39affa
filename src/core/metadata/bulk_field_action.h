#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// The tab of sixteen buttons that change one flag on every form field of a menu path at once
// (all read-only, hidden, required, ... and the reverse of each). The flag is set on the path's
// menu_form_field rows in one transaction and on the path's fields in memory, and the user is
// told the outcome.
class EntityFormFieldAction : public std::enable_shared_from_this<EntityFormFieldAction> {
public:
    struct Outcome {
        bool ok = false;
        int changedRows = 0;
        QString message; // shown to the user
    };
    // Shows an outcome to the user; the context is the button that ran the action.
    using Reporter = std::function<void(QObject *context, const Outcome &outcome)>;

    [[nodiscard]] static std::shared_ptr<EntityFormFieldAction> create(std::shared_ptr<MenuPath> menuPath,
                                                                       Reporter reporter = {});

    // Sixteen new button fields, each asking for confirmation before it runs its action.
    [[nodiscard]] QList<std::shared_ptr<MenuFormField>> getAllFormFields();

    void makeReadonly(QObject *context) { run(context, EntityFormFieldActionValue::readOnly); }
    void removeReadonly(QObject *context) { run(context, EntityFormFieldActionValue::removeReadOnly); }
    void makeHidden(QObject *context) { run(context, EntityFormFieldActionValue::hidden); }
    void removeHidden(QObject *context) { run(context, EntityFormFieldActionValue::removeHidden); }
    void makeRequired(QObject *context) { run(context, EntityFormFieldActionValue::required); }
    void removeRequired(QObject *context) { run(context, EntityFormFieldActionValue::removeRequired); }
    void makeIsNotPosted(QObject *context) { run(context, EntityFormFieldActionValue::notPosted); }
    void removeIsNotPosted(QObject *context) { run(context, EntityFormFieldActionValue::removeNotPosted); }
    void makeNotCopied(QObject *context) { run(context, EntityFormFieldActionValue::notCopied); }
    void removeNotCopied(QObject *context) { run(context, EntityFormFieldActionValue::removeNotCopied); }
    void makeConfirmationRequired(QObject *context) { run(context, EntityFormFieldActionValue::confirmationRequired); }
    void removeConfirmationRequired(QObject *context)
    {
        run(context, EntityFormFieldActionValue::removeConfirmationRequired);
    }
    void makeIsPostedOnPatch(QObject *context) { run(context, EntityFormFieldActionValue::isPostedOnPatch); }
    void removeIsPostedOnPatch(QObject *context) { run(context, EntityFormFieldActionValue::removeIsPostedOnPatch); }
    void makeRequiredInSearch(QObject *context) { run(context, EntityFormFieldActionValue::isRequiredInSearch); }
    void removeRequiredInSearch(QObject *context)
    {
        run(context, EntityFormFieldActionValue::removeIsRequiredInSearch);
    }

    // Sets the flag of `value` on every field of the menu path, stored and in memory.
    Outcome makeChanges(EntityFormFieldActionValue value);

    [[nodiscard]] QString toString() const;

    std::optional<QString> tabName;
    std::shared_ptr<MenuPath> menuPath;

private:
    EntityFormFieldAction() = default;
    void run(QObject *context, EntityFormFieldActionValue value);

    Reporter m_reporter;
};
