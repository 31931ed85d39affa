// The SAP material document override of FormOverrideController.
#include "core/rules/form_override_controller.h"
#include "core/rules/form_override_parts.h"

using namespace FormOverrideParts;

// Only the keys tested below reach the line; other columns of the row are dropped.
QCoro::Task<void> FormOverrideController::sapAMaterialDocumentHeaderOverride()
{
    lines = std::vector<Value>{};
    // A copy is walked because the loop awaits validation halfway through, and the entries must
    // stay in place until it resumes.
    const Value source = row();
    Value line = Value::object();
    for (const auto &[key, v] : source.items()) {
        if (key == "Product") {
            line["Material"] = v;
        } else if (key == "BaseUnit" || key == "MaterialBaseUnit") {
            // Several keys feed EntryUnit, and the one visited last wins. Skipping a null or empty
            // base unit keeps it from erasing a unit already written.
            if (!v.is_null() && !(v.is_string() && v.get_ref<const std::string &>().empty()))
                line["EntryUnit"] = v;
        } else if (key == "PurchaseOrderQuantityUnit") {
            line["EntryUnit"] = v;
        } else if (key == "OrderQuantity") {
            line["QuantityInEntryUnit"] = v;
        } else if (key == "SerialNumberProfile") {
            // Null, empty text and the text "null" mean no profile, so no validation is requested.
            const QString profile = overrideText(&v);
            if (!v.is_null() && profile != QLatin1String("null") && !profile.isEmpty())
                co_await validate(formHeader, QStringLiteral("Product"), std::nullopt, QStringLiteral("SerialNumberProfile"), profile);
            line["SerialNumberProfile"] = v;
        }
    }
    line["PostingDate"] = toStd(postingDate());
    lines->push_back(std::move(line));
}
