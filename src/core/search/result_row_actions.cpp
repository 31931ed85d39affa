/*
 * Carries out what a user picks on a result row, as coroutines that talk to the user through
 * dialogs, sheets and snack bars. A choice passes the rights check in choose, then goes to the
 * menu-path actions, to openRow, or to openOwnErpRecord for results outside the form road. openRow
 * prepares a controller with formForRow or PostFormBuilder, gives it the event that fits the
 * action and may open the form page. The screen can vanish during any wait, so the context is held
 * in a QPointer and tested again before it is used further.
 */
#include "core/search/result_row_actions.h"

#include "core/connectors/http_error.h"
#include "core/connectors/rest_service.h"
#include "core/document/form_header.h"
#include "core/form/form_header_bloc.h"
#include "core/form/form_header_service_interface.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_lookup.h"
#include "core/net/entity_address.h"
#include "core/net/request_address.h"
#include "core/net/row_address.h"
#include "core/search/navigate_form_link.h"
#include "core/search/post_form_builder.h"
#include "core/search/result_row_menu.h"
#include "core/search/search_openers.h"
#include "core/search/search_screen_actions.h"
#include "core/session/session_state.h"
#include "core/shell/delete_outcome.h"
#include "core/shell/dialog_service.h"
#include "core/shell/navigation_helpers.h"
#include "core/shell/shell_services.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcResultRows, "pontum.search.rows")

namespace ResultRowActions {
namespace {

// The values are read as 0xAARRGGBB, so the leading FF makes each colour fully opaque.
const QColor kRowBlueGrey = QColor::fromRgba(0xFF607D8B);
const QColor kRowGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kRowPurple = QColor::fromRgba(0xFF7C4DFF);

QString rowErrorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Any answer other than Yes counts as a refusal. The question is taken by value because a
// coroutine's reference parameter could dangle once the caller's temporary is gone.
QCoro::Task<bool> confirmedOn(QObject *context, QString question)
{
    auto asked = DialogServices::dialogs().confirmAction(context, QStringLiteral("Confirm Action"), std::move(question));
    const UserAction answer = co_await std::move(asked);
    co_return answer == UserAction::Yes;
}

// The delete of the controller's record, with its progress sheet closed on every path.
// Whether the answer of a delete says the record is gone: not a refusal of the before-delete
// script, not the "false" of a road that deletes nothing.
bool deletedBy(const QString &answer)
{
    // Both tests are case-sensitive and look for a refusal, so any other answer, an empty one
    // included, counts as a deletion.
    return answer != QLatin1String("false") && !answer.startsWith(QLatin1String("Custom validation failed."));
}

// Awaits the service's delete and ends in one of three ways: outcome unknown, failed, or answered.
// Only an answered delete that deletedBy accepts reports the row to rowDeleted; after the other
// two the row stays on the screen.
QCoro::Task<void> deleteRowRecord(QPointer<QObject> context, std::shared_ptr<FormHeaderBloc> bloc,
                                  std::function<void(const Value &row)> rowDeleted, Value row)
{
    auto progress = DialogServices::dialogs().showProgressPopUp(context, QStringLiteral("Delete action is in progress"));
    QString outcome;
    bool failed = false;
    bool outcomeUnknown = false;
    // C++ forbids co_await inside a catch handler, so the handlers just record what happened and
    // the dialogs are awaited after the block. The unknown outcome has its own flag because the
    // record may or may not be gone, and calling that a failure would mislead the user.
    try {
        auto deleting = bloc->formHeaderService()->deleteFromSearchResultScreen(bloc->document());
        outcome = co_await std::move(deleting);
    } catch (const OutcomeUnknownError &) {
        outcomeUnknown = true;
    } catch (const std::exception &error) {
        failed = true;
        outcome = rowErrorText(error);
    }
    // Closing comes before the context test, so the progress sheet also goes away when the screen
    // was destroyed during the delete.
    progress->close();
    if (!context)
        co_return;
    if (outcomeUnknown) {
        auto shown = DialogServices::dialogs().showDialogMessage(context, DeleteOutcomeTexts::kUnknownMessage,
                                                                 DeleteOutcomeTexts::kUnknownHeading);
        co_await std::move(shown);
        co_return;
    }
    if (failed) {
        auto shown = DialogServices::dialogs().showDialogMessage(context, QStringLiteral("The record was not deleted: ") + outcome,
                                                                 QStringLiteral("Server Message"));
        co_await std::move(shown);
        co_return;
    }
    // rowDeleted is optional, and calling an empty std::function would throw, hence the test
    // before the answer is looked at.
    if (rowDeleted && deletedBy(outcome))
        rowDeleted(row);
    GlobalStates::showBottomSheet(context, QStringLiteral(" Action is successfully completed. Message from server :\n ") + outcome);
}

// Returns without a word when the screen is gone. The caller resumes once the dialog has been
// answered, so code after the await must test the context again.
QCoro::Task<void> showRowFailure(QPointer<QObject> context, QString text)
{
    if (!context)
        co_return;
    auto shown = DialogServices::dialogs().showDialogMessage(context, std::move(text), QStringLiteral("Action Message"));
    co_await std::move(shown);
}

// The menu path a row of the menu-path list stands for; none (told in a snack bar) when the row
// names no stored path, and none without a word when the screen went away meanwhile.
QCoro::Task<std::shared_ptr<MenuPath>> menuPathOfRow(QPointer<QObject> context, Value row)
{
    auto finding = metadata::getMenusFromRowData(std::move(row));
    const QList<std::shared_ptr<MenuPath>> found = co_await std::move(finding);
    if (!context)
        co_return std::shared_ptr<MenuPath>();
    // The empty test has to come first, since front() on an empty list is undefined. A null first
    // entry is treated like no match, so callers receive either a usable path or null.
    if (found.isEmpty() || !found.front()) {
        GlobalStates::customSnackBar(context, kNoMenuForPath, kRowPurple);
        co_return std::shared_ptr<MenuPath>();
    }
    co_return found.front();
}

} // namespace

// Builds the service first, lets it make the document, then fills that document before the
// controller is created around both. No event is added here; openRow picks one afterwards. Without
// a path, fullEntityPath is left as newDocument made it.
std::shared_ptr<FormHeaderBloc> formForRow(const ResultRowSettings &settings, std::optional<QString> path, Value row)
{
    const std::shared_ptr<FormHeaderServiceInterface> service = SearchOpeners::formServices().make(
        {.isCloud = settings.isCloud, .entityPath = path, .appInstance = settings.instance});
    const std::shared_ptr<FormHeader> header = service->newDocument();
    header->menuPath = settings.menuPath;
    // The record's address as the rule made it from the row's link: the record's load takes it
    // from the document as it is (FormRecordFetch::addressFor), never from the path's text.
    if (path)
        if (const std::optional<net::RequestAddress> address =
                RowAddress::recordAddressOf(settings.definition.get(), row, settings.instance.get()))
            header->fullEntityPath = address->held();
    // The row is moved away here, so the address lookup above, which reads it, must stay before
    // this line.
    header->formData = std::make_shared<Value>(std::move(row));
    header->entityDefinition = settings.definition;
    if (settings.definition)
        header->name = settings.definition->entityName;
    return std::make_shared<FormHeaderBloc>(service, header);
}

// Runs in four stages: rights, preparation of the controller, confirmation or event, and the form
// page. It answers null when the action is refused or the preparation fails. A cancelled
// confirmation or a screen that went away still answers the controller already made.
QCoro::Task<std::shared_ptr<FormHeaderBloc>> openRow(ResultRowSettings settings, QObject *contextObject,
                                                     std::optional<QString> path, FormAction action, int index,
                                                     Value rowData, bool navigate)
{
    // The pointer turns null when the QObject is destroyed. A raw pointer kept across a co_await
    // would dangle if the user closed the screen meanwhile.
    QPointer<QObject> context(contextObject);
    Q_UNUSED(index);
    // The check is repeated although choose makes it too, because openRow can also be called
    // directly.
    if (!ResultRowMenu::actionAllowed(action, settings.definition.get(), settings.menuPath.get())) {
        {
            auto told = showRowFailure(context, ResultRowMenu::refusalText(action));
            co_await std::move(told);
        }
        co_return std::shared_ptr<FormHeaderBloc>();
    }
    // settings is this coroutine's own copy, so the change does not reach the caller. It has to
    // happen before formForRow, which hands isCloud to the form service, and it is passed on to
    // the form screen as well.
    if (settings.definition && settings.definition->entityType == EntityType::oracleCloud)
        settings.isCloud = true;
    std::shared_ptr<FormHeaderBloc> bloc;
    // Holds the error text until it can be shown outside the catch handler, where awaiting is
    // allowed. The fixed prefix keeps it from being empty after a failure, so an empty string
    // means the preparation went through.
    QString preparationFailure;
    try {
        if (action == FormAction::navigateToPost) {
            // A post needs the definition's postUrl, so its absence is reported before any form is
            // built.
            if (!settings.definition || !settings.definition->postUrl) {
                {
                    auto told = showRowFailure(context, PostFormBuilder::kPostTargetMissing);
                    co_await std::move(told);
                }
                co_return std::shared_ptr<FormHeaderBloc>();
            }
            auto preparing = PostFormBuilder::createFormHeaderDetailsForPost(settings.instance, context, settings.definition,
                                                                             settings.menuPath, rowData);
            bloc = co_await std::move(preparing);
        } else {
            // A delete still needs the row after the confirmation, to tell rowDeleted which one
            // went, so it gives the form a copy. The other actions do not read rowData again and
            // can move it.
            bloc = formForRow(settings, path, action == FormAction::delete_ ? rowData : std::move(rowData));
        }
    } catch (const std::exception &error) {
        preparationFailure = QStringLiteral("The form could not be prepared: ") + rowErrorText(error);
    }
    if (!preparationFailure.isEmpty()) {
        auto told = showRowFailure(context, preparationFailure);
        co_await std::move(told);
        co_return std::shared_ptr<FormHeaderBloc>();
    }
    // A null controller or a vanished screen ends the work before any event is added, so nothing
    // is created, fetched or deleted for a screen that no longer exists.
    if (!bloc || !context)
        co_return bloc;
    const std::shared_ptr<FormHeader> document = bloc->document();
    if (document && settings.displayType)
        document->searchResultDisplayType = settings.displayType;
    // The header variants make the same record as add and duplicate, submitted on its own.
    if (document && (action == FormAction::addHeader || action == FormAction::duplicateHeader))
        document->enableSingleFormSubmission();

    // The delete and entity-definition cases return from inside the switch and never open a page.
    // The remaining cases add one event, break, and go on to the navigation below.
    switch (action) {
    case FormAction::delete_: {
        auto asking = confirmedOn(context, QStringLiteral("Do you really want to delete the record"));
        const bool yes = co_await std::move(asking);
        if (!context)
            co_return bloc;
        if (!yes) {
            GlobalStates::customSnackBar(context, kDeleteCancelled, kRowBlueGrey);
            co_return bloc;
        }
        // The delete is awaited, so the caller gets the controller back only after the outcome was
        // shown and rowDeleted, if due, was called.
        auto deleting = deleteRowRecord(context, bloc, settings.rowDeleted, std::move(rowData));
        co_await std::move(deleting);
        co_return bloc;
    }
    case FormAction::resetEntity:
    case FormAction::updateEntity: {
        const bool reset = action == FormAction::resetEntity;
        auto asking = confirmedOn(context, reset ? QStringLiteral("Do you really want to reset the entity definition")
                                                 : QStringLiteral("Do you really want to update the entity definition"));
        const bool yes = co_await std::move(asking);
        if (!context)
            co_return bloc;
        if (!yes) {
            GlobalStates::customSnackBar(context,
                                         reset ? QStringLiteral("\"Reset entity definition\" action is cancelled")
                                               : QStringLiteral("\"Update entity definition\" action is cancelled"),
                                         kRowBlueGrey);
            co_return bloc;
        }
        if (reset)
            bloc->add(ResetEntityDefinitionFormHeaderEvent{});
        else
            bloc->add(UpdateEntityDefinitionFormHeaderEvent{});
        GlobalStates::customSnackBar(context,
                                     reset ? QStringLiteral("Search again to view new entity definition")
                                           : QStringLiteral("Search again to view updated entity definition"),
                                     kRowGreen);
        co_return bloc;
    }
    // A post shares the create event with add, because PostFormBuilder has already put the
    // selected rows' details into its controller. addHeader differs from add just by the
    // single-form submission switched on above.
    case FormAction::add:
    case FormAction::addHeader:
    case FormAction::navigateToPost: bloc->add(CreateFormHeaderEvent{}); break;
    case FormAction::duplicate:
    case FormAction::duplicateHeader: bloc->add(CopyFormHeaderEvent{}); break;
    case FormAction::fetch: bloc->add(FetchFormHeaderEvent{}); break;
    case FormAction::read: bloc->add(ReadFormHeaderEvent{}); break;
    default: bloc->add(GetFormHeaderEvent{}); break;
    }
    if (navigate) {
        // This replaces the displayType set earlier, so the screen's own display type stays on the
        // document only when navigate is false.
        if (document)
            document->searchResultDisplayType = SearchResultDisplayType::TABLE;
        SearchOpeners::screens().openFormScreen(context, {.bloc = bloc,
                                                          .isCloud = settings.isCloud,
                                                          .menuPath = settings.menuPath,
                                                          .instance = settings.instance});
    }
    co_return bloc;
}

// Sorts the actions into three roads. Navigate and sync work on the row as a stored menu path and
// answer null, a post goes to openRow without a path, and the listed record actions continue below
// the switch. An action not named here, such as add, does nothing and answers null, since it does
// not start from an existing row.
QCoro::Task<std::shared_ptr<FormHeaderBloc>> choose(ResultRowSettings settings, QObject *contextObject, FormAction action,
                                                    Value row, int index, bool navigate)
{
    QPointer<QObject> context(contextObject);
    if (!ResultRowMenu::actionAllowed(action, settings.definition.get(), settings.menuPath.get())) {
        {
            auto told = showRowFailure(context, ResultRowMenu::refusalText(action));
            co_await std::move(told);
        }
        co_return std::shared_ptr<FormHeaderBloc>();
    }
    switch (action) {
    case FormAction::navigate: co_await navigateToMenu(context, std::move(row)); co_return std::shared_ptr<FormHeaderBloc>();
    case FormAction::syncRestApiWithServer: {
        auto syncing = syncWithServer(context, std::move(row));
        co_await std::move(syncing);
        co_return std::shared_ptr<FormHeaderBloc>();
    }
    case FormAction::navigateToPost: {
        auto posting = openRow(settings, context, std::nullopt, FormAction::navigateToPost, index, std::move(row), navigate);
        co_return co_await std::move(posting);
    }
    case FormAction::view:
    case FormAction::fetch:
    case FormAction::read:
    case FormAction::duplicateHeader:
    case FormAction::duplicate:
    case FormAction::updateEntity:
    case FormAction::resetEntity:
    case FormAction::delete_: break;
    default: co_return std::shared_ptr<FormHeaderBloc>();
    }
    if (ResultRowMenu::opensThroughFormRoad(settings.definition.get())) {
        // The link is computed in its own statement because the next one moves the row away;
        // reading the row after that would yield no usable link.
        const QString link = RowAddress::recordLink(settings.definition.get(), row, settings.instance.get());
        auto opening = openRow(settings, context, link, action, index, std::move(row), navigate);
        co_return co_await std::move(opening);
    }
    // Results outside the form road are opened by key instead of by link. There is no controller
    // to hand back on this road, so the answer is null even when a form opened.
    auto opening = openOwnErpRecord(settings, context, ResultRowMenu::ownErpKey(row));
    co_await std::move(opening);
    co_return std::shared_ptr<FormHeaderBloc>();
}

// Needs a key, then the configured server, then the definition, and stops with a message at the
// first one missing. The form's address is put together from all three, with an empty entity path
// when the definition has none.
QCoro::Task<bool> openOwnErpRecord(ResultRowSettings settings, QObject *contextObject, std::optional<QString> key)
{
    QPointer<QObject> context(contextObject);
    if (!key) {
        {
            auto told = showRowFailure(context, kNoKey);
            co_await std::move(told);
        }
        co_return false;
    }
    const std::optional<QString> server = SearchSettings::ownRestServerAddress();
    if (!server) {
        {
            auto told = showRowFailure(context, SearchMessages::ownRestServerMissing);
            co_await std::move(told);
        }
        co_return false;
    }
    if (!settings.definition) {
        {
            auto told = showRowFailure(context, kNoKey);
            co_await std::move(told);
        }
        co_return false;
    }
    NavigateFormLink link;
    link.pathUrl = RowAddress::ownErpForm(*server, settings.definition->entityPath.value_or(QString()), *key);
    link.entityDefinition = settings.definition;
    link.context = context;
    link.menuPath = settings.menuPath;
    link.appInstance = settings.instance;
    co_return link.navigate() != nullptr;
}

QCoro::Task<void> navigateToMenu(QObject *contextObject, Value row)
{
    QPointer<QObject> context(contextObject);
    auto finding = menuPathOfRow(context, std::move(row));
    const std::shared_ptr<MenuPath> menuPath = co_await std::move(finding);
    // menuPathOfRow has already told the user when nothing was found, so a null path ends the
    // action silently.
    if (!menuPath || !context)
        co_return;
    if (ShellNavigation *navigation = ShellServices::navigation())
        navigation->push(context, {.page = PageNames::entitySearch,
                                   .menuPath = menuPath,
                                   .entityDefinition = menuPath->entityDefinition,
                                   .data = Value{{"isCloud", false}}});
}

// Asks first, then finds the stored path, the session and the target address in turn, and sends
// the row only when all are there. Each stop before the post leaves the server untouched.
QCoro::Task<void> syncWithServer(QObject *contextObject, Value row)
{
    QPointer<QObject> context(contextObject);
    auto asking = confirmedOn(context, QStringLiteral("Do you really want to synchronize the path with server REST APIs"));
    const bool yes = co_await std::move(asking);
    if (!context)
        co_return;
    if (!yes) {
        GlobalStates::customSnackBar(context, kSyncCancelled, kRowBlueGrey);
        co_return;
    }
    // The row is copied here, not moved, because it is the body of the post further down.
    auto finding = menuPathOfRow(context, row);
    const std::shared_ptr<MenuPath> menuPath = co_await std::move(finding);
    if (!menuPath || !context)
        co_return;
    // The receiver is the session's oracleCloudSimilar instance, not the instance of the result
    // the row was shown in. Without such a login there is nowhere to send the row.
    const std::shared_ptr<AppInstance> instance = SessionState::getAppInstance(EntityType::oracleCloudSimilar);
    if (!instance) {
        {
            auto told = showRowFailure(context, kNoSyncSession);
            co_await std::move(told);
        }
        co_return;
    }
    // The entity's address as the instance's configuration writes it.
    const std::optional<net::RequestAddress> target = net::RequestAddress::ofEntity(
        instance.get(), menuPath->entityDefinition.get(), {.entityPath = QStringLiteral("config/MenuPath")});
    if (!target) {
        {
            auto told = showRowFailure(
                context, QStringLiteral("The instance has no plain address for the menu path; nothing was sent"));
            co_await std::move(told);
        }
        co_return;
    }
    QString outcome;
    bool sent = false;
    try {
        auto posting = RestService::init(instance)->post(*target, row);
        const RestResponse answer = co_await std::move(posting);
        // A refusal arrives as an ordinary answer and keeps its status and the first 300
        // characters of the body, which bounds the dialog's text. An exception leaves sent false
        // and carries its own text, so both end in the failure dialog.
        sent = answer.isSuccess();
        outcome = sent ? QStringLiteral("Action is successfully completed")
                       : QStringLiteral("The server refused the path (status %1): %2")
                             .arg(answer.statusCode)
                             .arg(answer.body.left(300));
    } catch (const std::exception &error) {
        outcome = QStringLiteral("The path could not be sent: ") + rowErrorText(error);
    }
    // By now the post has been made, so a screen closed meanwhile loses just the notice and not
    // the request.
    if (!context)
        co_return;
    if (sent)
        GlobalStates::customSnackBar(context, outcome, kRowGreen);
    else
        {
            auto told = showRowFailure(context, outcome);
            co_await std::move(told);
        }
}

} // namespace ResultRowActions
