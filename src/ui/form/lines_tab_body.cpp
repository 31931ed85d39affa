#include "ui/form/lines_tab_body.h"

#include "core/document/form_header.h"
#include "ui/form/lines_tab_controller.h"
#include "ui/form/record_layouts.h"
#include "ui/kit/embedded_dialogs.h"

namespace {

// The line-form dialog shows child lines through the lines tab, without line actions.
void registerLinesDialogView()
{
    static const bool registered = [] {
        EmbeddedScreens::setLinesView([](const LineFormRequest &request, double) -> QWidget * {
            RecordContext record{.formHeader = request.formHeader,
                                 .topLevelFormHeader = request.secondFormHeader,
                                 .formTabTitle = request.formTabTitle ? *request.formTabTitle : FormTabTitle{},
                                 .appInstance = request.instance,
                                 .menuPath = request.menuPath,
                                 .linksAsButtons = false};
            LinesContext lines{.record = record, .items = request.lines, .hideLineActions = true};
            return new FormMultipleEntityController(std::move(lines), nullptr);
        });
        return true;
    }();
    (void)registered;
}

} // namespace

QWidget *makeLinesTabBody(const RecordContext &context, const Value &records, QWidget *parent)
{
    registerLinesDialogView();
    LinesContext lines{.record = context, .items = records.is_array() ? records : Value::array(), .hideLineActions = false};
    return new FormMultipleEntityController(std::move(lines), parent, parent);
}

QWidget *makeSingleRecordTabBody(const RecordContext &context, const Value &records, QWidget *parent)
{
    registerLinesDialogView();
    return new FormSingleEntityController(context, records, parent, parent);
}
