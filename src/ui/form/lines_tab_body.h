#pragma once

#include "core/form/form_screen_records.h"
#include "core/foundation/value.h"

class QWidget;
struct RecordContext;

// Makes the lines tab, without line actions, the view of child lines in the line-form dialog.
void installLinesDialogView();

// The body of a tab that holds lines (FormMultipleEntityController). `parent` is the tab view:
// the body keeps the format it shows there, so the body made after a line action shows it too.
// Shares the records with the tab's document (View Data hands thousands: a copy each time is felt).
[[nodiscard]] QWidget *makeLinesTabBody(const RecordContext &context, TabRecords records, QWidget *parent = nullptr);
// The body of a tab that holds one record (FormSingleEntityController); the same memory rule.
[[nodiscard]] QWidget *makeSingleRecordTabBody(const RecordContext &context, const Value &records,
                                               QWidget *parent = nullptr);
