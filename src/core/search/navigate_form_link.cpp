/*
 * Opens a form from a link, on a screen or in a popup. Both ways go through prepare, which settles
 * the address, checks the user's access, fills a new document and queues the bloc's first event. A
 * null bloc from prepare means that the user has already been shown a message, so callers just
 * stop. NavigateFormLinks::navigate fills such a link from a request and runs it once.
 */
#include "core/search/navigate_form_link.h"

#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/foundation/capital_words.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/net/entity_address.h"
#include "core/search/search_openers.h"
#include "core/session/session_state.h"
#include "core/session/settings_state.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"

#include <stdexcept>

std::optional<QString> NavigateFormLink::getPathUrl() const
{
    if (!entityDefinition)
        return std::nullopt;
    const QString path = entityDefinition->entityPath.value_or(QString());
    // A path that starts this way must hold a placeholder for the user; without one there is no
    // address.
    if (path.startsWith(QLatin1String("QvSecUser")) && !path.contains(QLatin1String("{{userId}}")) &&
        !path.contains(QLatin1String("{{id}}")))
        return std::nullopt;
    QString answer;
    const SessionState &sessions = SessionState::instance();
    for (const auto &[kind, session] : sessions.activeSessionsMap) {
        if (kind != entityDefinition->entityType || !session.instance)
            continue;
        answer = net::getFullEntityUrl(session.instance.get(), entityDefinition.get(),
                                               {.entityPath = entityDefinition->entityPath})
                     .value_or(QString());
        const auto details = sessions.userDetailsFormServer.find(session.instance->instanceCode);
        // Without details for this instance there is nothing to fill in, and the address stays as
        // it was built.
        if (details == sessions.userDetailsFormServer.end())
            continue;
        // Each placeholder takes the value of its own key.
        if (const Value *userId = value::find(details->second, "userId"); userId && !userId->is_null())
            answer.replace(QStringLiteral("{{userId}}"), value::toQString(*userId));
        if (const Value *id = value::find(details->second, "id"); id && !id->is_null())
            answer.replace(QStringLiteral("{{id}}"), value::toQString(*id));
    }
    // No session of the entity's kind gives no address: a form never opens on an empty one.
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    return answer;
}

// Nothing means that access is given. Only entities of type oracleCloudSimilar are checked, and an
// unset zandoroDisableClientSecurity leaves the check on.
std::optional<QString> NavigateFormLink::accessRefusal(const EntityDefinition &definition)
{
    const SessionState &sessions = SessionState::instance();
    if (sessions.zandoroDisableClientSecurity.value_or(false) || definition.entityType != EntityType::oracleCloudSimilar)
        return std::nullopt;
    const QString path = definition.entityPath.value_or(QString());
    // Access is kept by the first segment of the path: "Invoices/12/lines" is looked up as
    // "Invoices".
    const QString pathName = path.section(QLatin1Char('/'), 0, 0);
    // Either source is enough. While the role access is not a JSON object, only the paths allowed
    // for all users pass.
    if (SettingsState::instance().allowedPathsForAllUsers.contains(pathName) ||
        (sessions.roleAccessForOracleCloudSimilar.is_object() &&
         sessions.roleAccessForOracleCloudSimilar.contains(pathName.toStdString())))
        return std::nullopt;
    return QStringLiteral("You don't have access to ") + foundation::getCapitalWords(path) +
           QStringLiteral(" entity. Contact your admin to get the required access. ");
}

std::shared_ptr<FormHeaderBloc> NavigateFormLink::prepare()
{
    if (!entityDefinition)
        throw std::invalid_argument("a form opens only for an entity definition");
    // An address given by the caller is kept; the text "null" counts as none given.
    if (!pathUrl || *pathUrl == QLatin1String("null"))
        pathUrl = getPathUrl();
    if (!formScreenFlag)
        formScreenFlag = false;
    if (!pathUrl || pathUrl->trimmed().isEmpty()) {
        GlobalStates::showBottomSheet(context, kInvalidPathMessage);
        return nullptr;
    }
    if (const std::optional<QString> refusal = accessRefusal(*entityDefinition)) {
        GlobalStates::showBottomSheet(context, *refusal);
        return nullptr;
    }
    const std::shared_ptr<FormHeaderServiceInterface> service =
        SearchOpeners::formServices().make({.isCloud = false, .entityPath = pathUrl});
    const std::shared_ptr<FormHeader> header = service->newDocument();
    if (loadFromLocalDb)
        header->loadFromLocalDb = *loadFromLocalDb;
    // The document shares the caller's `data` object instead of copying it. With none given it
    // gets an empty object, so formData is never a null pointer.
    header->formData = data ? data : std::make_shared<Value>(Value::object());
    header->entityDefinition = entityDefinition;
    header->menuPath = menuPath;
    header->name = entityDefinition->entityName;
    header->formViewMode = std::nullopt;
    if (searchResultDisplayType)
        header->searchResultDisplayType = searchResultDisplayType;
    auto bloc = std::make_shared<FormHeaderBloc>(service, header);
    // An unset mode counts as update and fetches the record. The event is added last, so that its
    // handler finds the document filled in.
    if (formViewMode.value_or(FormViewMode::update) == FormViewMode::create)
        bloc->add(CreateFormHeaderEvent{});
    else
        bloc->add(FetchFormHeaderEvent{});
    return bloc;
}

std::shared_ptr<FormHeaderBloc> NavigateFormLink::navigate()
{
    std::shared_ptr<FormHeaderBloc> bloc = prepare();
    if (!bloc)
        return nullptr;
    SearchOpeners::screens().openFormScreen(context, {.bloc = bloc,
                                                      .isCloud = false,
                                                      .menuPath = menuPath,
                                                      .instance = appInstance,
                                                      .formScreenFlag = formScreenFlag.value_or(false)});
    return bloc;
}

// What the popup needs from this link is read before the await, and the request holds its own
// reference to the bloc.
QCoro::Task<void> NavigateFormLink::showInPopup()
{
    std::shared_ptr<FormHeaderBloc> bloc = prepare();
    if (!bloc)
        co_return;
    const std::shared_ptr<FormHeader> header = bloc->document();
    FormDialogRequest request{.instance = appInstance,
                              .bloc = bloc,
                              .menuPath = menuPath,
                              .name = header && header->name ? *header->name : QStringLiteral("Form")};
    co_await DialogServices::dialogs().showForm(context, std::move(request));
}

void NavigateFormLinks::navigate(QObject *context, const FormLinkRequest &request)
{
    NavigateFormLink link;
    link.pathUrl = request.path;
    link.entityDefinition = request.entityDefinition;
    link.context = context;
    // The form gets a copy, so its edits do not reach the request's data.
    if (request.formData)
        link.data = std::make_shared<Value>(*request.formData);
    link.menuPath = request.menuPath;
    link.appInstance = request.instance;
    // Any other kind of value leaves the flag unset, and prepare then makes it false.
    if (request.passThrough.is_boolean())
        link.formScreenFlag = request.passThrough.get<bool>();
    link.navigate();
}
