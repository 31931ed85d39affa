#pragma once

#include "core/document/form_header.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QStringList>

#include <cstddef>
#include <memory>

// Small documents of a cloud entity for the save tests.


inline std::shared_ptr<EntityDefinition> cloudDefinition(EntityType kind, const QString &path,
                                                    const QStringList &elementNames = {})
{
    auto d = std::make_shared<EntityDefinition>(path, QStringLiteral("fscmRestApi"), kind);
    d->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const QString &name : elementNames)
        d->elementNames->append(name);
    return d;
}

// A field as the form's metadata has it; the text it shows belongs to the document it is put in.
inline std::shared_ptr<MenuFormField> cloudField(const QString &name)
{
    return std::make_shared<MenuFormField>(name);
}

// A field put into the document as the form shows it: the document holds its text; flagged
// edited when the user typed.
inline std::shared_ptr<MenuFormField> cloudAddField(FormHeader &doc, const QString &name, const QString &text = {},
                                                    bool edited = false)
{
    auto f = cloudField(name);
    doc.formFields->push_back(f);
    doc.fieldTexts->setText(*f, text);
    doc.fieldTexts->setChanged(*f, edited);
    return f;
}

// The text the document shows in its field at `index`.
inline QString cloudText(const FormHeader &doc, std::size_t index)
{
    return doc.fieldTexts->text(*doc.formFields->at(index));
}

inline std::shared_ptr<FormHeader> cloudDocument(std::shared_ptr<EntityDefinition> d, Value values,
                                            FormViewMode mode = FormViewMode::update)
{
    auto doc = FormHeader::withData(std::make_shared<Value>(std::move(values)), std::move(d));
    doc->entityPath = doc->entityDefinition->entityPath;
    doc->formViewMode = mode;
    return doc;
}

inline void cloudEdit(FormHeader &doc, const QString &name, const QString &text)
{
    for (const auto &f : *doc.formFields) {
        if (f && f->name == name) {
            doc.fieldTexts->setText(*f, text);
            doc.fieldTexts->setChanged(*f);
            return;
        }
    }
    cloudAddField(doc, name, text, true);
}


