/*
 * Tests the list-of-values picker from opening to answer. A test opens it with
 * ZanDialog::showRestMessage on the request that Picker builds, runs search() or changePage(), and
 * reads the dialog's widgets. The task from showRestMessage stays pending while the picker is
 * open, so it is awaited only after a choice, a cancel or the back key. Rows come from
 * CannedSearch, except in one test that asks a local HTTP server; PickerWithSource adds source
 * fields in a database of its own.
 */
#include "ui/kit/kit_fixture.h"

#include "core/db/db_connection.h"
#include "core/metadata/initial_database.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_form_field.h"
#include "core/metadata/app_instance.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"
#include "ui/fields/rest_dialog.h"
#include "ui/kit/zan_data_table.h"
#include "ui/kit/zan_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <stdexcept>

namespace {

// Answers every search with canned pages and records what it was asked.
class CannedSearch : public LovFieldSearch {
public:
    std::vector<LovSearchRequest> asked;
    int rowsPerPage = 3;
    bool fail = false;

    QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest request) override
    {
        // Noted before the failure check, so a search that fails is counted too.
        asked.push_back(request);
        // Thrown inside the coroutine, so the error reaches whoever awaits the task and not the
        // line that calls completeSearch.
        if (fail)
            throw std::runtime_error("The list of values could not be read");
        CompletedSearchData data;
        data.entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("units"), std::nullopt,
                                                                   EntityType::oracleCloud);
        for (int i = 0; i < rowsPerPage; ++i) {
            // The page is part of the number: row 1 of page index 2 is 201, giving the code U201
            // and the text "U201|Unit 201". Pages stay distinct up to 100 rows each.
            const int n = request.pageIndex * 100 + i;
            Value row{{"code", "U" + std::to_string(n)}, {"name", "Unit " + std::to_string(n)}};
            data.rows.push_back(row);
            data.values.push_back({row, QStringLiteral("U%1|Unit %1").arg(n)});
        }
        co_return data;
    }
};

class Picker : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        RestDialog::registerAsLovPicker();
        LovFieldSearches::set(&canned);
    }
    void TearDown() override
    {
        // The canned search is a member of this fixture, so it has to leave the holder before the
        // fixture is destroyed.
        LovFieldSearches::set(nullptr);
        KitWindowTest::TearDown();
    }
    // Each call makes a new field but shares the one valueMap of the fixture. Rows found by one
    // picker are therefore listed at once by the next picker of the same test, unless the test
    // clears the map.
    LovRequest request()
    {
        LovRequest r;
        r.field = std::make_shared<MenuFormField>(QStringLiteral("UnitOfMeasure"));
        r.entityType = EntityType::oracleCloud;
        r.lovPath = QStringLiteral("http://host/units");
        r.valueMap = valueMap;
        r.columns = {{QStringLiteral("code"), QStringLiteral("Code")}, {QStringLiteral("name"), QStringLiteral("Name")}};
        r.title = QStringLiteral("Unit Of Measure");
        return r;
    }
    QString labelOf(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        return label ? label->text() : QStringLiteral("<none>");
    }
    RestDialog *picker() const { return find<RestDialog>(QStringLiteral("restDialog")); }
    // Looks only in the top dialog. While a message lies over the picker, the picker's own choices
    // are not seen.
    QStringList choiceTexts() const
    {
        QStringList texts;
        for (auto *b : topDialog()->findChildren<QPushButton *>(QStringLiteral("lovChoice")))
            texts << b->text();
        return texts;
    }
    CannedSearch canned;
    std::shared_ptr<LovValueMap> valueMap = std::make_shared<LovValueMap>();
};

TEST_F(Picker, AnswersTheChosenRowCancelOrNothing)
{
    // The call already builds the dialog before it first suspends, which is why picker() finds it
    // on the next line without anything being awaited.
    auto chosen = ZanDialog::showRestMessage(window.get(), request());
    awaitTask(picker()->search());
    QList<QToolButton *> selects = topDialog()->findChildren<QToolButton *>(QStringLiteral("lovSelect"));
    ASSERT_EQ(selects.size(), 3);
    // Index 1 is the second row of page 0, so the expected pick is U1.
    QTest::mouseClick(selects.at(1), Qt::LeftButton);
    const LovPick pick = awaitTask(std::move(chosen));
    ASSERT_TRUE(pick.chosen);
    EXPECT_EQ(pick.chosen->text, "U1|Unit 1");
    EXPECT_EQ(pick.chosen->row["code"], "U1");

    auto cancelled = ZanDialog::showRestMessage(window.get(), request());
    press(QStringLiteral("lovCancel"));
    const LovPick cancel = awaitTask(std::move(cancelled));
    EXPECT_TRUE(cancel.cancelled);
    EXPECT_FALSE(cancel.chosen);

    auto dismissed = ZanDialog::showRestMessage(window.get(), request());
    tapOutside();
    EXPECT_EQ(dialogs().size(), 1) << "a tap outside does not close the picker";
    // Closing with the back key is a third outcome: neither cancelled nor chosen is set, so a
    // caller can tell it from the Cancel button.
    pressBack();
    const LovPick none = awaitTask(std::move(dismissed));
    EXPECT_FALSE(none.cancelled || none.chosen);
}

// The request and the test hold the same map. The search replaces its content, so the size goes
// from 1 to 3 and the Kilogram row is gone, and the owner of the map sees the new rows without
// being handed another one.
TEST_F(Picker, EarlierRowsAreListedAtOnceAndTheValueMapIsRefilledInPlace)
{
    valueMap->push_back({Value{{"code", "KG"}}, QStringLiteral("Kilogram")});
    auto shown = ZanDialog::showRestMessage(window.get(), request());
    // Read before the search is awaited, so this text can only come from the map.
    EXPECT_EQ(choiceTexts(), (QStringList{"Kilogram"}));
    awaitTask(picker()->search());
    ASSERT_EQ(valueMap->size(), 3u);
    EXPECT_EQ(valueMap->front().text, "U0|Unit 0");
    pressBack();
    awaitTask(std::move(shown));
}

TEST_F(Picker, GridFromAWidthOf600TextListBelow)
{
    // The two widths lie on both sides of the limit: 600 still gets the grid, 599 gets the text
    // list.
    for (const auto &[width, wide] : {std::pair{600, true}, std::pair{599, false}}) {
        resizeWindow(QSize(width, 800));
        auto shown = ZanDialog::showRestMessage(window.get(), request());
        // The layout is settled on opening, before the awaited search has brought its rows.
        EXPECT_EQ(picker()->isWide(), wide) << width;
        awaitTask(picker()->search());
        EXPECT_EQ(find<ZanDataTable>(QStringLiteral("zanDataTable")) != nullptr, wide) << width;
        // The second pass opens with the three rows of the first still in the map. The count is 3
        // and not 6 because a search refills the map and does not append to it.
        EXPECT_EQ(choiceTexts().size(), wide ? 0 : 3) << width;
        pressBack();
        awaitTask(std::move(shown));
    }
}

// Follows the page index through five requests: a search asks for 0, two steps forward ask for 1
// and 2, one step back asks for 1, and a new search starts again at 0. The label counts from one,
// so index 2 reads "Page 3".
TEST_F(Picker, SearchStartsAtTheFirstPageAndPagingKeepsItsConditions)
{
    auto shown = ZanDialog::showRestMessage(window.get(), request());
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("lovValue_code")), QStringLiteral("U"));
    awaitTask(picker()->search());
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("lovPrevious"))->isEnabled()) << "no page before the first";
    awaitTask(picker()->changePage(1));
    awaitTask(picker()->changePage(1));
    EXPECT_EQ(labelOf(QStringLiteral("lovPage")), "Page 3");
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("lovPrevious"))->isEnabled());
    awaitTask(picker()->changePage(-1));
    // Nothing was typed in between, so this shows that search() itself goes back to the first page
    // while the condition stays.
    awaitTask(picker()->search());

    ASSERT_EQ(canned.asked.size(), 5u);
    QList<int> pages;
    for (const auto &a : canned.asked) {
        pages << a.pageIndex;
        ASSERT_EQ(a.conditions.size(), 1u);
        // The condition box was not touched, so "=" is the operator a search box starts with.
        EXPECT_EQ(a.conditions[0], (SearchCriteria{QStringLiteral("code"), QStringLiteral("U"), QStringLiteral("=")}));
    }
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(picker()->pageIndex(), 0);

    // The request list has been checked by now, so this sixth request does not disturb the counts
    // above.
    canned.rowsPerPage = 0;
    awaitTask(picker()->changePage(1));
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("lovNext"))->isEnabled()) << "nothing after an empty page";
    pressBack();
    awaitTask(std::move(shown));
}

TEST_F(Picker, AFailedSearchClosesTheLoadingPopUpAndSaysWhy)
{
    auto shown = ZanDialog::showRestMessage(window.get(), request());
    canned.fail = true;
    // Held and not awaited here: the search does not finish until its error message is answered,
    // and awaiting it now would wait for a click that comes later in this test.
    auto searching = picker()->search();
    // Waits up to half a second, 50 turns of 10 ms, for the message to open. The expectations
    // below report it if it did not.
    for (int i = 0; i < 50 && !find(QStringLiteral("dialogOk")); ++i)
        QTest::qWait(10);
    EXPECT_EQ(labelOf(QStringLiteral("dialogTitle")), "Error!");
    EXPECT_EQ(labelOf(QStringLiteral("dialogMessage")), "The list of values could not be read");
    // A loading pop-up is known by its progressPopUp property. The picker and the message are both
    // open here, so the property is what tells them apart.
    for (DialogOverlay *d : dialogs())
        EXPECT_FALSE(d->property("progressPopUp").toBool()) << "the loading pop-up is closed";
    press(QStringLiteral("dialogOk"));
    awaitTask(std::move(searching));
    EXPECT_EQ(dialogs().size(), 1) << "the picker stays";
    pressBack();
    awaitTask(std::move(shown));
}

// On the wire, through the picker's own page query: a server that sends 100,000 rows for a page of
// 20 shows 20, and an answer that is JSON of another shape says why instead of showing it as a row.
TEST_F(Picker, OnTheWireAPageShowsAtMostItsRowsAndAnotherShapeSaysWhy)
{
    // Takes out the canned search that SetUp installed; with it in place nothing would reach the
    // server.
    LovFieldSearches::set(nullptr);
    FakeHttpServer server;
    QByteArray many = "{\"items\":[";
    for (int i = 0; i < 100000; ++i)
        many += (i ? ",{\"code\":\"C" : "{\"code\":\"C") + QByteArray::number(i) + "\",\"name\":\"Unit\"}";
    server.route("GET", "/units", FakeResponse::json(many + "]}"));
    server.route("GET", "/status", FakeResponse::json(R"({"status":"ok","message":"maintenance window"})"));
    auto instance = std::make_shared<AppInstance>();
    instance->type = EntityType::oracleCloudSimilar;
    instance->hostName = server.url().toString(QUrl::StripTrailingSlash);
    instance->authorizationType = AuthorizationType::noAuth;
    // request() makes a new field on each call, so the changes here touch this one request. With
    // only code named for display, a row reads "C0" without its unit name.
    const auto onTheWire = [&](const char *path) {
        LovRequest r = request();
        r.instance = instance;
        r.entityType = EntityType::oracleCloudSimilar;
        r.lovPath = server.url(QString::fromLatin1(path)).toString();
        r.field->selectPathCodeFieldName = QStringLiteral("code");
        return r;
    };
    // 390 is below the limit of 600, so rows appear as text choices that choiceTexts() can count.
    resizeWindow(QSize(390, 844));

    auto shown = ZanDialog::showRestMessage(window.get(), onTheWire("/units"));
    awaitTask(picker()->search());
    const QStringList texts = choiceTexts();
    ASSERT_EQ(texts.size(), 20);
    EXPECT_EQ(texts.front(), QStringLiteral("C0"));
    EXPECT_EQ(texts.back(), QStringLiteral("C19"));
    pressBack();
    awaitTask(std::move(shown));

    valueMap->clear(); // a field of its own: nothing listed from the search above
    auto refused = ZanDialog::showRestMessage(window.get(), onTheWire("/status"));
    auto searching = picker()->search();
    // Waits up to two seconds, as the answer comes through a real HTTP exchange.
    for (int i = 0; i < 200 && !find(QStringLiteral("dialogOk")); ++i)
        QTest::qWait(10);
    EXPECT_EQ(labelOf(QStringLiteral("dialogTitle")), "Error!");
    EXPECT_TRUE(labelOf(QStringLiteral("dialogMessage")).contains(QStringLiteral("holds no list of rows")))
        << labelOf(QStringLiteral("dialogMessage")).toStdString();
    press(QStringLiteral("dialogOk"));
    awaitTask(std::move(searching));
    // The message is closed by now, so the picker is the top dialog again and this reads its own
    // list.
    EXPECT_TRUE(choiceTexts().isEmpty()) << "nothing is shown as a row";
    pressBack();
    awaitTask(std::move(refused));
}

// A source menu path of six fields, in a database of the test's own.
class PickerWithSource : public Picker {
protected:
    // Opens a database in a temporary folder and adds the menu path UOM_LOV with its fields.
    // Folder and asset loader are set before the first statement, so that the database is created
    // there from the initial image.
    void SetUp() override
    {
        Picker::SetUp();
        // Static, so the image is built once for all tests of this fixture, and the loader can use
        // it after SetUp has returned without capturing anything.
        static const QByteArray initial = InitialDatabase::gzipped();
        DbConnection &db = DbConnection::instance();
        db.setSupportFolder(m_dir.path());
        db.setAssetLoader([](const QString &path) -> std::optional<QByteArray> {
            return path == AppAssets::kInitialDatabase ? std::optional(initial) : std::nullopt;
        });
        db.executeOrThrow(QStringLiteral("INSERT INTO menu_path (id, path_code, type, path_url, module_name, module_api) "
                                         "VALUES (501, 'UOM_LOV', 'oracleCloud', 'unitsOfMeasure', 'fscm', 'fscmRestApi')"));
        const char *names[] = {"UomCode", "UnitOfMeasure", "Description", "UomClass", "BaseUnitFlag",
                               "AVeryLongFieldNameThatGoesOnAndOnForever"};
        // The fields are numbered 1 to 6 in the order of names. Only the last one gets a label;
        // the others leave it unset, so their label has to be made from the name.
        for (int i = 0; i < 6; ++i)
            db.executeOrThrow(QStringLiteral("INSERT INTO menu_form_field (menu_path_id, name, label, sequence) "
                                             "VALUES (501, ?1, ?2, ?3)"),
                              {Value(names[i]), i == 5 ? Value("A label that is longer than thirty characters") : Value(),
                               Value(std::to_string(i + 1))});
    }
    void TearDown() override
    {
        // The database is closed before m_dir is destroyed, so its file is no longer open when the
        // folder goes.
        DbConnection::instance().close();
        Picker::TearDown();
    }
    TempDir m_dir;
};

// The first four of the six fields in sequence get a search box, and the remaining two are offered
// in the list of other fields.
TEST_F(PickerWithSource, FourSearchBoxesAndTheOtherFieldsToAdd)
{
    LovRequest r = request();
    r.field->selectPathCode = QStringLiteral("UOM_LOV");
    auto shown = ZanDialog::showRestMessage(window.get(), r);
    EXPECT_EQ(picker()->searchFieldNames(), (QStringList{"UomCode", "UnitOfMeasure", "Description", "UomClass"}));
    EXPECT_TRUE(find(QStringLiteral("lovCondition_UomClass")));
    EXPECT_TRUE(find(QStringLiteral("lovScan_UomClass")));
    auto *others = find<QComboBox>(QStringLiteral("lovOtherFields"));
    ASSERT_TRUE(others);
    ASSERT_EQ(others->count(), 2);
    // Made from the name BaseUnitFlag, with a space after each word, hence the trailing one.
    EXPECT_EQ(others->itemText(0), "Base Unit Flag ");
    // The label has 45 characters and is cut to 30, which ends inside "thirty".
    EXPECT_EQ(others->itemText(1), "A label that is longer than th");
    picker()->addSearchField(QStringLiteral("BaseUnitFlag"));
    EXPECT_EQ(picker()->searchFieldNames().size(), 5);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("lovValue_BaseUnitFlag"))->placeholderText().trimmed(), "Base Unit Flag");
    pressBack();
    awaitTask(std::move(shown));
}

// Expects nothing of the content; it takes one picture of the grid at 1280 and one of the text
// list at 390, named after the width.
TEST_F(Picker, Screenshots)
{
    canned.rowsPerPage = 12;
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        resizeWindow(size);
        auto shown = ZanDialog::showRestMessage(window.get(), request());
        awaitTask(picker()->search());
        grab(QStringLiteral("lov_picker_") + QString::number(size.width()));
        pressBack();
        awaitTask(std::move(shown));
    }
}

} // namespace
