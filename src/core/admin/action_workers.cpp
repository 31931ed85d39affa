/*
 * Keeps one process-wide table from an entry's label to its launcher; install changes it and find
 * hands out a copy.
 */
#include "core/admin/action_workers.h"

#include <QHash>

#include <utility>

namespace {

QHash<QString, FieldButtonAction> &installedWorkers()
{
    static QHash<QString, FieldButtonAction> workers;
    return workers;
}

} // namespace

FieldButtonAction ActionWorkers::install(const QString &label, FieldButtonAction worker)
{
    // Read before the table changes, so the caller can put it back later.
    FieldButtonAction previous = installedWorkers().value(label);
    if (worker)
        installedWorkers().insert(label, std::move(worker));
    else
        installedWorkers().remove(label);
    return previous;
}

FieldButtonAction ActionWorkers::find(const QString &label)
{
    return installedWorkers().value(label);
}
