/*
 * Answers the print templates from the list kept in CacheState when it is filled; otherwise reads
 * them through the repository, moves each record into a shared object and keeps the new list.
 */
#include "core/reports/print_templates.h"

#include "core/metadata/cache_state.h"
#include "core/reports/print_template.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrintTemplates, "pontum.reports.templates")

namespace PrintTemplates {

QList<std::shared_ptr<PrintTemplate>> all()
{
    std::optional<QList<std::shared_ptr<PrintTemplate>>> &cache = CacheState::instance().printTemplatesCache;
    if (cache && !cache->isEmpty())
        return *cache;
    QList<std::shared_ptr<PrintTemplate>> list;
    try {
        PrintTemplateRepository repository;
        for (PrintTemplate &record : repository.all())
            list.append(std::make_shared<PrintTemplate>(std::move(record)));
    } catch (const std::exception &e) {
        // One unreadable row makes the whole list unusable: printing goes on without a template.
        qCWarning(lcPrintTemplates).noquote() << "The print templates cannot be read:" << e.what();
        list.clear();
    }
    // A failed read has left the list empty too, so it is not kept either and the next call tries
    // again.
    if (!list.isEmpty())
        cache = list;
    return list;
}

} // namespace PrintTemplates
