#pragma once

#include <QList>

#include <memory>

class PrintTemplate;

// The print templates of the local table, read once and kept (CacheState::printTemplatesCache)
// until rows of the table are saved, deleted or imported. An empty table is not kept: it is read
// again on the next print. UI thread only.
namespace PrintTemplates {

// Every template in table order; empty when the table holds none or cannot be read (logged).
[[nodiscard]] QList<std::shared_ptr<PrintTemplate>> all();

} // namespace PrintTemplates
