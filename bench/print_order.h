/*
 * Builds a tree of FormHeader objects from fixed wording and counters, so the same `lines` gives
 * the same texts: the order on top holds the header fields, and one child form under it holds the
 * lines.
 */
#pragma once

// The document the print benchmarks print: an order of eight header fields and `lines` lines of
// seven cells each, made as a loaded form makes it.
#include "core/document/form_header.h"
#include "core/metadata/menu_form_field.h"

#include <memory>

namespace bench {

inline std::shared_ptr<FormHeader> printedOrder(int lines)
{
    // The key is the one the print benchmark's page header and footer templates name as
    // {{OrderNumber}}.
    auto doc = FormHeader::withData(std::make_shared<Value>(Value{{"OrderNumber", "PO-1001"}}));
    doc->name = QStringLiteral("Order A");
    doc->formFields = std::make_shared<FormHeader::Fields>();
    for (int f = 1; f <= 8; ++f) {
        auto field = std::make_shared<MenuFormField>(QStringLiteral("h%1").arg(f));
        field->label = QStringLiteral("Header %1").arg(f);
        doc->formFields->push_back(field);
        // Texts are filed by field name, not label: h3 gets "Header value 3".
        doc->fieldTexts->setText(*field->name, QStringLiteral("Header value %1").arg(f));
    }
    auto rows = std::make_shared<FormHeader::Lines>();
    for (int i = 1; i <= lines; ++i) {
        auto line = FormHeader::withData(std::make_shared<Value>(Value::object()));
        // Names f1 to f7 repeat on every line, so each line has its own fields and texts; 200
        // lines make 1,400 cells.
        line->formFields = std::make_shared<FormHeader::Fields>();
        for (int f = 1; f <= 7; ++f) {
            auto field = std::make_shared<MenuFormField>(QStringLiteral("f%1").arg(f));
            field->label = QStringLiteral("Column %1").arg(f);
            line->formFields->push_back(field);
            line->fieldTexts->setText(*field->name, QStringLiteral("Line %1 cell %2").arg(i).arg(f));
        }
        rows->push_back(line);
    }
    auto child = FormHeader::path(QStringLiteral("lines"));
    // With `lines` at 0 this is an empty list, not null.
    child->formLines = rows;
    doc->childForms->insert(QStringLiteral("lines"), child);
    return doc;
}

} // namespace bench
