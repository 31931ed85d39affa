#pragma once

#include <memory>

class FormHeader;

namespace FormDocumentCopy {

// A copy that shares nothing the user can edit with its source: new value and change maps, new
// child documents and lines (copied the same way), new field objects with their own text holders
// and new validation conditions. The entity definition, menu path, record actions and the parent
// copy are metadata and stay shared. Turning a copy into a new record therefore never alters the
// source, which may be the document a cache or another screen holds.
[[nodiscard]] std::shared_ptr<FormHeader> deepCopy(const FormHeader &source);

} // namespace FormDocumentCopy
