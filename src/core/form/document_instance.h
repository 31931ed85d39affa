#pragma once

#include <memory>

class AppInstance;
class FormHeader;

// The signed-in instance a document's requests go to when the document has none of its own.
namespace DocumentInstances {

// The instance the document's definition names (by code or name), else the only signed-in
// instance of its kind. Throws std::runtime_error saying what is missing: no definition, no
// instance of the kind signed in, or several of them and none named by the record.
[[nodiscard]] std::shared_ptr<AppInstance> required(const FormHeader &document);

} // namespace DocumentInstances
