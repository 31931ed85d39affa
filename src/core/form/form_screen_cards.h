#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormHeader;
class MenuFormField;
class TextController;

// What one field card of a record shows, decided from the field's metadata and the record's
// value. The card writes its decisions into the field (input kind, select list, default, text
// controller, changed mark) and registers the field with the header, as every later reader expects.
struct FieldCard {
    enum class Kind {
        nothing,         // hidden for the back end, or past the record's keys
        linkButtons,     // the record's links (or attachments, or a file address) as buttons
        sapLinkButtons,  // an SAP navigation property
        referenceButtons, // a ServiceNow reference
        plainText,       // one line "key :  value" on a page without form
        control          // the field control
    };
    Kind kind = Kind::control;
    QString name;
    QString label;
    Value value;       // the value shown (links for the button kinds)
    QString valueText; // empty when the value is not usable
    std::optional<InputType> inputType;
    bool isReadonly = false;
    bool isRequired = false;
    bool isHidden = false;
    std::optional<int> maxLength;
    std::shared_ptr<Value> selectList;
    std::optional<QString> lovPath;
    QString entityPath;
    std::shared_ptr<MenuFormField> field;
    // The layout's controller for a card without field details; else the field's own (may be null).
    std::shared_ptr<TextController> textController;
    // Buttons carry the kind "action" on the Actions tab (cards without field details).
    std::optional<QString> buttonKind;
};

namespace FormScreenCards {

// Controllers of the cards without field details, kept by the record layout.
using Controllers = QHash<QString, std::shared_ptr<TextController>>;

// The card of a field of an entity with field metadata.
[[nodiscard]] FieldCard withFieldDetails(const Value &record, FormHeader &header, std::shared_ptr<MenuFormField> field,
                                         const FormTabTitle &tab, const AppInstance *appInstance);
// The card of a field of an entity without usable metadata, and of every field of the Actions tab.
[[nodiscard]] FieldCard withoutFieldDetails(const Value &record, FormHeader &header,
                                            std::shared_ptr<MenuFormField> field, const FormTabTitle &tab,
                                            const AppInstance *appInstance, Controllers &controllers, int position);

// Whether the cards of a header use field details: its definition lists more than one field and
// the tab is not "Actions".
[[nodiscard]] bool usesFieldDetails(const FormHeader &header, const FormTabTitle &tab);

// "text-controller-" + tab title + "-tcn-" + field name.
[[nodiscard]] QString controllerKey(const FormTabTitle &tab, const QString &fieldName);

// The record's value under the key, its PascalCase form, else its camelCase form.
[[nodiscard]] const Value *findValue(const Value &record, const QString &key);

} // namespace FormScreenCards
