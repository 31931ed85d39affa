#pragma once

#include "core/form/field_args.h"

#include <QString>

#include <vector>

// One titled panel of the App Actions screen: the buttons (and inputs) of one group.
struct AppActionsPanel {
    QString group;    // the group's enumeration text, "SubListContainerName.OtherActions"
    QString heading;  // its words: " Other Actions "
    std::vector<FieldArgs> fields;
};

// A state of the App Actions state holder. Every emitted state is a new one (states compare by
// identity), so each is shown, also when it carries what the previous one did.
struct AppActionsState {
    enum class Kind {
        Initial,      // at creation and when the panels are (re)built
        Loading,      // the schema check runs
        Loaded,       // panels built, or the schema check done
        Updating,     // an action runs; message: what runs
        Updated,      // an action ended well; message: its result
        UpdateError,  // an action failed; message: why
        Error,        // the panels could not be built; message: why
    };
    Kind kind = Kind::Initial;
    // The holder's panels when the state was emitted; they stay on the page while actions run.
    std::vector<AppActionsPanel> panels;
    QString message;

    [[nodiscard]] bool isBusy() const { return kind == Kind::Loading || kind == Kind::Updating; }
};
