/*
 * Checks two imports that write menu paths and form fields: one reads table descriptions and key
 * lists from folders of JSON files, the other reads a Swagger document from a server. Small pure
 * functions, such as the module lookup, the key lookup and the field derivation, are tested
 * directly. The full imports run against the fixture's database, and the stored rows are then read
 * back as compact text lines. Several tests insist that bad input leaves no rows, so that a run
 * can be repeated without making copies.
 */
#include "core/generation/descriptor_reading.h"
#include "core/generation/rest_document_import.h"
#include "core/generation/shared_key_children.h"
#include "core/metadata/cache_state.h"
#include "core/shell/global_states.h"
#include "generation_db_fixture.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders first. WriteOnly replaces an existing file, which lets a test
// mend a bad file by writing it again, and the content reaches the disk when the QFile is
// destroyed at the end. A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Offers the readers that the import tests share: whole paths as lines of text and single numbers
// from any query.
class ImportTest : public GenerationDbFixture {
protected:
    // "code|parent|module|fields" per stored path of the application, in id order.
    QStringList stored(const char *application)
    {
        QStringList out;
        // The inner select orders the fields by id before group_concat joins them, so a line shows
        // the order in which they were stored. A path without fields gives NULL there, which
        // becomes an empty last part, as in "ApTerms|ApTerms|AP|".
        Statement st(database(), std::string("SELECT p.path_code, p.parent_path_code, p.module_name, "
                                             "(SELECT group_concat(f.name, ',') FROM (SELECT name FROM menu_form_field "
                                             "WHERE menu_path_id = p.id ORDER BY id) f) "
                                             "FROM menu_path p WHERE p.application_code = '")
                                     + application + "' ORDER BY p.id");
        while (st.step()) {
            QStringList parts;
            for (int i = 0; i < 4; ++i)
                parts << (st.column(i).is_null() ? QString() : value::toQString(st.column(i)));
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }
    // Returns -1 when there is no row or the value is NULL, so a missing result cannot be mistaken
    // for a count or flag of 0.
    qint64 number(const std::string &sql)
    {
        Statement st(database(), sql);
        return st.step() && !st.column(0).is_null() ? st.column(0).get<qint64>() : -1;
    }
    TempDir m_files;
};

// ---- EBS table descriptions ----

TEST(EbsModules, ProductCodesGiveTheirModuleInAnyCase)
{
    // The code is compared as a whole and without regard to case. That is why gl gives GL but
    // gl_tables gives OTHER, although it begins with a known code.
    const std::vector<std::pair<const char *, const char *>> cases{
        {"gl", "GL"}, {"GL", "GL"}, {"qa", "MFG"}, {"WIP", "MFG"}, {"gl_tables", "OTHER"}, {"ZX", "TAX"}, {"xx", "OTHER"}};
    for (const auto &[code, module] : cases)
        EXPECT_EQ(EbsImport::moduleNameOf(QString::fromLatin1(code)), QString::fromLatin1(module)) << code;
}

TEST(EbsKeys, AnExactEntryWinsElseTheAddressLessItsEnding)
{
    // ApInvoicesAll has an entry of its own with two keys, while the same address cut by three
    // letters would find ApInvoices with one key. Getting both keys proves that the exact entry is
    // tried first.
    const QHash<QString, QStringList> keys{{"ApInvoices", {"invoiceId"}}, {"ApInvoicesAll", {"invoiceId", "orgId"}},
                                           {"PoLines", {"lineId"}}, {"ItemQ", {"itemId"}}};
    EXPECT_EQ(EbsImport::keysOf("ApInvoicesAll", keys), (QStringList{"invoiceId", "orgId"}));
    EXPECT_EQ(EbsImport::keysOf("ApInvoicesXyz", keys), QStringList{"invoiceId"}); // less 3
    EXPECT_EQ(EbsImport::keysOf("PoLinesV2", keys), QStringList{"lineId"});        // less 2
    EXPECT_EQ(EbsImport::keysOf("ItemQveo", keys), std::nullopt);                 // "Qveo": less 6 only
    EXPECT_EQ(EbsImport::keysOf("Po", keys), std::nullopt);                       // too short to cut
}

TEST_F(ImportTest, EbsDescriptionsBecomePathsAndTheirKeysAreMarked)
{
    const QString tables = m_files.filePath(QStringLiteral("tables"));
    const QString keys = m_files.filePath(QStringLiteral("keys"));
    // The file holds three oddities: a column without a name, which is left out; a null length,
    // which is accepted; and AP_TERMS, whose value is an object instead of a list and which still
    // becomes a path, but without fields.
    writeFile(tables + "/ap.json", R"({"AP_INVOICES_ALL":[
        {"ColumName":"INVOICE_ID","DataType":"NUMBER","DataLength":22},
        {"DataType":"VARCHAR2"},
        {"ColumName":"VENDOR","DataType":"varchar2","DataLength":null},
        {"ColumName":"INVOICE_DATE","DataType":"DATE"}],
      "AP_TERMS":{"not":"a list"}})");
    writeFile(tables + "/gl_tables.json", R"({"GL_CODES":[{"ColumName":"X","DataType":"NUMBER"}]})");
    // AP_INVOICES becomes the address ApInvoices, which ApInvoicesAll matches once its last three
    // letters are cut, so invoiceId gets marked. The entry for AP_TERMS marks nothing, because
    // that path has no fields.
    writeFile(keys + "/keys.json", R"({"AP_INVOICES":["INVOICE_ID"],"AP_TERMS":"TERM_ID"})");
    // A path of another application whose address the key files also name keeps its flags.
    database().exec("INSERT INTO menu_path (id, path_url, path_code, module_name, module_api, application_code, type) "
                    "VALUES (900, 'ApInvoicesAll', 'ApInvoicesAll', 'AP', 'X', 'OtherApp', 'oracleCloudSimilar');"
                    "INSERT INTO menu_form_field (menu_path_id, name, application_code, is_primary_key) "
                    "VALUES (900, 'invoiceId', 'OtherApp', 'false')");
    QStringList log;

    const EbsImport::ImportOutcome outcome =
        awaitTask(EbsImport::createMenus(tables, keys, {}, [&](const QString &line) { log << line; }));

    EXPECT_EQ(stored("OracleEBS"), (QStringList{"ApInvoicesAll|ApInvoicesAll|AP|invoiceId,vendor,invoiceDate",
                                                "ApTerms|ApTerms|AP|"}));
    // Both description files are counted, though GL_CODES from gl_tables.json leaves no path. The
    // two paths come from ap.json alone.
    EXPECT_EQ(outcome.files, 2);
    EXPECT_EQ(outcome.paths, 2);
    // The flag may be stored as the text 'true' or as the number 1, so the count accepts both
    // forms.
    EXPECT_EQ(number("SELECT COUNT(*) FROM menu_form_field f JOIN menu_path p ON p.id = f.menu_path_id "
                     "WHERE p.application_code = 'OracleEBS' AND f.is_primary_key IN ('true', 1)"),
              1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM menu_form_field WHERE menu_path_id = 900 AND is_primary_key IN ('true', 1)"), 0);
    EXPECT_EQ(outcome.markedFields, 1);
    EXPECT_EQ(number("SELECT CAST(sequence AS INTEGER) FROM menu_form_field WHERE name = 'invoiceDate'"), 30);
    EXPECT_TRUE(log.contains(QStringLiteral("toltal count : 2"))) << log.join('\n').toStdString();

    // A second key pass marks nothing new and clears nothing.
    EXPECT_EQ(EbsImport::updateMenuPathsWithPrimaryKeysForEbs(EbsImport::findPrimaryKeys(keys)).second, 0);
}

// ap.json is valid by itself, while po.json gives DataType as a number. No path of the good file
// may remain either: the import takes all the files or none.
TEST_F(ImportTest, ABadDescriptionFileWritesNothing)
{
    const QString tables = m_files.filePath(QStringLiteral("tables"));
    writeFile(tables + "/ap.json", R"({"AP_A":[{"ColumName":"A","DataType":"NUMBER"}]})");
    writeFile(tables + "/po.json", R"({"PO_B":[{"ColumName":"B","DataType":7}]})");
    EXPECT_THROW(awaitTask(EbsImport::createMenus(tables, m_files.filePath(QStringLiteral("none")))), GenerationError);
    EXPECT_TRUE(stored("OracleEBS").isEmpty());
}

// A key file that cannot be read fails the run before anything is written, however often it is
// tried again; once it is mended, one run writes the paths once.
TEST_F(ImportTest, ABadKeyFileWritesNothingAndRetriesAddNoCopies)
{
    const QString tables = m_files.filePath(QStringLiteral("tables"));
    const QString keys = m_files.filePath(QStringLiteral("keys"));
    writeFile(tables + "/ap.json", R"({"AP_INVOICES_ALL":[{"ColumName":"INVOICE_ID","DataType":"NUMBER"}]})");
    writeFile(keys + "/keys.json", R"(["not", "an object"])");
    // Two failing attempts in a row show that the first leaves nothing behind which a later run
    // would double. The key file holds a list where an object is expected, while the table
    // description beside it is valid.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(awaitTask(EbsImport::createMenus(tables, keys)), GenerationError) << attempt;
        EXPECT_TRUE(stored("OracleEBS").isEmpty()) << attempt;
    }
    writeFile(keys + "/keys.json", R"({"AP_INVOICES":["INVOICE_ID"]})");
    const EbsImport::ImportOutcome outcome = awaitTask(EbsImport::createMenus(tables, keys));
    EXPECT_EQ(stored("OracleEBS").size(), 1);
    EXPECT_EQ(outcome.markedFields, 1);
}

// ---- REST document ----

const char *const kSwagger = R"({"swagger":"2.0","paths":{
  "/v2/customers":{"get":{"responses":{"200":{"schema":{"$ref":"#/definitions/PaginatedResponse[CustomerApi]"}}}},
                   "post":{},"delete":{}},
  "/v2/customers/{customerId}":{"get":{"responses":{"200":{"schema":{"$ref":"#/definitions/CustomerApi"}}}}},
  "/v2/orders":{"get":{"responses":{"200":{"schema":{"$ref":"#/definitions/OrderApi"}}}},"put":{}},
  "/v2/notes":{"post":{}}},
 "definitions":{
  "CustomerApi":{"description":"Customer Payable Tax","required":["Name"],"properties":{
     "Id":{"type":"string","format":"uuid","readOnly":true},
     "Name":{"type":"string","maxLength":50},
     "Status":{"type":"integer","enum":[0,1],"description":"0 = Draft, 1 = Sent"},
     "Rows":{"type":"array","items":{"$ref":"#/definitions/CustomerRow"}}}},
  "OrderApi":{"properties":{"CustomerId":{"type":"string","format":"uuid"},
     "Rows":{"type":"array","items":{"$ref":"#/definitions/OrderRow"}}}},
  "CustomerRow":{"properties":{"Text":{"type":"string"},"Sub":{"type":"array","items":{"$ref":"#/definitions/X"}}}},
  "OrderRow":{"properties":{"Amount":{"type":"number"}}}}})";

TEST_F(ImportTest, TheDocumentGivesPathsAndUniquelyCodedChildren)
{
    // Declared in the test body so that it outlives both imports; the request count at the end is
    // read from the same object.
    FakeHttpServer server;
    server.route("GET", "/swagger/docs/v2", FakeResponse::json(kSwagger));
    const QString address = server.url(QStringLiteral("/swagger/docs/v2")).toString();

    const VismaEAccountImport::Outcome outcome = awaitTask(VismaEAccountImport::createMenus(address));

    // Two schemas hold a member named Rows: each child path has a code of its own.
    EXPECT_EQ(stored("VismaAccounting"),
              (QStringList{"customers|customers|OM|Id,Name,Status,Rows", "orders|orders|AP|CustomerId,Rows",
                           "customers_Rows|customers|OM|Text,Sub", "orders_Rows|orders|OM|Amount"}));
    EXPECT_EQ(outcome.childPaths, 2);
    EXPECT_EQ(number("SELECT allow_post FROM menu_path WHERE path_code = 'customers'"), 1);
    EXPECT_EQ(number("SELECT allow_patch FROM menu_path WHERE path_code = 'orders_Rows'"), 1);
    EXPECT_EQ(number("SELECT allow_get FROM menu_path WHERE path_code = 'customers_Rows'"), 1);

    // A second run in the process uses the kept document.
    awaitTask(VismaEAccountImport::createMenus(address));
    EXPECT_EQ(server.requests().size(), 1u);
}

// A uuid named Id becomes the primary key, while a uuid under a longer name such as CustomerId
// becomes a foreign key. The format is matched in any case, as "UUID" shows.
TEST(RestDocumentFields, PropertiesFollowTheirSchema)
{
    const Value id = Value::parse(R"({"type":"string","format":"uuid","readOnly":true})");
    const MenuFormField key = VismaEAccountImport::getFormField("Id", id, {});
    EXPECT_TRUE(key.isPrimaryKey.value_or(false));
    EXPECT_TRUE(key.isReadonly.value_or(false));
    const MenuFormField foreign = VismaEAccountImport::getFormField("CustomerId", Value::parse(R"({"format":"UUID"})"), {});
    EXPECT_TRUE(foreign.isForeignKey.value_or(false));
    // An unset flag would read as true here and fail, so the derivation has to set it to false
    // explicitly.
    EXPECT_FALSE(foreign.isPrimaryKey.value_or(true));
    // The last argument lists the required names of the schema, and Status is in it. The labels of
    // the select list are cut from the description: "0 = Draft, 1 = Sent" gives 0 the label Draft
    // and 1 the label Sent.
    const MenuFormField status = VismaEAccountImport::getFormField(
        "Status", Value::parse(R"({"type":"integer","enum":[0,1],"description":"0 = Draft, 1 = Sent"})"), {"Status"});
    ASSERT_TRUE(status.selectList);
    EXPECT_EQ(*status.selectList, Value::parse(R"({"0":"Draft","1":"Sent"})"));
    EXPECT_TRUE(status.isRequired.value_or(false));
    // An array becomes a hidden json field in the group REFERENCE.
    const MenuFormField rows = VismaEAccountImport::getFormField("Rows", Value::parse(R"({"type":"array","items":{}})"), {});
    EXPECT_EQ(rows.inputType, InputType::json);
    EXPECT_TRUE(rows.isHidden.value_or(false));
    EXPECT_EQ(rows.fieldGroup.value_or(QString()), QStringLiteral("REFERENCE"));
    // A length given as the text "10.5" is no whole number and raises an error instead of being
    // cut to 10.
    EXPECT_THROW((void)VismaEAccountImport::getFormField("L", Value::parse(R"({"maxLength":"10.5"})"), {}), GenerationError);
}

// Plain http to a host that is not the local machine raises an error, and no path is stored for
// the application.
TEST_F(ImportTest, AnAddressThatIsNeitherHttpsNorLoopbackIsRefused)
{
    EXPECT_THROW(awaitTask(VismaEAccountImport::createMenus(QStringLiteral("http://example.com/swagger"))), GenerationError);
    EXPECT_TRUE(stored("VismaAccounting").isEmpty());
}

} // namespace
