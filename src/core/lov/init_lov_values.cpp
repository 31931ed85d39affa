/*
 * Fills LovCache with value lists for the fields of one form. set() takes the names from the
 * entity's form fields or, without any, from the keys of the form data, and lookUp() fetches those
 * that qualify. The tasks are detached, so set() does not wait for their answers; results appear
 * only in LovCache.
 */
#include "core/lov/init_lov_values.h"

#include "core/document/form_header.h"
#include "core/foundation/task.h"
#include "core/lov/lov_cache.h"
#include "core/lov/lov_cloud.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

InitLovValues::InitLovValues(std::shared_ptr<FormHeader> formHeader) : m_formHeader(std::move(formHeader)) {}

void InitLovValues::set()
{
    if (!m_formHeader)
        return;
    const std::shared_ptr<EntityDefinition> definition = m_formHeader->entityDefinition;
    if (definition && definition->formFields && !definition->formFields->isEmpty()) {
        setFromFormFields(definition);
        return;
    }
    const std::shared_ptr<Value> &formData = m_formHeader->formData;
    if (!formData || !formData->is_object() || formData->empty())
        return;
    // A list holds rows, so the names are the keys inside its elements.
    for (const auto &[key, entry] : formData->items()) {
        if (entry.is_array())
            task::detach(checkListElements(definition, entry));
        else
            task::detach(lookUp(definition, QString::fromStdString(key).trimmed(), false));
    }
}

void InitLovValues::setFromFormFields(const std::shared_ptr<EntityDefinition> &definition)
{
    for (const std::shared_ptr<MenuFormField> &field : *definition->formFields) {
        // A field with a path code gets its list from that code when the user opens it.
        if (!field || field->selectPathCode || !field->name)
            continue;
        task::detach(lookUp(definition, field->name->trimmed(), true));
    }
}

// The parameters are taken by value because the detached task can outlive the caller's variables.
// Look-ups are awaited one by one, so a name repeated in a later row finds the list already
// stored.
QCoro::Task<void> InitLovValues::checkListElements(std::shared_ptr<EntityDefinition> definition, Value list)
{
    for (const Value &element : list) {
        if (!element.is_object())
            continue;
        for (const auto &[key, cell] : element.items())
            co_await lookUp(definition, QString::fromStdString(key).trimmed(), false);
    }
}

QCoro::Task<void> InitLovValues::lookUp(std::shared_ptr<EntityDefinition> definition, QString name,
                                        bool withEntityType)
{
    // A cached but empty list does not count, so that name is asked for again.
    if (!CacheState::instance().lovFieldNames.contains(name) || LovCache::hasNonEmptyList(name))
        co_return;
    const std::optional<QString> entityPath = definition ? definition->entityPath : std::nullopt;
    const std::optional<EntityType> entityType = withEntityType && definition ? definition->entityType : std::nullopt;
    LovCloud lovCloud(nullptr, definition, nullptr);
    const std::optional<Value> answer = co_await lovCloud.findLOVValue(name, entityPath, std::nullopt, entityType);
    // Another look-up may have stored a list meanwhile; an empty answer must not replace it.
    const std::optional<Value> cached = LovCache::find(name);
    // An absent answer is stored as null, which a later answer may still replace.
    if (!cached || cached->is_null())
        LovCache::store(name, answer ? *answer : Value(nullptr));
}
