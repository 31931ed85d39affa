#pragma once

#include "core/form/instance_identity.h"
#include "core/record/record_load_kind.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

// What the screens ask of an open form. The form controller takes them one at a time; the form
// service reads the current one to choose what a load does.
//
// Equality: Fetch, Get and Read are equal to any event of their own kind; Update compares its
// stamp; every other event is equal only to itself (and its copies), so two made separately
// differ.

struct RefreshFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const RefreshFormHeaderEvent &, const RefreshFormHeaderEvent &) = default;
};
// The controller has no handling for it: a reset ends as an unknown event.
struct ResetEntityDefinitionFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const ResetEntityDefinitionFormHeaderEvent &,
                           const ResetEntityDefinitionFormHeaderEvent &) = default;
};
struct UpdateEntityDefinitionFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const UpdateEntityDefinitionFormHeaderEvent &,
                           const UpdateEntityDefinitionFormHeaderEvent &) = default;
};
// Where a save goes: not saved here, the back end's REST road, the update of a stored local-table
// record, or the insert of a new one.
enum class SaveRoad { notSaved, cloud, local, newLocal };

// A save; the road is the one the form's screen chose from its own session (FormScreenSave::
// chooseSaveRoad), so every save names where it goes. The stamp is the document's updateRequestedAt
// when the screen asked for it.
struct UpdateFormHeaderEvent {
    explicit UpdateFormHeaderEvent(SaveRoad road, std::optional<QDateTime> updateRequestedAt = std::nullopt)
        : updateRequestedAt(std::move(updateRequestedAt)), road(road)
    {
    }
    std::optional<QDateTime> updateRequestedAt;
    SaveRoad road;
    friend bool operator==(const UpdateFormHeaderEvent &, const UpdateFormHeaderEvent &) = default;
};
struct CopyToNewFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const CopyToNewFormHeaderEvent &, const CopyToNewFormHeaderEvent &) = default;
};
struct ExportFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const ExportFormHeaderEvent &, const ExportFormHeaderEvent &) = default;
};
struct ShareFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const ShareFormHeaderEvent &, const ShareFormHeaderEvent &) = default;
};
struct PrintFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const PrintFormHeaderEvent &, const PrintFormHeaderEvent &) = default;
};
struct CopyFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const CopyFormHeaderEvent &, const CopyFormHeaderEvent &) = default;
};
struct CreateFormHeaderEvent {
    InstanceIdentity identity;
    friend bool operator==(const CreateFormHeaderEvent &, const CreateFormHeaderEvent &) = default;
};
struct FetchFormHeaderEvent {
    friend bool operator==(const FetchFormHeaderEvent &, const FetchFormHeaderEvent &) { return true; }
};
struct GetFormHeaderEvent {
    friend bool operator==(const GetFormHeaderEvent &, const GetFormHeaderEvent &) { return true; }
};
struct ReadFormHeaderEvent {
    friend bool operator==(const ReadFormHeaderEvent &, const ReadFormHeaderEvent &) { return true; }
};

// In declaration order; events of different kinds are never equal.
using FormHeaderEvent =
    std::variant<RefreshFormHeaderEvent, ResetEntityDefinitionFormHeaderEvent, UpdateEntityDefinitionFormHeaderEvent,
                 UpdateFormHeaderEvent, CopyToNewFormHeaderEvent, ExportFormHeaderEvent, ShareFormHeaderEvent,
                 PrintFormHeaderEvent, CopyFormHeaderEvent, CreateFormHeaderEvent, FetchFormHeaderEvent,
                 GetFormHeaderEvent, ReadFormHeaderEvent>;

// The event's class name ("GetFormHeaderEvent").
[[nodiscard]] QString eventName(const FormHeaderEvent &event);
// "ReadFormHeaderEvent{}" and the like for Read, Get, Fetch, Copy and CopyToNew; the generic
// object text "Instance of '<name>'" for the others.
[[nodiscard]] QString toText(const FormHeaderEvent &event);
// 0 for Fetch, Get and Read; the stamp's hash for Update; the identity's hash otherwise.
[[nodiscard]] std::size_t hashOf(const FormHeaderEvent &event);
// What a load for the event is for: create, copy and copy to new; every other event (and none)
// reads the record as it is.
[[nodiscard]] RecordLoadKind recordLoadKind(const std::optional<FormHeaderEvent> &event);
