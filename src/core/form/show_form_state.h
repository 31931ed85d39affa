#pragma once

#include "core/form/instance_identity.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <variant>

// What one tab of an open form shows. The tab body (formView) is the UI's widget, seen here only
// as a QObject that may be destroyed by its owner; states that show a body always carry one.
//
// Equality: Initial, Refresh, Loading and Error are one constant each (always equal to their
// own kind); Loaded compares its body; the states of a request made from inside the tab are
// equal only to themselves, so each one reaches the tab.

struct ShowFormInitial {
    friend bool operator==(const ShowFormInitial &, const ShowFormInitial &) { return true; }
};
struct ShowFormRefresh {
    friend bool operator==(const ShowFormRefresh &, const ShowFormRefresh &) { return true; }
};
struct ShowFormLoading {
    friend bool operator==(const ShowFormLoading &, const ShowFormLoading &) { return true; }
};
struct ShowFormLoaded {
    QPointer<QObject> formView;
    friend bool operator==(const ShowFormLoaded &a, const ShowFormLoaded &b) { return a.formView == b.formView; }
};
// A new body after a request, with a notice for the user.
struct ShowFormUpdated {
    QPointer<QObject> formView;
    QString message;
    InstanceIdentity identity;
    friend bool operator==(const ShowFormUpdated &a, const ShowFormUpdated &b) { return a.identity == b.identity; }
};
struct ShowFormError {
    friend bool operator==(const ShowFormError &, const ShowFormError &) { return true; }
};
struct ShowFormFetchingNewData {
    QPointer<QObject> formView;
    InstanceIdentity identity;
    friend bool operator==(const ShowFormFetchingNewData &a, const ShowFormFetchingNewData &b)
    {
        return a.identity == b.identity;
    }
};
struct ShowFormFetchingNewDataCompleted {
    QPointer<QObject> formView;
    InstanceIdentity identity;
    friend bool operator==(const ShowFormFetchingNewDataCompleted &a, const ShowFormFetchingNewDataCompleted &b)
    {
        return a.identity == b.identity;
    }
};
struct ShowFormFetchingNewDataError {
    QPointer<QObject> formView;
    QString error;
    InstanceIdentity identity;
    friend bool operator==(const ShowFormFetchingNewDataError &a, const ShowFormFetchingNewDataError &b)
    {
        return a.identity == b.identity;
    }
};

using ShowFormState =
    std::variant<ShowFormInitial, ShowFormRefresh, ShowFormLoading, ShowFormLoaded, ShowFormUpdated, ShowFormError,
                 ShowFormFetchingNewData, ShowFormFetchingNewDataCompleted, ShowFormFetchingNewDataError>;

// The state's class name ("ShowFormLoaded").
[[nodiscard]] QString stateName(const ShowFormState &state);

Q_DECLARE_METATYPE(ShowFormState)
