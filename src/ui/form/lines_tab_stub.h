#pragma once

#include "core/foundation/value.h"

class QWidget;
struct RecordContext;

// The body of a tab that holds lines. The lines controller is wired in here; until it is, the
// lines show read-only in a table, one row per line.
[[nodiscard]] QWidget *makeLinesTabBody(const RecordContext &context, const Value &records, QWidget *parent = nullptr);
