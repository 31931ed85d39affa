#include "core/form/form_pending_edits.h"

#include "core/document/form_field_texts.h"
#include "core/document/form_header.h"
#include "core/form/field_value_updates.h"
#include "core/metadata/menu_form_field.h"

#include <set>

namespace FormPendingEdits {

namespace {

// A line as its tab's items made it: no text written since (the build wrote each text into the
// line's record, so none differs from it), no changed values, no child or line documents below.
// Such a line holds no edit, and is passed over without reading its fields: Back on View Data of
// 10,000 lines read 90,000 texts and record values on the window's thread first.
bool untouchedLine(const FormHeader &document)
{
    return document.textHoldersWhenMade && document.fieldTexts
        && document.fieldTexts->holdersHandedOut() == *document.textHoldersWhenMade
        && (!document.changedData || document.changedData->empty())
        && (!document.formLines || document.formLines->empty())
        && (!document.childForms || document.childForms->empty());
}

void collect(const FormHeader &document, const std::string &path, Value &out, std::set<const FormHeader *> &seen)
{
    if (untouchedLine(document))
        return;
    if (!seen.insert(&document).second)
        return;
    Value own = Value::object();
    if (document.changedData && document.changedData->is_object())
        for (auto it = document.changedData->begin(); it != document.changedData->end(); ++it)
            if (!QString::fromStdString(it.key()).startsWith(QLatin1String("http")) && !it.value().is_null())
                own["changed"][it.key()] = it.value();
    if (document.formFields)
        for (const auto &field : *document.formFields) {
            if (!field || !field->isValueChanged || !field->name)
                continue;
            const QString text = document.fieldTexts->text(*field);
            // A default the form filled in is not an edit of the user's.
            if (field->defaultValue && text == *field->defaultValue)
                continue;
            if (text != FormFieldUpdate::recordValue(document, *field->name).value_or(QString()))
                own["typed"][toStd(*field->name)] = toStd(text);
        }
    if (!own.empty())
        out[path] = std::move(own);
    if (document.formLines)
        for (std::size_t i = 0; i < document.formLines->size(); ++i)
            if (const auto &line = (*document.formLines)[i])
                collect(*line, path + "/" + std::to_string(i), out, seen);
    if (document.childForms)
        for (const auto &[key, child] : *document.childForms)
            if (child)
                collect(*child, path + "/" + toStd(key), out, seen);
}

} // namespace

Value of(const FormHeader &document)
{
    Value out = Value::object();
    std::set<const FormHeader *> seen;
    collect(document, "", out, seen);
    return out;
}

} // namespace FormPendingEdits
