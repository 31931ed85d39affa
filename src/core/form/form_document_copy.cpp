/*
 * Copies a whole document tree. Children and lines are copied by calling deepCopy again, fields
 * and conditions one by one, and the new collections then go into a single construction of the
 * copy. The recursion needs a tree without cycles: a child or line leading back to its ancestor
 * would never end.
 */
#include "core/form/form_document_copy.h"

#include "core/document/form_header.h"
#include "core/form/form_validation.h"
#include "core/metadata/menu_form_field.h"

namespace FormDocumentCopy {
namespace {

// A null source stays null, so a document without values does not turn into one with an empty map.
std::shared_ptr<Value> copiedMap(const std::shared_ptr<Value> &source)
{
    return source ? std::make_shared<Value>(*source) : nullptr;
}

} // namespace

std::shared_ptr<FormHeader> deepCopy(const FormHeader &source)
{
    // Made even when the source has no children; lines, fields and conditions are treated alike,
    // so the copy is given empty collections instead of null ones.
    auto children = std::make_shared<ChildForms>();
    if (source.childForms) {
        for (const auto &[key, child] : *source.childForms)
            children->insert(key, child ? deepCopy(*child) : nullptr);
    }
    auto lines = std::make_shared<FormHeader::Lines>();
    if (source.formLines) {
        // A null line is kept as null instead of being skipped, so the third line of the source is
        // still the third line of the copy.
        for (const auto &line : *source.formLines)
            lines->push_back(line ? deepCopy(*line) : nullptr);
    }
    auto fields = std::make_shared<FormHeader::Fields>();
    if (source.formFields) {
        for (const auto &field : *source.formFields)
            fields->push_back(field ? std::make_shared<MenuFormField>(MenuFormField::withCopy(*field)) : nullptr);
    }
    auto conditions = std::make_shared<FormHeader::ValidationConditions>();
    if (source.formValidationConditions) {
        for (const auto &condition : *source.formValidationConditions)
            conditions->push_back(condition ? std::make_shared<FormValidationCondition>(*condition) : nullptr);
    }

    // Missing change maps become empty maps here, while missing value maps stay null. The parent
    // copy is handed on as it stands, so a copied child refers to the same parent copy as its
    // source and not to the new document.
    std::shared_ptr<FormHeader> copy = FormHeader::allParams({
        .name = source.name,
        .entityPath = source.entityPath,
        .fullEntityPath = source.fullEntityPath,
        .module = source.module,
        .formData = copiedMap(source.formData),
        .formHeaderData = copiedMap(source.formHeaderData),
        .status = source.status,
        .statusMessage = source.statusMessage,
        .entityDefinition = source.entityDefinition,
        .changedData = source.changedData ? copiedMap(source.changedData) : std::make_shared<Value>(Value::object()),
        .changedDataForSingleForm = source.changedDataForSingleForm ? copiedMap(source.changedDataForSingleForm)
                                                                    : std::make_shared<Value>(Value::object()),
        .childForms = children,
        .formLines = lines,
        // The copy's lines left for later are made from the copy's own items.
        .lineMaker = source.lineMaker,
        .parentFormCopy = source.parentFormCopy,
        .formEntityActions = source.formEntityActions
            ? std::make_shared<FormHeader::EntityActions>(*source.formEntityActions)
            : std::make_shared<FormHeader::EntityActions>(),
        .formFields = fields,
        .formViewMode = source.formViewMode,
        .formValidationType = source.formValidationType,
        .formValidationConditions = conditions,
        .menuPath = source.menuPath,
        .addedFromHeaderData = source.addedFromHeaderData,
        .formFunctions = source.formFunctions,
        .fieldTexts = source.fieldTexts->copy(),
    });
    // These members are not among the parameters above and are carried over by hand. A member
    // added to FormHeader must be listed here or there, otherwise the copy silently keeps its
    // default.
    copy->parentPath = source.parentPath;
    copy->links = source.links;
    copy->primaryId = source.primaryId;
    copy->isDataReloaded = source.isDataReloaded;
    copy->loadFromLocalDb = source.loadFromLocalDb;
    copy->searchResultDisplayType = source.searchResultDisplayType;
    copy->isExpanded = source.isExpanded;
    copy->newElementId = source.newElementId;
    copy->updateRequestedAt = source.updateRequestedAt;
    return copy;
}

} // namespace FormDocumentCopy
