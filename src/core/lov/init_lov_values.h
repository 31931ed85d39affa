#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class EntityDefinition;
class FormHeader;

// Makes sure the select fields of one loaded document find their lists in the list-of-values
// cache under their own (trimmed) field names, where the select controls look. It never asks a
// back end: it takes lists cached by the preload or earlier look-ups, and the built-in lists.
// Made for one call of set() and dropped.
class InitLovValues {
public:
    explicit InitLovValues(std::shared_ptr<FormHeader> formHeader);

    // Starts one look-up per form field that has a configured list and no cached one, and returns
    // at once. A document without form fields has the keys of its form data (and of the maps in
    // its lists) looked up instead. Failures go to the unhandled-error reporter.
    void set();

private:
    void setFromFormFields(const std::shared_ptr<EntityDefinition> &definition);
    // The look-ups hold what they need in their own frames: the InitLovValues may be gone before
    // they finish.
    static QCoro::Task<void> checkListElements(std::shared_ptr<EntityDefinition> definition, Value list);
    static QCoro::Task<void> lookUp(std::shared_ptr<EntityDefinition> definition, QString name, bool withEntityType);

    std::shared_ptr<FormHeader> m_formHeader;
};
