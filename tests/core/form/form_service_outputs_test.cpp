/*
 * Tests what a form prints, exports and shares, and when the menu path's script hooks run. Two
 * fakes stand behind FormOutputs: one answers a file path and the other notes what was handed
 * over, so a test can compare the message the user gets with the work that was done. Sharing first
 * has the file written and then passes its path on. The hook tests use the fixture's hookRuns,
 * hookData and hookAnswer to see which hooks ran, what they were given and how much of their
 * answer the document takes.
 */
#include "form_service_fixture.h"

#include "core/form/form_header_bloc.h"
#include "core/form/form_service_outputs.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

// Writes nothing; answers the path it is told and records what it was asked.
class FakeFormPrinting : public FormPrinting {
public:
    QString path = QStringLiteral("/files/orders.pdf");
    QStringList asked;
    QCoro::Task<QString> pdf(std::shared_ptr<FormHeader>) override
    {
        asked << QStringLiteral("pdf");
        const QString written = path; // co_return would move out of the member
        co_return written;
    }
    QCoro::Task<QString> exportCsv(std::shared_ptr<FormHeader>) override
    {
        asked << QStringLiteral("csv");
        const QString written = path;
        co_return written;
    }
};

class FakeFormSharing : public FormSharing {
public:
    // Selects the route: true leads the service to shareFiles, false to shareText.
    bool attaches = true;
    QStringList shared;
    bool canAttachFiles() const override { return attaches; }
    void shareText(const QString &text, const QString &subject) override { shared << subject + QStringLiteral(" | ") + text; }
    // The message text is left unnamed and unrecorded, so expectations for attached files cover
    // only the subject and the paths.
    void shareFiles(const QStringList &paths, const QString &subject, const QString &) override
    {
        shared << subject + QStringLiteral(" | files ") + paths.join(QLatin1Char(','));
    }
};

class FormServiceOutputs : public FormServiceFixture {
protected:
    // FormOutputs is given plain pointers to this fixture's members. The destructor has to clear
    // them, since they would otherwise point at destroyed fakes when the next test runs.
    FormServiceOutputs()
    {
        FormOutputs::setPrinting(&printing);
        FormOutputs::setSharing(&sharing);
    }
    ~FormServiceOutputs() override
    {
        FormOutputs::setPrinting(nullptr);
        FormOutputs::setSharing(nullptr);
    }
    FakeFormPrinting printing;
    FakeFormSharing sharing;
};

TEST_F(FormServiceOutputs, EachKindSaysWhatPrintExportAndShareDid)
{
    struct Case {
        // A null text in the three columns below stands for success, where the printed message
        // with the file path is expected.
        std::optional<EntityType> kind;
        const char *print;
        const char *exported;
        const char *share;
    };
    const QString printed = QStringLiteral("Printed External Data. File is available @ /files/orders.pdf");
    const Case cases[] = {
        {EntityType::local, "Nothing was printed: documents of local tables are not printed",
         "Nothing was exported: documents of local tables are not exported",
         "Nothing was shared: documents of local tables are not shared"},
        {EntityType::zanREST, "Failed To Print", "Nothing was exported: documents of this kind are not exported",
         "Failed To Print"},
        {std::nullopt, "Failed To Print", "Nothing was exported: documents of this kind are not exported", "Failed To Print"},
        {EntityType::sapHanaCloud, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toValue(c.kind).toStdString());
        printing.asked.clear();
        sharing.shared.clear();
        auto s = service(c.kind, QStringLiteral("orders"));
        EXPECT_EQ(awaitTask(s->printFormHeaderData()), c.print ? QString::fromUtf8(c.print) : printed);
        EXPECT_EQ(awaitTask(s->exportFormHeaderData()), c.exported ? QString::fromUtf8(c.exported) : printed);
        EXPECT_EQ(awaitTask(s->shareFormHeaderData()), c.share ? QString::fromUtf8(c.share) : printed);
        // Printing, exporting and sharing each ask the writer once, which makes three for a kind
        // that prints.
        EXPECT_EQ(printing.asked.size(), c.print ? 0 : 3) << "nothing is written for the kinds that print nothing";
        EXPECT_EQ(sharing.shared.size(), c.share ? 0 : 1);
    }
}

TEST_F(FormServiceOutputs, AnEmptyPathIsAFailedPrintAndNothingIsShared)
{
    // The service takes the one-character path "x" for a failed write, and print, export and share
    // then all give the same message.
    printing.path = QStringLiteral("x");
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    EXPECT_EQ(awaitTask(s->printFormHeaderData()), QStringLiteral("Failed to print the file"));
    EXPECT_EQ(awaitTask(s->exportFormHeaderData()), QStringLiteral("Failed to print the file"));
    EXPECT_EQ(awaitTask(s->shareFormHeaderData()), QStringLiteral("Failed to print the file"));
    EXPECT_TRUE(sharing.shared.isEmpty());
}

TEST_F(FormServiceOutputs, SharingWithoutAttachmentsNamesTheFilesInTheText)
{
    // Without attachments the text must carry everything: the path of the file to attach, then the
    // form data, here OrderNumber with 12.
    sharing.attaches = false;
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    s->formHeader()->formData = std::make_shared<Value>(Value{{"OrderNumber", 12}});
    (void)awaitTask(s->shareFormHeaderData());
    ASSERT_EQ(sharing.shared.size(), 1);
    EXPECT_EQ(sharing.shared.front(),
              QStringLiteral("Orders | Automatic file attachment is currently unavailable on Windows & Linux.\nPlease attach "
                             "the files available @ [/files/orders.pdf], and delete text till this line. \n\n Shared form "
                             "data \n\nOrderNumber :  12"));

    sharing.attaches = true;
    sharing.shared.clear();
    (void)awaitTask(s->shareFormHeaderData());
    EXPECT_EQ(sharing.shared, QStringList{QStringLiteral("Orders | files /files/orders.pdf")});

    s->formHeader()->menuPath = nullptr;
    EXPECT_THROW(awaitTask(s->shareFormHeaderData()), std::runtime_error) << "the subject is the menu path's label";
}

TEST_F(FormServiceOutputs, WithoutAWriterOrASharerTheMessageSaysSo)
{
    FormOutputs::setPrinting(nullptr);
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    EXPECT_EQ(awaitTask(s->printFormHeaderData()), QStringLiteral("Printing is not available on this device"));
    FormOutputs::setPrinting(&printing);
    FormOutputs::setSharing(nullptr);
    EXPECT_EQ(awaitTask(s->shareFormHeaderData()), QStringLiteral("Sharing is not available on this device"));
    // The missing sharer is noticed before the writer is asked, so no file is left behind for a
    // share that cannot happen.
    EXPECT_TRUE(printing.asked.isEmpty());
}

TEST(FormOutputText, NestedMapsListsAndScalarsInMapOrder)
{
    // A scalar starts a new line with its key, while a map's heading continues the current one,
    // hence "5address". Each list item repeats the list's key: the map gives "lines : " and then
    // its own entries, the inner list is written as the JSON text [1,2], and "loose" becomes a
    // line of its own. Null leaves the value empty.
    const Value data{{"qty", 5},
                     {"address", Value{{"city", "Oslo"}}},
                     {"lines", Value::array({Value{{"item", "A"}}, Value::array({1, 2}), "loose"})},
                     {"note", nullptr}};
    EXPECT_EQ(FormOutputs::mapToTextForPrint(QStringLiteral("Shared form data \n"), data),
              QStringLiteral("Shared form data \n\nqty :  5address : \n \ncity :  Oslolines : \n \nitem :  Alines : \n "
                             "[1,2]\nlines :  loose\nnote :  "));
    // An empty map adds nothing, not even a line break.
    EXPECT_EQ(FormOutputs::mapToTextForPrint(QStringLiteral("start"), Value::object()), QStringLiteral("start"));
}

TEST_F(FormServiceOutputs, HooksRunOnlyWhereTheMenuPathHasOneAndBeforeGetTakesBackItsLines)
{
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    const auto document = s->formHeader();
    document->formData = std::make_shared<Value>(Value{{"items", Value::array({Value{{"a", 1}}})}});
    (void)awaitTask(s->service->javaScriptValidation(document, JsCallPoint::beforeGet));
    EXPECT_TRUE(hookRuns.isEmpty()) << "no script text, no run";

    document->menuPath->beforeGet = QStringLiteral("lines()");
    document->menuPath->afterGet = QStringLiteral("NULL");
    hookAnswer = [](const QString &) {
        // The answer mixes what is taken with what is not. The items replace the document's old
        // list, so {"a": 1} gives way to {"b": 2}; the 7 is no map and is dropped, and the view
        // mode is ignored.
        return Value{{"formData", Value{{"items", Value::array({Value{{"b", 2}}, 7})}}}, {"formViewMode", "readOnly"}};
    };
    EXPECT_EQ(awaitTask(s->service->javaScriptValidation(document, JsCallPoint::beforeGet)), document);
    EXPECT_EQ((*document->formData)["items"], Value::array({Value{{"b", 2}}})) << "maps only";
    EXPECT_EQ(document->formViewMode, FormViewMode::update) << "nothing else of the answer is taken";
    EXPECT_EQ(value::parse(hookData.front())->value("entityPath", ""), "orders") << "the hook sees the document";
    (void)awaitTask(s->service->javaScriptValidation(document, JsCallPoint::afterGet));
    EXPECT_EQ(hookRuns, QStringList{QStringLiteral("beforeGet:lines()")}) << "a \"null\" hook text is no hook";

    // An answer that is not a map changes nothing, so the items stay as the previous hook left
    // them.
    hookAnswer = [](const QString &) { return Value("text"); };
    (void)awaitTask(s->service->javaScriptValidation(document, JsCallPoint::beforeGet));
    EXPECT_EQ((*document->formData)["items"], Value::array({Value{{"b", 2}}}));
}

TEST_F(FormServiceOutputs, TheControllerRunsTheHooksAroundLoadAndSaveInOrder)
{
    auto s = service(EntityType::oracleCloud, QStringLiteral("orders"));
    auto &menu = *s->formHeader()->menuPath;
    menu.beforeGet = QStringLiteral("bg");
    menu.afterGet = QStringLiteral("ag");
    menu.beforePatch = QStringLiteral("bp");
    menu.afterPatch = QStringLiteral("ap");
    // Both events are added before anything is awaited. The controller must finish the load with
    // its two hooks before it starts the save, or the recorded order would differ.
    FormHeaderBloc bloc(s->service, s->formHeader());
    bloc.add(FetchFormHeaderEvent{});
    bloc.add(UpdateFormHeaderEvent{SaveRoad::cloud});
    awaitTask(bloc.settled());
    EXPECT_EQ(hookRuns, (QStringList{QStringLiteral("beforeGet:bg"), QStringLiteral("afterGet:ag"),
                                     QStringLiteral("beforePatch:bp"), QStringLiteral("afterPatch:ap")}));
    EXPECT_EQ(repo.calls, (QStringList{QStringLiteral("fetch oracle"), QStringLiteral("save cloud")}));
    EXPECT_TRUE(std::holds_alternative<FormHeaderUpdated>(bloc.state()));
}

} // namespace
