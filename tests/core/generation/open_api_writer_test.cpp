/*
 * Runs NewRestDoc over menu paths and fields inserted by hand and inspects the OpenAPI JSON files
 * that createFiles writes. addPath and addField fill the database first, addField using the row id
 * that addPath returned; document then parses one result by its module key. As writer returns a
 * new object at each call, the steps of a test share state through the database and the temporary
 * folder. The cases cover the document layout, a link in the output folder, a run stopped by an
 * error and validation by an outside tool.
 */
#include "core/generation/descriptor_reading.h"
#include "core/generation/open_api_writer.h"
#include "core/shell/global_states.h"
#include "generation_db_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class OpenApiWriter : public GenerationDbFixture {
protected:
    // A Brelix path; `allow` holds post, patch, delete as 0/1.
    qint64 addPath(const char *url, const char *table, const char *label, const char *allow = "111",
                   const char *application = "Brelix")
    {
        // The address also serves as the path code (?1 is used twice) and allow_get is fixed at 1.
        // Post, patch and delete come from the characters of allow, so "101" gives 1, 0 and 1.
        database().exec("INSERT INTO menu_path (path_url, path_code, module_name, module_api, application_code, label, "
                        "rest_table_name, allow_get, allow_post, allow_patch, allow_delete) "
                        "VALUES (?1, ?1, 'M', 'API', ?5, ?2, ?3, 1, ?4, ?6, ?7)",
                        SqlParams{Value(url), Value(label), Value(table), Value(allow[0] - '0'), Value(application),
                                  Value(allow[1] - '0'), Value(allow[2] - '0')});
        return database().lastInsertRowId();
    }
    void addField(qint64 path, const char *name, const char *kind, bool key = false, int sequence = 10,
                  bool requiredInSearch = false)
    {
        // These rows bypass MetadataStatements, so the values are given in their stored text
        // forms: "true" or "false" for flags and the InputType. prefix for the kind.
        database().exec("INSERT INTO menu_form_field (menu_path_id, name, input_type, is_primary_key, sequence, "
                        "is_required_in_search, application_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Brelix')",
                        SqlParams{Value(path), Value(name), Value(std::string("InputType.") + kind),
                                  Value(key ? "true" : "false"), Value(sequence), Value(requiredInSearch ? "true" : "false")});
    }

    NewRestDoc writer() const
    {
        // One base address is given without a closing slash and one with it; the layout test
        // expects a single slash at the join in both results.
        return NewRestDoc({m_out.filePath(QStringLiteral("static/files/rest")), QStringLiteral("https://docs.example"),
                           QStringLiteral("http://127.0.0.1:9/")});
    }
    Value document(const QString &key) const
    {
        QFile file(writer().filePath(key));
        // EXPECT and not ASSERT, since ASSERT can be used only in functions returning void.
        // Content that does not parse gives a null Value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return value::parse(file.readAll()).value_or(Value());
    }

    // Holds the output folder and, in the link test, also the outside file the link points at.
    TempDir m_out;
};

// Lists the keys in the order the object yields them, so comparing with a vector checks the layout
// as well as the presence of members.
std::vector<std::string> keysOf(const Value &object)
{
    std::vector<std::string> out;
    for (const auto &[k, v] : object.items())
        out.push_back(k);
    return out;
}

TEST_F(OpenApiWriter, WritesOneDocumentPerModuleInAFixedLayout)
{
    const qint64 invoice = addPath("apInvoiceHeader", "ap_invoice_header", "Invoice");
    addField(invoice, "apInvoiceHeaderId", "number", true, 10, true);
    addField(invoice, "invoiceNumber", "textField", false, 20);
    addField(invoice, "approved", "switchField", false, 30);
    addField(invoice, "invoiceNumber", "select", false, 40); // a second field of the same name
    // "000" leaves just reading, yet the by-key member of the line is still written, as an empty
    // object.
    const qint64 line = addPath("ApInvoiceLine", "ap_invoice_line", "Invoice Line", "000");
    addField(line, "lineId", "number", true);
    addField(line, "otherKey", "number", true, 20); // the last key names the by-key member
    // The braces are dropped from the address, giving /apTaxid. Delete is allowed here, but
    // without a key field there is no by-key member to hold it.
    addPath("apTax{{id}}", "ap_invoice_tax", "Tax", "101");
    addPath("ArReceipt", "ar_receipt", "Receipt", "111", "Other"); // another application

    const QStringList files = writer().createFiles();

    // A module gets its file whether or not it has paths: the input touches just ap and ar, and
    // twelve files are still expected.
    ASSERT_EQ(files.size(), 12);
    EXPECT_TRUE(QFileInfo::exists(writer().filePath(QStringLiteral("wip"))));
    const Value ap = document(QStringLiteral("ap"));
    EXPECT_EQ(keysOf(ap), (std::vector<std::string>{"openapi", "info", "externalDocs", "servers", "tags", "paths", "components"}));
    EXPECT_EQ(ap["info"]["title"], "REST API For Brelix Accounts Payable Module");
    EXPECT_EQ(ap["externalDocs"]["url"], "https://docs.example/");
    EXPECT_EQ(ap["servers"][0]["url"], "http://127.0.0.1:9/api/tlox/");
    // Three paths, labelled Invoice, Invoice Line and Tax, end up with a single tag.
    EXPECT_EQ(ap["tags"], Value::parse(R"([{"name":"invoice","description":"Invoice"}])"));
    EXPECT_EQ(keysOf(ap["paths"]), (std::vector<std::string>{"/apInvoiceHeader", "/apInvoiceHeader(apInvoiceHeaderId=idValue)",
                                                             "/ApInvoiceLine", "/ApInvoiceLine(otherKey=idValue)", "/apTaxid"}));
    EXPECT_EQ(keysOf(ap["paths"]["/apInvoiceHeader"]), (std::vector<std::string>{"get", "post"}));
    EXPECT_EQ(keysOf(ap["paths"]["/apInvoiceHeader(apInvoiceHeaderId=idValue)"]), (std::vector<std::string>{"patch", "delete"}));
    EXPECT_EQ(keysOf(ap["paths"]["/ApInvoiceLine"]), std::vector<std::string>{"get"});
    EXPECT_TRUE(ap["paths"]["/ApInvoiceLine(otherKey=idValue)"].empty());
    const Value &get = ap["paths"]["/apInvoiceHeader"]["get"];
    EXPECT_EQ(keysOf(get), (std::vector<std::string>{"tags", "summary", "description", "operationId", "parameters", "responses"}));
    // Four fields give three parameters, because the two named invoiceNumber share one.
    ASSERT_EQ(get["parameters"].size(), 3u);
    EXPECT_EQ(get["parameters"][0]["required"], true);
    EXPECT_EQ(get["parameters"][1]["schema"]["type"], "string"); // the first invoiceNumber
    EXPECT_EQ(ap["components"]["schemas"]["apInvoiceHeader"]["properties"]["invoiceNumber"],
              Value::parse(R"({"type":"object","format":"InputType.select"})")); // the later one
    EXPECT_EQ(ap["components"]["schemas"]["apInvoiceHeader"]["properties"]["approved"]["type"], "boolean");

    const Value gl = document(QStringLiteral("gl"));
    EXPECT_TRUE(gl["paths"].empty());
    EXPECT_TRUE(gl["tags"].empty());
    EXPECT_TRUE(gl["components"]["schemas"].empty());
    const Value ar = document(QStringLiteral("ar"));
    EXPECT_TRUE(ar["paths"].empty()) << "paths of other applications are not written";
}

// A link planted in the output folder under a document's name is replaced by the document; the
// file it pointed at stays as it was.
TEST_F(OpenApiWriter, ALinkInTheOutputFolderIsReplacedNeverWrittenThrough)
{
    addField(addPath("apInvoiceHeader", "ap_invoice_header", "Invoice"), "apInvoiceHeaderId", "number", true, 10);
    const QString target = m_out.filePath(QStringLiteral("outside.txt"));
    {
        // The inner scope closes the file, so its content is written out before the link is made
        // and the writer runs.
        QFile outside(target);
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("not yours");
    }
    const QString planted = writer().filePath(QStringLiteral("ap"));
    // No run has created the output folder yet, and a link cannot be made in a folder that does
    // not exist.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).absolutePath()));
    ASSERT_TRUE(QFile::link(target, planted));

    (void)writer().createFiles();

    // Reading the document would also succeed through a link, so the kind of file and the content
    // of the old target are checked separately.
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    EXPECT_EQ(document(QStringLiteral("ap"))["info"]["title"], "REST API For Brelix Accounts Payable Module");
    QFile outside(target);
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "not yours");
}

TEST_F(OpenApiWriter, APathWithoutATagStopsTheRunAtItsModule)
{
    // The table name is a single word, unlike ap_invoice_header, where the tag invoice matches the
    // part after the module.
    addPath("apBroken", "broken", "Broken");
    // A try block instead of EXPECT_THROW, because the reason must also name the failing path.
    try {
        (void)writer().createFiles();
        ADD_FAILURE() << "no error";
    } catch (const GenerationError &e) {
        EXPECT_NE(e.reason().indexOf(QStringLiteral("apBroken")), -1) << e.reason().toStdString();
    }
    // The error has to come before the module's file is written, so a stopped run leaves no
    // partial ap document.
    EXPECT_FALSE(QFileInfo::exists(writer().filePath(QStringLiteral("ap"))));
}

// The documents are valid OpenAPI 3.0.1 by its published schema and rules, checked with
// the validator scripts/install-deps.sh installs from the npm registry.
TEST_F(OpenApiWriter, TheDocumentsAreValidOpenApi)
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    const QString validator = QStringLiteral(PONTUM_OPENAPI_VALIDATOR_DIR);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(validator + QStringLiteral("/node_modules/@apidevtools/swagger-parser")))
        GTEST_SKIP() << "the OpenAPI validator is not installed (run scripts/install-deps.sh); the documents are not checked";
    const qint64 invoice = addPath("apInvoiceHeader", "ap_invoice_header", "Invoice");
    addField(invoice, "apInvoiceHeaderId", "number", true);
    // dueDate appears twice with different kinds. Since the parameters take the first field of a
    // name and the schema the last, both choices have to be valid.
    addField(invoice, "dueDate", "date", false, 20);
    addField(invoice, "dueDate", "json", false, 30);
    // Adds shapes a plain path lacks: a braced name inside the address, patch as the one write
    // allowed ("010"), and below it an item whose by-key member is empty.
    const qint64 line = addPath("apInvoiceLine{{apInvoiceHeaderId}}", "ap_invoice_line", "Line", "010");
    addField(line, "lineId", "number", true);
    const qint64 item = addPath("invItem", "inv_item", "Item", "000");
    addField(item, "itemId", "number", true);
    const QStringList files = writer().createFiles();

    QProcess check;
    // validate.js is named relative to this folder, so the process must start here; the document
    // paths it receives have to hold from here too.
    check.setWorkingDirectory(validator);
    check.start(node, QStringList{QStringLiteral("validate.js")} + files);
    // Waits up to 60 seconds for the end of the process, so both output streams are complete when
    // they are read.
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    // Twelve matches the number of documents written, so the result does not rest on the exit code
    // alone.
    EXPECT_EQ(said.count(QStringLiteral("valid ")), 12) << said.toStdString();
}

} // namespace
