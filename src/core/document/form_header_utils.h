#pragma once

#include "core/foundation/value.h"

#include <memory>

class FormHeader;

// Gathers what the user changed on a document, its lines and its child forms into one nested
// map: the document's changed values under its entity path (with "lines", one merged map per
// line, first when it has lines), then each child form's merged map under its tab key.
class FormHeaderUtils {
public:
    explicit FormHeaderUtils(std::shared_ptr<FormHeader> formHeader) : m_formHeader(std::move(formHeader)) {}

    // A new merged map, also stored as the document's changedDataForSingleForm. Throws
    // std::runtime_error for a document without entity definition or path, and for a changed
    // field without a name.
    Value mergeChangedDataForSingleFormSubmission();

private:
    std::shared_ptr<FormHeader> m_formHeader;
};
