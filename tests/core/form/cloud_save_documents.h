/*
 * Builds small in-memory forms: an entity definition, fields with their text controllers, and a
 * document that joins a definition to its values. A test passes the definition into the document,
 * then imitates typing by editing fields by name.
 */
#pragma once

#include "core/document/form_header.h"
#include "core/foundation/text_controller.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"

#include <QStringList>

#include <memory>

// Small documents of a cloud entity for the save tests.


inline std::shared_ptr<EntityDefinition> cloudDefinition(EntityType kind, const QString &path,
                                                    const QStringList &elementNames = {})
{
    auto d = std::make_shared<EntityDefinition>(path, QStringLiteral("fscmRestApi"), kind);
    // Allocated even when no names are given, so the list is then empty rather than null.
    d->elementNames = std::make_shared<EntityDefinition::OptionalTexts>();
    for (const QString &name : elementNames)
        d->elementNames->append(name);
    return d;
}

// A field as the form shows it: a control holding the text, flagged edited when the user typed.
inline std::shared_ptr<MenuFormField> cloudField(const QString &name, const QString &text = {}, bool edited = false)
{
    auto f = std::make_shared<MenuFormField>(name);
    f->textEditingController = std::make_unique<TextController>(text);
    f->isValueChanged = edited;
    return f;
}

inline std::shared_ptr<FormHeader> cloudDocument(std::shared_ptr<EntityDefinition> d, Value values,
                                            FormViewMode mode = FormViewMode::update)
{
    auto doc = FormHeader::withData(std::make_shared<Value>(std::move(values)), std::move(d));
    // The path is read back through the document because the move above left d null.
    doc->entityPath = doc->entityDefinition->entityPath;
    doc->formViewMode = mode;
    return doc;
}

inline void cloudEdit(FormHeader &doc, const QString &name, const QString &text)
{
    // The first field with the name wins and null entries are skipped. A matched field must
    // already have a controller.
    for (const auto &f : *doc.formFields) {
        if (f && f->name == name) {
            f->textEditingController->setText(text);
            f->isValueChanged = true;
            return;
        }
    }
    // A name the form lacks gets a new field, already flagged as edited.
    doc.formFields->push_back(cloudField(name, text, true));
}


