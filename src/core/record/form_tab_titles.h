#pragma once

#include "core/document/form_tab_title.h"
#include "core/foundation/enums.h"

#include <QString>

#include <memory>
#include <optional>

// The tab titles of the form being built, kept in ScreenState::currentFormTabTitles.
namespace form {

// A tab shown under the part of the title after its last "_" (else after its last "-", else the
// whole title), keyed by the whole title. Appended unless a tab with that shown title is already
// there; the new tab is answered either way.
std::shared_ptr<FormTabTitle> addFormTabTitle(const QString &title, std::optional<FormTabType> formTabType = std::nullopt);

// Starts a new, empty list; lists handed out before keep their tabs.
void resetFormTabTitle();

} // namespace form
