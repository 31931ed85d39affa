#pragma once

#include "core/foundation/value.h"
#include "core/net/request_address.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;
class FormEntityAction;
class FormHeader;
class FormSession;
class MenuPath;

// The tabs and child forms of a loaded (or new) cloud document. The tabs go into the session of the
// form being built: "Basics" first, "Actions" last, a
// tab per child between them. The child forms go into the document's childForms, one per child,
// each with a definition of its own that the tab loaders later fill. Oracle replies also give the
// record's actions.
//
// The local database answers at once, so the builders wait for nothing but each other. A child
// menu path without entity definition (or without its entity path) fails the builder.
namespace FormRecordTabs {

// Chooses the builder by the document's kind (SAP, local, Oracle, every other kind); nothing for
// a document without definition or kind.
QCoro::Task<void> getChildFormsAndSetFormTabTitles(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document,
                                                   std::shared_ptr<AppInstance> instance);

// Kinds other than Oracle, SAP and local: the configured child menu paths, then the record's
// list-valued entries.
void setCloudFormTabTitlesForOtherEntities(FormSession &session, const std::shared_ptr<FormHeader> &document,
                                           const std::shared_ptr<AppInstance> &instance);
// One tab and child form (its lines the list) per list-valued entry of the record.
void setFormTabFromFormData(FormSession &session, const std::shared_ptr<FormHeader> &document);

// The menu path whose address (else code) contains the name and whose parent address contains
// the parent path; an empty one (no id) when there is none.
[[nodiscard]] std::shared_ptr<MenuPath> findChildMenuPath(const QString &name, const QString &parentPath);
// The menu path whose address and parent address are exactly these; an empty one when none.
[[nodiscard]] std::shared_ptr<MenuPath> findChildMenuPathForSap(const QString &path, const QString &parentPath);

// Oracle kinds: configured children, else the reply's child links; then "Actions".
void setCloudFormTabTitlesForOracle(FormSession &session, const std::shared_ptr<FormHeader> &document);
// A tab and child form per child link of the reply ("links", "rel" "child"); with onlyDefined, or
// under a DATA definition, only links that have a menu path. Action links become record actions.
void setFormTabFromFormDataForOracle(FormSession &session, const std::shared_ptr<FormHeader> &document, bool onlyDefined);
// A child form (and, unless shown in the main tab, a tab) per configured child menu path other
// than the document's own entity.
void addOtherChildMenuTabForSapAndOracle(FormSession &session, const std::shared_ptr<FormHeader> &document);
// The address of the reply's child link of that name (lower case), where the rule takes it inside
// the record's service; records the action links seen.
[[nodiscard]] std::optional<net::RequestAddress> getFullLinkFromRestDataForOraCloud(FormHeader &document,
                                                                        const QString &lowerName);
// Every action link of the reply as a record action, once per name.
void recordActions(FormHeader &document);
// One link element as a record action, unless an action of that name (trimmed, any case) is there.
void recordAction(FormHeader &document, const Value &link);
// Adds the record action unless one of that name (trimmed, any case) is there. An action that
// carries an ActionHeader also puts that action's link (ActionHeader::toLink) into the document's
// "links" list, made when the document has none; a "links" value that is no list is left alone.
void addRecordAction(FormHeader &document, std::shared_ptr<FormEntityAction> action);

// SAP kinds: a tab per navigation property ("to_..." holding "__deferred"), started without
// waiting, then the configured children and "Actions".
void setCloudFormTabTitlesForSap(const std::shared_ptr<FormSession> &session, const std::shared_ptr<FormHeader> &document);
// The tab and child form of one navigation property. Its failure never reaches the load: it is
// reported to the handler of unawaited tasks and the tab's child form carries it as its status.
QCoro::Task<void> addSapNavigationTab(std::shared_ptr<FormSession> session, std::shared_ptr<FormHeader> document, QString key,
                                      Value value);

} // namespace FormRecordTabs
