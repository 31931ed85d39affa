/*
 * Answers the document behind a child tab, straight from the parent's child forms when it already
 * holds data and through a fetch otherwise. The public call hands a copy of the fetch function to
 * a static coroutine, which finds the child, awaits its data, stores it, runs the child's scripts
 * and then fills its select lists. The child header is shared with the parent's child forms, so
 * data stored here is what the next showing of the tab finds.
 */
#include "core/form/form_screen_other_tab.h"

#include "core/document/form_header.h"
#include "core/record/rest_cloud.h"
#include "core/lov/init_lov_values.h"
#include "core/metadata/entity_definition.h"
#include "core/rules/js_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOtherTab, "pontum.form.othertab")

namespace {

// An empty object or list counts as no data, just like null. A child whose fetch brought back {}
// is therefore fetched again the next time its tab is shown.
bool holdsData(const std::shared_ptr<FormHeader> &child)
{
    return child && child->formData && !child->formData->is_null() && !child->formData->empty();
}

// The RestCloud object is a local of this coroutine's frame, so it stays alive until the fetch it
// started has finished.
QCoro::Task<Value> fetchThroughRestCloud(std::shared_ptr<FormHeader> parent, std::shared_ptr<FormHeader> child,
                                         QString childName, std::shared_ptr<AppInstance> appInstance)
{
    const RestCloud cloud(std::move(parent), std::move(child), std::move(childName), std::move(appInstance));
    QCoro::Task<Value> fetching = cloud.getAndSetCloudEntityDataAsMap();
    co_return co_await std::move(fetching);
}

} // namespace

FormScreenOtherTabLoader::FormScreenOtherTabLoader() : m_fetch(&fetchThroughRestCloud) {}

FormScreenOtherTabLoader::FormScreenOtherTabLoader(Fetch fetch) : m_fetch(std::move(fetch)) {}

QString FormScreenOtherTabLoader::childEntityName(const FormHeader &parent, const FormTabTitle &tab)
{
    const EntityDefinition *definition = parent.entityDefinition.get();
    // Without a definition the kind stays unset and matches neither cloud type, which is why the
    // Oracle branch can use the definition without a null check of its own.
    const std::optional<EntityType> kind = definition ? definition->entityType : std::nullopt;
    if (kind == EntityType::sapHanaCloud)
        return QStringLiteral("A_") + tab.key;
    if (kind == EntityType::oracleCloud)
        return definition->entityPath.value_or(QString()) + QLatin1Char('-') + tab.key;
    return tab.key;
}

QCoro::Task<std::shared_ptr<FormHeader>> FormScreenOtherTabLoader::getDataForOthersTab(
    std::shared_ptr<AppInstance> appInstance, std::shared_ptr<FormHeader> formHeader, FormViewMode formViewMode,
    FormTabTitle formTabTitle)
{
    // The work runs in a static frame that owns its inputs: the loader may go while it waits.
    return load(m_fetch, std::move(appInstance), std::move(formHeader), formViewMode, std::move(formTabTitle));
}

QCoro::Task<std::shared_ptr<FormHeader>> FormScreenOtherTabLoader::load(Fetch fetch,
                                                                        std::shared_ptr<AppInstance> appInstance,
                                                                        std::shared_ptr<FormHeader> parent,
                                                                        FormViewMode mode, FormTabTitle tab)
{
    if (!parent || !parent->childForms || !parent->entityDefinition) {
        qCWarning(lcOtherTab) << "tab" << tab.title << "has no parent document with child forms and a definition";
        co_return std::shared_ptr<FormHeader>();
    }
    // The key is tried before the title. A child found by title is used only if it already holds
    // data; a fetch goes only into the child found by key.
    const std::shared_ptr<FormHeader> byName = parent->childForms->value(tab.key);
    if (holdsData(byName)) {
        parent->formViewMode = mode;
        co_return byName;
    }
    const std::shared_ptr<FormHeader> byTitle = parent->childForms->value(tab.title);
    if (holdsData(byTitle)) {
        parent->formViewMode = mode;
        co_return byTitle;
    }
    // Without a child under the tab's name the fetched data would have nowhere to go.
    if (!byName) {
        qCInfo(lcOtherTab) << "tab" << tab.key << "has no child document";
        parent->formViewMode = mode;
        co_return std::shared_ptr<FormHeader>();
    }
    const QString childName = childEntityName(*parent, tab);
    QCoro::Task<Value> fetching = fetch(parent, byName, childName, appInstance);
    Value data = co_await std::move(fetching);
    // The child gets a new value object instead of an overwritten one, so whoever still holds the
    // old form data pointer keeps the old contents.
    byName->formData = std::make_shared<Value>(std::move(data));
    // Only the scripts are guarded: if they throw, the fetched data is kept and the tab still
    // opens. An exception from the fetch above reaches the caller, with the child's data and the
    // parent's view mode untouched.
    try {
        auto running = JsService::runJavaScriptsAsync(byName);
        co_await std::move(running);
    } catch (const std::exception &e) {
        qCWarning(lcOtherTab) << "_getAllCloudElementForOtherTabs 2.1 : " << e.what();
    }
    parent->formViewMode = mode;
    // Runs after the scripts, so the lists are set up on the form data as the scripts left it.
    InitLovValues(byName).set();
    co_return byName;
}
