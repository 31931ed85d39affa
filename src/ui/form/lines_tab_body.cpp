/*
 * Builds the lines and single-record controllers for a form tab or for the line-form dialog,
 * wrapping the records and their context into what each controller takes.
 */
#include "ui/form/lines_tab_body.h"

#include "core/document/form_header.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/form/record_layouts.h"
#include "ui/kit/embedded_dialogs.h"

void installLinesDialogView()
{
    EmbeddedScreens::setLinesView([](const LineFormRequest &request, double) -> QWidget * {
        RecordContext record{.formHeader = request.formHeader,
                             .topLevelFormHeader = request.secondFormHeader,
                             .formTabTitle = request.formTabTitle ? *request.formTabTitle : FormTabTitle{},
                             .appInstance = request.instance,
                             .menuPath = request.menuPath,
                             .linksAsButtons = false};
        LinesContext lines{.record = record, .items = lineItemsOf(request.lines), .hideLineActions = true};
        // The dialog gives no tab view as memory, so a format chosen in it is not kept for the
        // next one.
        return new FormMultipleEntityController(std::move(lines), nullptr);
    });
}

QWidget *makeLinesTabBody(const RecordContext &context, TabRecords records, QWidget *parent)
{
    LinesContext lines{.record = context, .items = std::move(records), .hideLineActions = false};
    // The parent goes in twice: first as the memory that keeps the chosen format, then as the
    // owner of the widget.
    return new FormMultipleEntityController(std::move(lines), parent, parent);
}

QWidget *makeSingleRecordTabBody(const RecordContext &context, const Value &records, QWidget *parent)
{
    return new FormSingleEntityController(context, records, parent, parent);
}
