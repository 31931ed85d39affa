/*
 * Builds the body of one form tab and switches between that body, a progress indicator and a
 * status page. The view hands a body factory and a child-tab loader to a ShowFormCubit and
 * connects the cubit's state changes to render, which picks the page of a stacked layout and opens
 * or closes the progress pop-up. Nothing loads until ensureLoaded is called. The refresh flag in
 * ScreenState is shared across the application: ensureLoaded resets it, and render reads it to
 * decide whether a finished load has to run again.
 */
#include "ui/form/form_tab_view.h"

#include "core/document/form_header.h"
#include "core/document/form_session.h"
#include "core/form/form_screen_controller.h"
#include "core/form/form_screen_records.h"
#include "core/foundation/common_utils_values.h"
#include "core/foundation/task.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/shell/device_details.h"
#include "core/shell/dialog_service.h"
#include "core/shell/screen_state.h"
#include "core/shell/shell_services.h"
#include "ui/form/lines_tab_body.h"
#include "ui/form/record_layouts.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/status_views.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QLabel *noElementsLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("noElements"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setContentsMargins(8, 32, 8, 8);
    label->setWordWrap(true);
    label->setStyleSheet(DeviceDetails::headerTextWhite().styleSheet());
    return label;
}


} // namespace

QObject *MainFormFactory::buildWidget(const TabBodyRequest &request)
{
    TabRecords records = FormScreenRecords::tabRecords(request.formHeader.get(), request.formTabTitle);
    // The tab titled "actions", in any letter case, keeps its attachments among its records. The
    // split comes before the layout is chosen, so chooseTabBody judges the records as the body
    // will receive them.
    if (request.formTabTitle.title.toLower() != QLatin1String("actions"))
        FormScreenRecords::splitAttachments(records);
    const FormScreenRecords::TabBody body =
        FormScreenRecords::chooseTabBody(request.formHeader.get(), request.formTabTitle, *records, m_onceSingle);
    // Width and height are passed back unchanged; only the display type comes from the document.
    // This runs before a body is made, so code that reads DeviceDetails while building already
    // finds the new setting.
    if (request.formHeader)
        DeviceDetails::setAll(QSizeF(DeviceDetails::metrics().deviceWidth, DeviceDetails::metrics().deviceHeight),
                              request.formHeader->searchResultDisplayType);
    const RecordContext context{.formHeader = request.formHeader,
                                .topLevelFormHeader = m_topLevel,
                                .formTabTitle = request.formTabTitle,
                                .appInstance = request.appInstance,
                                .menuPath = request.menuPath,
                                .linksAsButtons = m_linksAsButtons};
    QWidget *widget = nullptr;
    switch (body) {
    case FormScreenRecords::TabBody::noElements:
        widget = noElementsLabel(FormScreenRecords::noElementsText(request.formTabTitle), m_host);
        break;
    case FormScreenRecords::TabBody::nonFormPage:
        widget = new NonFormPage(context, *records, m_host);
        break;
    case FormScreenRecords::TabBody::singleRecord:
        widget = makeSingleRecordTabBody(context, *records, m_host);
        break;
    case FormScreenRecords::TabBody::lines:
        // The lines body takes the records over, while the other layouts only get a reference to
        // them. Nothing below may read records after this move.
        widget = makeLinesTabBody(context, std::move(records), m_host);
        break;
    }
    // Indexed by the numeric value of the enum, so the order must match the declaration of
    // TabBody. A new kind needs both a name here and a case above, otherwise widget is still null
    // when the property is set.
    static const char *const names[] = {"noElements", "nonFormPage", "singleRecord", "lines"};
    widget->setProperty("tabBody", QString::fromLatin1(names[static_cast<int>(body)]));
    return widget;
}

QObject *MainFormFactory::withMargin(QObject *body, double margin)
{
    auto *inner = qobject_cast<QWidget *>(body);
    if (!inner)
        return body;
    auto *frame = new QWidget(m_host);
    frame->setObjectName(QStringLiteral("tabBodyMargin"));
    auto *layout = new QVBoxLayout(frame);
    const int m = qRound(margin);
    layout->setContentsMargins(m, m, m, m);
    layout->addWidget(inner);
    return frame;
}

FormTabView::FormTabView(FormScreenController &screen, FormTabTitle tab, bool isRefreshed, QWidget *parent)
    : QWidget(parent), m_tab(std::move(tab)), m_bodies(this, true)
{
    setObjectName(QStringLiteral("formTabView_") + m_tab.title);
    m_bodies.setTopLevelFormHeader(screen.setup().formHeader);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const std::shared_ptr<FormHeader> document = screen.shownDocument();
    // For a tab the session does not list, the constructor stops here: the cubit, the stack and
    // the progress page stay null, and ensureLoaded relies on that null cubit to do nothing.
    if (!screen.session()->hasTab(m_tab.title)) {
        outer->addWidget(noElementsLabel(FormScreenRecords::notListedText(m_tab), this));
        outer->addStretch(1);
        return;
    }
    const EntityDefinition *definition = document ? document->entityDefinition.get() : nullptr;
    // True for a cloud screen, and otherwise for a local entity or an entity type that has REST
    // data. Without a document the definition is null and only the cloud setting counts.
    const bool restRoad = screen.setup().isCloud
        || (definition && (definition->entityType == EntityType::local
                           || CommonUtils::entityHasRestData(definition->entityType)));
    if (restRoad && document)
        CacheState::instance().allActiveOpenForms.insert(m_tab.title, document);

    // The screen's own path wins, then the document's, then an empty one, so the cubit is given a
    // path object in each case.
    std::shared_ptr<MenuPath> menuPath = screen.setup().menuPath;
    if (!menuPath && document)
        menuPath = document->menuPath;
    if (!menuPath)
        menuPath = std::make_shared<MenuPath>();
    // The callback is stored in the cubit's setup and may be called after the screen controller is
    // gone; the guarded pointer turns such a call into a no-op.
    QPointer<FormScreenController> controller(&screen);
    ShowFormCubit::Setup setup{.appInstance = screen.setup().appInstance,
                               .screenContext = this,
                               .formHeader = document,
                               .formTabTitle = m_tab,
                               .isRefreshed = isRefreshed,
                               .menuPath = menuPath,
                               .screenData = std::nullopt,
                               .refreshScreen = [controller] {
                                   if (controller)
                                       controller->refreshScreen();
                               },
                               .initialState = ShowFormCubit::initialStateFor(isRefreshed),
                               .formViewMode = document ? document->formViewMode : std::nullopt};
    m_cubit = new ShowFormCubit(std::move(setup), m_bodies, m_childTabs, this);

    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    m_progress = new ShowCircularProgressIndicator(std::nullopt, holder);
    m_progress->setObjectName(QStringLiteral("tabProgress"));
    m_stack->addWidget(m_progress);
    outer->addWidget(holder);
    // Connected only after the stack and the progress page exist, because render uses both without
    // checking them.
    connect(m_cubit, &ShowFormCubit::stateChanged, this, &FormTabView::render);
}

FormTabView::~FormTabView()
{
    closeProgress();
}

// Later calls do nothing, so showing the tab again does not reload it. The shared flag is set to
// inactive before the load, so that an inProgress left from earlier does not make render load a
// second time.
void FormTabView::ensureLoaded()
{
    if (!m_cubit || m_loadStarted)
        return;
    m_loadStarted = true;
    ScreenState::instance().isFormRefreshed = FormRefreshStatus::inactive;
    task::detach(m_cubit->loadForm());
}

void FormTabView::closeProgress()
{
    if (m_popUp) {
        m_popUp->close();
        m_popUp.reset();
    }
}

// Makes a widget the current page. The previous body is removed and deleted later rather than at
// once, since the change may have been started by code still running inside it. When the same
// widget is reported again, it is neither removed nor added twice.
void FormTabView::showBody(QObject *body)
{
    auto *widget = qobject_cast<QWidget *>(body);
    if (!widget)
        return;
    if (m_body && m_body != widget) {
        m_stack->removeWidget(m_body);
        m_body->deleteLater();
    }
    if (m_stack->indexOf(widget) < 0)
        m_stack->addWidget(widget);
    m_body = widget;
    m_stack->setCurrentWidget(widget);
}

void FormTabView::render(const ShowFormState &state)
{
    ShellNotices *notices = ShellServices::notices();
    if (std::holds_alternative<ShowFormInitial>(state) || std::holds_alternative<ShowFormLoading>(state)
        || std::holds_alternative<ShowFormRefresh>(state)) {
        m_stack->setCurrentWidget(m_progress);
    } else if (const auto *loaded = std::get_if<ShowFormLoaded>(&state)) {
        ScreenState &screens = ScreenState::instance();
        // A refresh that is in progress when a load finishes calls for one more load. The flag
        // moves to completed first: the next loaded state then finds completed and shows its body,
        // where an unchanged flag would start load after load.
        if (screens.isFormRefreshed == FormRefreshStatus::inProgress) {
            screens.isFormRefreshed = FormRefreshStatus::completed;
            m_stack->setCurrentWidget(m_progress);
            task::detach(m_cubit->loadForm());
            return;
        }
        showBody(loaded->formView);
    } else if (const auto *updated = std::get_if<ShowFormUpdated>(&state)) {
        closeProgress();
        showBody(updated->formView);
        if (notices)
            notices->showSheet(this, SheetRequest{.text = updated->message, .color = KitStyle::green});
    } else if (const auto *fetching = std::get_if<ShowFormFetchingNewData>(&state)) {
        showBody(fetching->formView);
        // An earlier pop-up is closed before its handle is replaced, so two fetches in a row do
        // not stack their pop-ups.
        closeProgress();
        m_popUp = DialogServices::dialogs().showProgressPopUp(
            this, QStringLiteral("This message will be removed after the process is completed"));
    } else if (const auto *completed = std::get_if<ShowFormFetchingNewDataCompleted>(&state)) {
        closeProgress();
        showBody(completed->formView);
    } else if (const auto *failed = std::get_if<ShowFormFetchingNewDataError>(&state)) {
        closeProgress();
        showBody(failed->formView);
        // Without a notice service the text is dropped, but the body is still shown.
        if (notices)
            notices->showSheet(this, SheetRequest{.text = failed->error, .color = KitStyle::deepOrange});
    } else {
        // Reached by the error state and by states not named above. The status page is made on
        // first need and then stays in the stack, so it can be shown again without being added
        // twice.
        closeProgress();
        if (!m_status) {
            m_status = std::holds_alternative<ShowFormError>(state) ? static_cast<QWidget *>(new ShowErrorStatus())
                                                                      : new ShowUnKnownStatus();
            m_status->setObjectName(QStringLiteral("tabStatus"));
            m_stack->addWidget(m_status);
        }
        m_stack->setCurrentWidget(m_status);
    }
}
