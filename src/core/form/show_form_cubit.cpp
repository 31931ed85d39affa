/*
 * Drives what one form tab shows. loadForm reports Loading, swaps in a child document if the tab
 * is not the document's own, builds the body and reports Loaded. The document in m_setup and the
 * body in m_formView are shared by these steps, so the child must be in place before the body is
 * built. State changes go through emitState, which filters repeats. Exceptions from the steps rise
 * to loadForm, which turns them into the error state.
 */
#include "core/form/show_form_cubit.h"

#include "core/document/form_header.h"
#include "core/shell/device_details.h"
#include "core/metadata/cache_state.h"
#include "core/shell/screen_state.h"

#include <stdexcept>
#include <type_traits>

namespace {

// The last branch takes whatever type is not listed above it, so a state added to the variant
// needs its own branch or it reports the name of the last one.
template <typename T>
constexpr const char *showFormNameOf()
{
    if constexpr (std::is_same_v<T, ShowFormInitial>)
        return "ShowFormInitial";
    else if constexpr (std::is_same_v<T, ShowFormRefresh>)
        return "ShowFormRefresh";
    else if constexpr (std::is_same_v<T, ShowFormLoading>)
        return "ShowFormLoading";
    else if constexpr (std::is_same_v<T, ShowFormLoaded>)
        return "ShowFormLoaded";
    else if constexpr (std::is_same_v<T, ShowFormUpdated>)
        return "ShowFormUpdated";
    else if constexpr (std::is_same_v<T, ShowFormError>)
        return "ShowFormError";
    else if constexpr (std::is_same_v<T, ShowFormFetchingNewData>)
        return "ShowFormFetchingNewData";
    else if constexpr (std::is_same_v<T, ShowFormFetchingNewDataCompleted>)
        return "ShowFormFetchingNewDataCompleted";
    else
        return "ShowFormFetchingNewDataError";
}

// "Basics" matches in any letter case, while the document's name must match exactly. Without a
// document only an empty title or "basics" counts as its own tab.
bool isDocumentsOwnTab(const FormTabTitle &tab, const FormHeader *document)
{
    return tab.title.isEmpty() || tab.title.toLower() == QLatin1String("basics")
        || (document && document->name && tab.title == *document->name);
}

} // namespace

QString stateName(const ShowFormState &state)
{
    return std::visit([](const auto &s) { return QString::fromLatin1(showFormNameOf<std::decay_t<decltype(s)>>()); }, state);
}

// m_state is read from m_setup, since setup has been moved from by then; m_setup must therefore
// stay declared before m_state. Nothing is signalled here.
ShowFormCubit::ShowFormCubit(Setup setup, TabBodyFactory &bodies, ChildTabLoader &childTabs, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_bodies(bodies), m_childTabs(childTabs),
      m_state(m_setup.initialState)
{
}

ShowFormState ShowFormCubit::initialStateFor(bool formIsRefreshed)
{
    ScreenState &s = ScreenState::instance();
    // Setting inProgress claims the refresh: the next call finds another status and answers
    // Initial, so one request refreshes one tab.
    if (formIsRefreshed && s.isFormRefreshed == FormRefreshStatus::refresh) {
        s.isFormRefreshed = FormRefreshStatus::inProgress;
        return ShowFormRefresh{};
    }
    return ShowFormInitial{};
}

void ShowFormCubit::emitState(ShowFormState state)
{
    // The first state is signalled even when it equals the initial one, because listeners have not
    // heard of it yet. After that, a second Loading in a row is dropped.
    if (m_emitted && state == m_state)
        return;
    m_state = std::move(state);
    m_emitted = true;
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<void> ShowFormCubit::loadForm(bool)
{
    // The controller can be destroyed while the child tab loads. The guarded pointer turns null
    // then, and it is tested before members are touched again, in the error path too.
    QPointer<ShowFormCubit> self(this);
    emitShowFormLoading();
    try {
        if (!isDocumentsOwnTab(m_setup.formTabTitle, m_setup.formHeader.get()))
            co_await loadChildTab();
        if (!self)
            co_return;
        QObject *body = getFormWidget();
        emitState(ShowFormLoaded{body});
    } catch (const std::exception &) {
        if (self)
            self->emitState(ShowFormError{});
    }
}

QCoro::Task<void> ShowFormCubit::loadChildTab()
{
    if (!m_setup.formViewMode)
        throw std::invalid_argument("a child tab is loaded in a form mode");
    QPointer<ShowFormCubit> self(this);
    // Local copies, because the members may be gone or changed when the loader answers.
    const std::shared_ptr<FormHeader> parent = m_setup.formHeader;
    const FormTabTitle tab = m_setup.formTabTitle;
    std::shared_ptr<FormHeader> child =
        co_await m_childTabs.getDataForOthersTab(m_setup.appInstance, parent, *m_setup.formViewMode, tab);
    // Without a child document m_setup stays as it was, and the body is built from the document
    // already there.
    if (!self || !child)
        co_return;
    const std::shared_ptr<FormHeader> &copy = child->parentFormCopy;
    // A parent copy that already holds values is kept. Otherwise the child gets a copy of the
    // parent with a fresh, empty set of child forms, so the parent's children do not come along.
    if (parent && (!copy || !copy->formData || copy->formData->empty())) {
        std::shared_ptr<FormHeader> parentCopy = FormHeader::withCopy(*parent);
        parentCopy->childForms = std::make_shared<ChildForms>();
        child->parentFormCopy = std::move(parentCopy);
    }
    // Registered before the move below, which leaves child null.
    CacheState::instance().allActiveOpenForms.insert(tab.title, child);
    m_setup.formHeader = std::move(child);
}

QObject *ShowFormCubit::buildWidget()
{
    if (!m_setup.menuPath)
        throw std::invalid_argument("a tab body is built for a menu path");
    QObject *body = m_bodies.buildWidget(TabBodyRequest{m_setup.formHeader, m_setup.screenData, m_setup.appInstance,
                                                        m_setup.menuPath, m_setup.formTabTitle});
    if (!body)
        throw std::runtime_error("no tab body was made");
    return body;
}

QObject *ShowFormCubit::getFormWidget(bool)
{
    // Stored before the margin is added, so a tab without a document keeps the plain body.
    m_formView = buildWidget();
    FormHeader *document = m_setup.formHeader.get();
    if (!document)
        return m_formView;
    if (document->searchResultDisplayType != SearchResultDisplayType::LIST) {
        // The width must exceed 600: at 600 the margin is 8, at 601 it is the default font size.
        // List displays get no margin.
        const double margin = DeviceDetails::metrics().deviceWidth > 600 ? DeviceDetails::defaultFontSize() : 8;
        // The wrapped body replaces the plain one, so a later fetching state shows it with its
        // margin.
        m_formView = m_bodies.withMargin(m_formView, margin);
        if (!m_formView)
            throw std::runtime_error("no tab body was made");
    }
    // Cleared only after the body is complete; a throw above leaves the flag as it was.
    document->isDataReloaded = false;
    return m_formView;
}

void ShowFormCubit::emitShowFormLoading()
{
    emitState(ShowFormLoading{});
}

// A state that shows a body needs one: without it the tab shows the error view instead.
void ShowFormCubit::emitShowFormLoaded(QObject *formView)
{
    emitState(formView ? ShowFormState(ShowFormLoaded{formView}) : ShowFormError{});
}

void ShowFormCubit::emitShowFormUpdated(QObject *formView, const QString &message)
{
    emitState(formView ? ShowFormState(ShowFormUpdated{formView, message, {}}) : ShowFormError{});
}

void ShowFormCubit::emitShowFormFetchingNewData()
{
    // Uses the body built last. The guarded pointer is null before the first build and after the
    // UI destroys the body, and both cases give the error state.
    emitState(m_formView ? ShowFormState(ShowFormFetchingNewData{m_formView, {}}) : ShowFormError{});
}

void ShowFormCubit::emitShowFormFetchingNewDataCompleted(QObject *formView)
{
    // The fresh identity makes this state unequal to the previous one, so two completions with the
    // same body are both signalled.
    emitState(formView ? ShowFormState(ShowFormFetchingNewDataCompleted{formView, {}}) : ShowFormError{});
}

void ShowFormCubit::emitShowFormFetchingNewDataError(QObject *formView, const QString &error)
{
    emitState(formView ? ShowFormState(ShowFormFetchingNewDataError{formView, error, {}}) : ShowFormError{});
}
