/*
 * Collects the changed field texts of a document tree into one nested map. merge calls itself for
 * lines and child forms, each result going into a map of its own, and the public method stores the
 * finished map on the document. A document "p" with changed field "a" and one child under tab "t"
 * gives {"p": {"a": "1"}, "t": {...}}.
 */
#include "core/document/form_header_utils.h"

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <stdexcept>

namespace {

Value changedValues(const FormHeader &document)
{
    Value values = Value::object();
    if (!document.formFields)
        return values;
    for (const std::shared_ptr<MenuFormField> &field : *document.formFields) {
        // Unchanged fields are skipped before the name check, so only a changed field without a
        // name throws.
        if (!field || !document.fieldTexts->isChanged(*field))
            continue;
        if (!field->name)
            throw std::runtime_error("a changed field of the document has no name");
        values[toStd(*field->name)] = toStd(document.fieldTexts->text(*field));
    }
    return values;
}

void merge(const FormHeader &document, Value &into)
{
    if (!document.entityDefinition || !document.entityDefinition->entityPath)
        throw std::runtime_error("a document without entity path cannot be merged");
    const std::string path = toStd(*document.entityDefinition->entityPath);
    const Value values = changedValues(document);
    if (document.formLines && !document.formLines->empty()) {
        Value lines = Value::array();
        // Reads the entries directly, not through lineAt, so lines not yet made stay unmade. Each
        // still adds an empty map, which keeps positions: a null first line and a merged second
        // give [{}, {...}].
        for (const std::shared_ptr<FormHeader> &line : *document.formLines) {
            Value lineMap = Value::object();
            if (line)
                merge(*line, lineMap);
            lines.push_back(std::move(lineMap));
        }
        Value own = Value::object();
        own["lines"] = std::move(lines);
        for (const auto &[key, v] : values.items())
            own[key] = v;
        into[path] = std::move(own);
    } else {
        into[path] = values;
    }
    if (document.childForms) {
        for (const auto &[key, child] : *document.childForms) {
            Value childMap = Value::object();
            if (child)
                merge(*child, childMap);
            into[toStd(key)] = std::move(childMap);
        }
    }
}

} // namespace

Value FormHeaderUtils::mergeChangedDataForSingleFormSubmission()
{
    if (!m_formHeader)
        throw std::runtime_error("no document to merge");
    Value merged = Value::object();
    merge(*m_formHeader, merged);
    // Stored as a separate copy, and only after merge succeeds; if it throws, the earlier change
    // set stays.
    m_formHeader->changedDataForSingleForm = std::make_shared<Value>(merged);
    return merged;
}
