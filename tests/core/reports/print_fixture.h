#pragma once

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/menu_path.h"
#include "core/reports/print_template.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Documents to print: header fields with the texts the form shows, lines under a child form.
namespace print_fixture {

struct FieldSpec {
    QString name;
    std::optional<QString> label;
    QString text;
    bool printable = false;
};

inline std::shared_ptr<MenuFormField> field(const FieldSpec &spec)
{
    auto field = std::make_shared<MenuFormField>(spec.name);
    field->label = spec.label;
    if (spec.printable)
        field->isPrintable = true;
    return field;
}

// A document (or line) with these fields and the texts shown in them.
inline std::shared_ptr<FormHeader> document(const std::vector<FieldSpec> &fields, Value data = Value::object())
{
    auto doc = FormHeader::withData(std::make_shared<Value>(std::move(data)));
    doc->formFields = std::make_shared<FormHeader::Fields>();
    for (const FieldSpec &spec : fields) {
        doc->formFields->push_back(field(spec));
        if (!spec.text.isEmpty())
            doc->fieldTexts->setText(spec.name, spec.text);
    }
    return doc;
}

// Puts the lines under a child form of the given key.
inline void addLines(FormHeader &parent, const QString &key, std::vector<std::shared_ptr<FormHeader>> lines)
{
    auto child = FormHeader::path(key);
    child->formLines = std::make_shared<FormHeader::Lines>(std::move(lines));
    parent.childForms->insert(key, child);
}

// A line of n fields "f1".."fn" labelled "Label 1".., showing "<prefix>-<i>".
inline std::shared_ptr<FormHeader> lineWithFields(int n, const QString &prefix)
{
    std::vector<FieldSpec> specs;
    for (int i = 1; i <= n; ++i)
        specs.push_back({QStringLiteral("f%1").arg(i), QStringLiteral("Label %1").arg(i),
                         QStringLiteral("%1-%2").arg(prefix).arg(i)});
    return document(specs);
}

inline std::shared_ptr<MenuPath> menuPathWithTemplate(std::optional<QString> code)
{
    auto path = std::make_shared<MenuPath>();
    path->label = QStringLiteral("Orders");
    path->printTemplateCode = std::move(code);
    return path;
}

inline std::shared_ptr<PrintTemplate> printTemplate(const char *json)
{
    return std::make_shared<PrintTemplate>(PrintTemplate::fromMap(Value::parse(json)));
}

} // namespace print_fixture
