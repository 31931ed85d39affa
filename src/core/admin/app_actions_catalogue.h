#pragma once

#include "core/form/field_args.h"

#include <QString>

#include <any>
#include <vector>

// The catalogue of the App Actions screen: every administrative action, in a fixed order, as an
// href button with its launcher. Entry 1 derives the Oracle EBS child paths; the eight form
// actions open their input forms; each installed application with a database type gets "Create
// REST APIs For" and "Create All Paths For" entries; then the fixed entries (configuration export
// and import, resets, developer tools).
//
// A fixed entry runs the worker installed for its label (ActionWorkers) when it is pressed; with
// none installed it says the action is not available, through the page's notices. An entry is
// enabled when it is meant to be pressed, or when a worker for it is installed at the time the
// catalogue is built; every fixed entry asks for confirmation first.
namespace AppActionsCatalogue {

// One fixed entry: its label (also its name) and whether it is enabled without a worker.
struct FixedEntry {
    QString label;
    bool enabled = false;
};
// The fixed entries, in catalogue order.
[[nodiscard]] const std::vector<FixedEntry> &fixedEntries();

// The catalogue for the applications loaded now.
[[nodiscard]] std::vector<FieldArgs> build();

// Makes the App Actions screen show this catalogue and the form actions' inputs.
void install();

// Launchers of the generation entries, through the page's state holder; nothing runs without one.
QCoro::Task<void> createMenuPathsWithParentPathForEbs(QObject *context, std::any argument);
QCoro::Task<void> createMenusForBusinessSystems(QObject *context, std::any application);
QCoro::Task<void> createMenuPathsWithParentPathForAll(QObject *context, std::any application);
// Opens the App Actions screen for the form action named by the argument.
QCoro::Task<void> openFormAction(QObject *context, std::any actionKey);
// Runs the worker installed for `label`, or reports that the action is not available.
QCoro::Task<void> runInstalledWorker(QString label, QObject *context, std::any argument);
// "Update Query Table": the fixed schema statement, reported with its real outcome.
QCoro::Task<void> updateTableDefinition(QObject *context, std::any argument);

} // namespace AppActionsCatalogue
