// A line edited in a lines tab's table reaches the back end when the document is saved: the
// cloud road sends it to the line's address, the local road writes it into the table's row.
#include "lines_tab_fixture.h"

#include "fake_back_end.h"
#include "local_modules.h"
#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/record/cloud_save_road.h"
#include "core/record/local_table_store.h"
#include "support/await_task.h"
#include "ui/kit/gantt_chart.h"


namespace {

// An order of an Oracle Cloud instance whose three lines each name their own address on the
// fake server.
std::shared_ptr<FormHeader> cloudOrder(const FakeHttpServer &server)
{
    auto definition = purchaseOrderDefinition({mainGroupField(QStringLiteral("LineNumber")), mainGroupField(QStringLiteral("Item")),
                                               mainGroupField(QStringLiteral("Quantity"))});
    Value items = Value::array();
    const QStringList names{QStringLiteral("Chair"), QStringLiteral("Desk"), QStringLiteral("Lamp")};
    for (int i = 0; i < names.size(); ++i) {
        const QString href = server.url(QStringLiteral("/orders/1/lines/%1").arg(i + 1)).toString();
        items.push_back(Value{{"LineNumber", i + 1},
                              {"Item", toStd(names[i])},
                              {"Quantity", 10 * (i + 1)},
                              {"taskName", "Deliver " + toStd(names[i])},
                              {"startDate", "2026-03-0" + std::to_string(i + 1)},
                              {"endDate", "2026-03-1" + std::to_string(i + 1)},
                              {"links", Value::array({Value{{"rel", "self"}, {"name", "lines"}, {"href", toStd(href)}}})}});
    }
    auto document = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}), definition);
    document->entityPath = QStringLiteral("purchaseOrders");
    document->name = QStringLiteral("Lines");
    document->formViewMode = FormViewMode::update;
    return document;
}

class LinesGridSaveTest : public LinesTabFixture {
protected:
    FakeBackEnd backEnd;
    FakeHttpServer &server = backEnd.server;
};

} // namespace

// The table and the gantt chart both edit the lines through the grid; the save sends the edit to
// the edited line's own address, whatever else the line sends.
TEST_F(LinesGridSaveTest, ALineTypedIntoTheGridIsSentToItsAddressOnSave)
{
    struct Case {
        QString format;
        QString key;
        QString typed;
        QString untouchedKey;
        QString untouchedText;
    };
    const Case cases[] = {{QStringLiteral("table"), QStringLiteral("Quantity"), QStringLiteral("7"), QStringLiteral("Item"),
                           QStringLiteral("Desk")},
                          {QStringLiteral("gantt"), QStringLiteral("taskName"), QStringLiteral("Paint the desk"),
                           QStringLiteral("Quantity"), QStringLiteral("20")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        server.clearRequests();
        for (int line = 1; line <= 3; ++line)
            server.route("PATCH", QByteArrayLiteral("/orders/1/lines/") + QByteArray::number(line),
                         FakeResponse::json(R"({"LineNumber": 1})"));
        service->document = cloudOrder(server);
        bloc = std::make_shared<FormHeaderBloc>(service, service->newDocument());
        open();
        ASSERT_TRUE(controller());
        controller()->onTapFunc(c.format);
        settle();
        ZanDataTable *table = nullptr;
        if (c.format == QLatin1String("table"))
            table = find<ZanDataTable>(QStringLiteral("linesTable"));
        else if (auto *gantt = find<GanttChart>(QStringLiteral("linesGantt")))
            table = gantt->dataPart();
        ASSERT_TRUE(table);
        ASSERT_TRUE(typeIntoCell(table, 1, c.key, c.typed));

        const auto saved = awaitTask(CloudSaveRoad::saveCloudEntityDetails(service->document, backEnd.cloudInstance()));
        ASSERT_TRUE(saved);
        const Value body = backEnd.sentTo("PATCH", "/orders/1/lines/2");
        ASSERT_TRUE(body.is_object()) << "nothing was sent for the edited line";
        EXPECT_EQ(value::toQString(body[toStd(c.key)]), c.typed);
        EXPECT_EQ(value::toQString(body[toStd(c.untouchedKey)]), c.untouchedText);
        // No other line takes the edit.
        const Value first = backEnd.sentTo("PATCH", "/orders/1/lines/1");
        if (first.is_object() && first.contains(toStd(c.key)))
            EXPECT_NE(value::toQString(first[toStd(c.key)]), c.typed);
        screen.reset();
    }
}

// The local road writes the lines of a document into its table: the edited line's row takes the
// typed text, the other rows keep theirs.
TEST_F(LinesGridSaveTest, ALineTypedIntoTheGridIsWrittenIntoTheLocalTableOnSave)
{
    const Value items = LocalModules::insertTwo();
    const auto definition = LocalModules::definition();
    service->document = FormHeader::withData(std::make_shared<Value>(Value{{"items", items}}), definition);
    service->document->entityPath = QStringLiteral("local__module");
    service->document->name = QStringLiteral("Modules");
    service->document->formViewMode = FormViewMode::update;
    open();
    ZanDataTable *table = showLinesTable();
    ASSERT_TRUE(table);
    ASSERT_TRUE(typeIntoCell(table, 1, QStringLiteral("module_name"), QStringLiteral("General ledger")));

    FormHeaderRepositoryLocal::saveLocalEntity(service->document);
    EXPECT_EQ(service->document->status, FormHeaderStatus::updated) << service->document->statusMessage.value_or(QString()).toStdString();
    const std::vector<Value> rows = LocalModules::rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(value::toQString(rows[0].at("module_name")), QStringLiteral("Stock"));
    EXPECT_EQ(value::toQString(rows[1].at("module_name")), QStringLiteral("General ledger"));
    EXPECT_EQ(value::toQString(rows[1].at("module_code")), QStringLiteral("GL"));
}
