#pragma once

#include "core/form/instance_identity.h"

#include <QMetaType>
#include <QString>

#include <cstddef>
#include <memory>
#include <variant>

class FormHeader;

// What an open form reports to its screens. A controller never emits a state equal to the one
// it holds, so equality decides what reaches the screens: documents compare as documents do
// (their collections by identity), and Loaded and Updated carry the time they were made, which
// makes each of them new.

struct FormHeaderInitial {
    friend bool operator==(const FormHeaderInitial &, const FormHeaderInitial &) { return true; }
};
struct FormHeaderLoading {
    friend bool operator==(const FormHeaderLoading &, const FormHeaderLoading &) { return true; }
};
struct FormHeaderLoaded {
    std::shared_ptr<FormHeader> formHeader;
    StateTime loadedAt = StateTime::now();
    friend bool operator==(const FormHeaderLoaded &a, const FormHeaderLoaded &b);
};
struct FormHeaderRefreshed {
    std::shared_ptr<FormHeader> formHeader;
    friend bool operator==(const FormHeaderRefreshed &a, const FormHeaderRefreshed &b);
};
// The save step's answer. The document may be absent; how the save went is in its status.
struct FormHeaderUpdated {
    std::shared_ptr<FormHeader> formHeader;
    StateTime updatedAt = StateTime::now();
    friend bool operator==(const FormHeaderUpdated &a, const FormHeaderUpdated &b);
};
struct FormHeaderPrinted {
    QString message;
    friend bool operator==(const FormHeaderPrinted &, const FormHeaderPrinted &) = default;
};
struct FormHeaderExported {
    QString message;
    friend bool operator==(const FormHeaderExported &, const FormHeaderExported &) = default;
};
struct FormHeaderEntityDefinitionUpdated {
    bool updated = false;
    friend bool operator==(const FormHeaderEntityDefinitionUpdated &,
                           const FormHeaderEntityDefinitionUpdated &) = default;
};
struct FormHeaderActionInProgress {
    friend bool operator==(const FormHeaderActionInProgress &, const FormHeaderActionInProgress &) { return true; }
};
// message: the user-facing text of what failed.
struct FormHeaderError {
    QString message;
    friend bool operator==(const FormHeaderError &, const FormHeaderError &) = default;
};
// Never equal to another one made separately: a second denial is shown again.
struct FormHeaderAccessDenied {
    InstanceIdentity identity;
    friend bool operator==(const FormHeaderAccessDenied &, const FormHeaderAccessDenied &) = default;
};

using FormHeaderState =
    std::variant<FormHeaderInitial, FormHeaderLoading, FormHeaderLoaded, FormHeaderRefreshed, FormHeaderUpdated,
                 FormHeaderPrinted, FormHeaderExported, FormHeaderEntityDefinitionUpdated,
                 FormHeaderActionInProgress, FormHeaderError, FormHeaderAccessDenied>;

// The state's class name ("FormHeaderLoaded").
[[nodiscard]] QString stateName(const FormHeaderState &state);
// The name and its payload: "FormHeaderError{message: Not found}".
[[nodiscard]] QString toText(const FormHeaderState &state);
// Combines the hashes of what equality compares: the document's hash ^ the time's for Loaded and
// Updated, the message's for the message states, the flag's, 0 for the states without payload
// and for Refreshed.
[[nodiscard]] std::size_t hashOf(const FormHeaderState &state);

Q_DECLARE_METATYPE(FormHeaderState)
