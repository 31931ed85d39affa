#pragma once

#include "core/connectors/multipart_body.h"
#include "core/foundation/enums.h"
#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuPath;

// The controls a record's links become: child-form buttons, upload controls and, under a link
// whose child form is already in memory, that child form's entry.
namespace LinkButtons {

struct LinkControl {
    enum class Kind { button, upload, childEntry };
    Kind kind = Kind::button;
    QString name;
    QString href;
    HrefLinkType linkType = HrefLinkType::child;
    HrefLinkAction action = HrefLinkAction::get;
    bool withMenuPath = true;
};
struct LinkControls {
    std::vector<LinkControl> controls;
    bool leadingGap = false; // a gap before the controls
    bool placeholder = false; // nothing to show, but the card keeps an empty control
};

// The controls of a link field (a "links" list, a reference map, "FileUrl"). `buttonRelType`
// "action" makes action buttons of the "action" entries; a list can switch itself to action
// buttons. Writes the record's address (its "self" link) when it has child links.
[[nodiscard]] LinkControls linkControls(FormHeader &record, const QString &fieldName, const Value &value,
                                        std::optional<QString> buttonRelType = std::nullopt);
// The controls of an SAP navigation property (a deferred reference, as a map or as text).
[[nodiscard]] LinkControls sapLinkControls(const QString &fieldName, const Value &value);
// The address of a deferred reference; absent when there is none.
[[nodiscard]] std::optional<QString> sapAddress(const Value &value);

// An upload link a server wrote into a record of `definition`, as the address the file is sent to:
// through ServerLink's rule, inside the entity's service on the instance, at its path (a relative
// link is taken against the service root). A link into another service, one that climbs, the
// service root, or one met without an instance is refused with a message saying why.
struct ResolvedLink {
    std::optional<net::RequestAddress> address;
    QString refusal;
};
[[nodiscard]] ResolvedLink resolveLink(const QString &href, const AppInstance *instance, const EntityDefinition *definition);

// Sends a picked file to the link's address. Only a 2xx answer whose body holds no "error"
// counts as uploaded; a link elsewhere sends nothing.
struct UploadOutcome {
    bool success = false;
    QString title;
    QString message;
};
QCoro::Task<UploadOutcome> uploadFile(std::shared_ptr<AppInstance> instance, std::shared_ptr<const EntityDefinition> definition,
                                      QString href,
                                      std::optional<UploadFile> file);

// The request a child-form button makes (the link action of the form area, or a fake).
using LinkRequest = std::function<QCoro::Task<std::optional<Value>>(
    QObject *context, QString href, std::shared_ptr<AppInstance> instance, std::shared_ptr<FormHeader> formHeader,
    std::optional<HrefLinkAction> action, std::optional<HrefLinkType> linkType)>;

// The button of one link of a record. A press shows the child form behind the link inside the
// tab: a copy of one in memory, a new record of the child entity for a program-request menu, or
// what the link's request answers. The child is kept in the record's child forms (and the
// top-level document's) under the link's address; the tab reports how the request ended.
struct ChildFormButton {
    QString name;
    QString href;
    std::shared_ptr<FormHeader> topLevelFormHeader;
    std::shared_ptr<FormHeader> formHeader;
    HrefLinkType linkType = HrefLinkType::child;
    HrefLinkAction hrefLinkAction = HrefLinkAction::get;
    std::shared_ptr<AppInstance> appInstance;
    std::shared_ptr<MenuPath> menuPath;
    // Found on the first press that needs it and kept for later presses.
    std::shared_ptr<MenuPath> childMenuPath;
    LinkRequest request; // empty: the form area's link actions

    // The button's label: the last "_"-separated part of the name in capital words.
    [[nodiscard]] QString label() const;
    // The child entity's menu path: a child of the record's path (same module API), else the
    // menu path whose code is the link's name.
    [[nodiscard]] std::shared_ptr<MenuPath> findChildMenuPath() const;

    // The press road. Takes the button by shared pointer: the tab's body (and the button's widget)
    // is made anew while the press runs.
    static QCoro::Task<void> press(std::shared_ptr<ChildFormButton> self, QPointer<QObject> context);
};

} // namespace LinkButtons
