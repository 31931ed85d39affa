/*
 * Checks the decisions made before a document is printed: which template applies, what the
 * document and its file are called, which header fields and line columns appear, and which sizes
 * and colours are used. The rules are called one by one on small documents and templates from the
 * fixture, so no page is drawn here. Many of them share one pattern: the template speaks first,
 * then the document's own data, then a fixed default. File names are also tried on a real folder,
 * since the limit on their length comes from the file system.
 */
#include "print_fixture.h"

#include "core/reports/print_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace print_fixture;

namespace {

TEST(PrintRules, TheTemplateIsTheLastOneWithExactlyTheMenuPathsCode)
{
    // Two templates carry the code PO, so the later one has to win. "po" is a code of its own, and
    // INV is there to show that "Inv" does not match it.
    const QList<std::shared_ptr<PrintTemplate>> templates{
        printTemplate(R"({"template_code":"PO","document_name":"first"})"),
        printTemplate(R"({"template_code":"po","document_name":"lower"})"),
        printTemplate(R"({"template_code":"PO","document_name":"second"})"),
        printTemplate(R"({"template_code":"INV","document_name":"invoice"})"),
    };
    struct Case {
        std::optional<QString> code;
        // A null pointer rather than an empty text stands for "no template", so the comparison
        // below can turn it into "none" without reading it as a string.
        const char *chosen; // document name of the chosen template, null for none
    } cases[] = {
        {QStringLiteral("PO"), "second"},   {QStringLiteral("po"), "lower"},  {QStringLiteral("Inv"), nullptr},
        {QStringLiteral("null"), nullptr},  {QString(), nullptr},             {std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        auto doc = document({});
        doc->menuPath = menuPathWithTemplate(c.code);
        const std::shared_ptr<PrintTemplate> chosen = PrintRules::chooseTemplate(templates, *doc);
        EXPECT_EQ(chosen ? chosen->documentName->toStdString() : std::string("none"),
                  c.chosen ? std::string(c.chosen) : std::string("none"))
            << c.code.value_or(QStringLiteral("(absent)")).toStdString();
    }
    // This document has no menu path at all, which must end in no template just as an absent code
    // does.
    auto withoutPath = document({});
    EXPECT_FALSE(PrintRules::chooseTemplate(templates, *withoutPath));
    auto doc = document({});
    doc->menuPath = menuPathWithTemplate(QStringLiteral("PO"));
    EXPECT_FALSE(PrintRules::chooseTemplate({}, *doc));
}

TEST(PrintRules, DocumentNameAndTitle)
{
    auto named = document({});
    named->name = QStringLiteral("Order A");
    EXPECT_EQ(PrintRules::documentName(*named), QStringLiteral("Order A"));
    auto byEntity = document({});
    // A name that is the text "null" counts as no name, so the entity is asked next.
    byEntity->name = QStringLiteral("null");
    byEntity->entityDefinition = std::make_shared<EntityDefinition>(QStringLiteral("orders/lines"), std::nullopt, EntityType::oracleCloud);
    byEntity->entityDefinition->entityName = QStringLiteral("purchase_order");
    // The entity name comes before the path: purchase_order is split at the underscore and each
    // word gets a capital. The steps below remove one source at a time, first the name, so that
    // orders/lines is split at the slash, and then the path, which leaves the fixed text.
    EXPECT_EQ(PrintRules::documentName(*byEntity), QStringLiteral("Purchase Order"));
    byEntity->entityDefinition->entityName.reset();
    EXPECT_EQ(PrintRules::documentName(*byEntity), QStringLiteral("Orders Lines"));
    byEntity->entityDefinition->entityPath.reset();
    EXPECT_EQ(PrintRules::documentName(*byEntity), QStringLiteral("Document Header Missing"));

    const auto withTitle = printTemplate(R"({"document_name":"Purchase Order"})");
    // A document name of "{}" is treated as not set, so the title falls back to the document's own
    // name.
    const auto withoutTitle = printTemplate(R"({"document_name":"{}"})");
    EXPECT_EQ(PrintRules::title(withTitle.get(), QStringLiteral("Order A")), QStringLiteral("Purchase Order"));
    EXPECT_EQ(PrintRules::title(withoutTitle.get(), QStringLiteral("Order A")), QStringLiteral("Order A"));
    EXPECT_EQ(PrintRules::title(nullptr, QString()), QStringLiteral("Document Header Missing"));
}

// The name becomes one component of a file name, whatever it holds.
TEST(PrintRules, FileNamesAreOneSafeComponentWithTheStamp)
{
    // Each dot at the start becomes an underscore and later ones stay, so "../../x/y" turns into
    // "___.._x_y": two leading dots, a slash, two kept dots, a slash, x, a slash and y. Tabs and
    // line breaks are replaced as well, but U+202E is dropped: it reverses the display order, and
    // a name ending in .exe could look like one ending in .pdf.
    struct Case {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("Order A"), QStringLiteral("Order_A_1700000000000.pdf")},
        {QString(), QStringLiteral("_1700000000000.pdf")},
        {QStringLiteral("../../x/y"), QStringLiteral("___.._x_y_1700000000000.pdf")},
        {QStringLiteral("..\\..\\x"), QStringLiteral("___.._x_1700000000000.pdf")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden_1700000000000.pdf")},
        {QStringLiteral("a:b*c?d\"e<f>g|h"), QStringLiteral("a_b_c_d_e_f_g_h_1700000000000.pdf")},
        {QStringLiteral("tab\there\nnew"), QStringLiteral("tab_here_new_1700000000000.pdf")},
        {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoicefdp.exe_1700000000000.pdf")},
        {QStringLiteral("v1.2 final"), QStringLiteral("v1.2_final_1700000000000.pdf")},
    };
    for (const Case &c : cases) {
        const QString file = PrintRules::fileName(c.name, 1700000000000, QStringLiteral("pdf"));
        EXPECT_EQ(file, c.file) << c.name.toStdString();
        // Joining the name to a folder and asking for the parent again shows that no separator or
        // folder step survived in the name.
        const QString joined = QDir(QStringLiteral("/exports")).filePath(file);
        EXPECT_EQ(QFileInfo(joined).absolutePath(), QStringLiteral("/exports")) << c.name.toStdString();
    }
    EXPECT_EQ(PrintRules::safeFileBase(QString(300, QLatin1Char('a'))).size(), 100);
}

// A file system counts a name in bytes: a long name in any script is cut to whole characters
// and the file can be written.
TEST(PrintRules, LongNamesInAnyScriptAreCutToAWritableName)
{
    // Takes two code units in a QString and three bytes in UTF-8, one for the letter and two for
    // the accent, so a cut by units or bytes alone could part the accent from its letter.
    const QString eAcute = QStringLiteral("e\u0301"); // "e" and a combining accent: one character
    // The expected bases follow from a limit of 100 bytes in UTF-8. The Chinese character takes 3
    // bytes, so 33 fit in 99 and a 34th would need 102; the emoji takes 4, so 25 fill the limit
    // exactly; x and 33 accented letters make 1 + 99.
    struct Case {
        const char *name;
        QString documentName;
        QString base;
    } cases[] = {
        {"300 letters", QString(300, QLatin1Char('a')), QString(100, QLatin1Char('a'))},
        {"100 Chinese characters", QString(100, QChar(0x8BA2)), QString(33, QChar(0x8BA2))},
        {"100 emoji", QStringLiteral("\U0001F4E6").repeated(100), QStringLiteral("\U0001F4E6").repeated(25)},
        {"accents that follow their letters", QStringLiteral("x") + eAcute.repeated(100), QStringLiteral("x") + eAcute.repeated(33)},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = PrintRules::safeFileBase(c.documentName);
        EXPECT_EQ(base, c.base);
        // Stamp and extension come on top of the cut base: "_1700000000000.pdf" adds 18 bytes, so
        // the longest name here has 118, well under the 255 bytes common file systems allow.
        const QString file = PrintRules::fileName(c.documentName, 1700000000000, QStringLiteral("pdf"));
        QFile written(folder.filePath(file));
        EXPECT_TRUE(written.open(QIODevice::WriteOnly)) << written.errorString().toStdString();
    }
}

TEST(PrintRules, ContentHeaderFieldsByTemplateThenPrintableThenAll)
{
    // Two fields are named b, and the first of them is the only printable one; their labels tell
    // them apart in the results.
    auto doc = document({{"a", "A", "", false}, {"b", "B", "", true}, {"c", "C", "", false}, {"b", "B2", "", false}});
    const auto names = [](const std::vector<std::shared_ptr<MenuFormField>> &fields) {
        QStringList list;
        for (const auto &f : fields)
            list << *f->name + QLatin1Char('/') + f->label.value_or(QString());
        return list;
    };
    // Template names set the order, unknown ones are skipped and b means the first field of that
    // name. When none of the names match, all four fields are returned, not just the printable
    // one. An empty content_body acts like no template and leads to the printable field.
    struct Case {
        const char *templateJson; // null: no template
        QStringList expected;
    } cases[] = {
        {R"({"content_body":"c|missing|b"})", {"c/C", "b/B"}},
        {R"({"content_body":"c| b"})", {"c/C"}},  // entries are not trimmed
        {R"({"content_body":"x|y"})", {"a/A", "b/B", "c/C", "b/B2"}},
        {R"({"content_body":""})", {"b/B"}},
        {nullptr, {"b/B"}},
    };
    for (const Case &c : cases) {
        const auto chosen = c.templateJson ? printTemplate(c.templateJson) : nullptr;
        EXPECT_EQ(names(PrintRules::contentHeaderFields(*doc, chosen.get())), c.expected)
            << (c.templateJson ? c.templateJson : "no template");
    }
    // Without a template and without a printable field, every field is shown, so the header does
    // not stay empty.
    auto nonePrintable = document({{"a", "A"}, {"c", "C"}});
    EXPECT_EQ(names(PrintRules::contentHeaderFields(*nonePrintable, nullptr)), QStringList({"a/A", "c/C"}));
}

TEST(PrintRules, HeaderRowLinesFollowTheLongestText)
{
    MenuFormField first(QStringLiteral("n"));
    first.label = QString(40, QLatin1Char('l'));
    MenuFormField second(QStringLiteral("m"));
    second.label = QString(20, QLatin1Char('l'));
    // The 70-character value of the second field sets the height here. In the next check it
    // shrinks to 10, and the 40-letter label of the first field takes over and gives 3 lines.
    EXPECT_EQ(PrintRules::headerRowLines(first, QString(10, 'v'), &second, QString(70, 'v')), 5);
    EXPECT_EQ(PrintRules::headerRowLines(first, QString(10, 'v'), &second, QString(10, 'v')), 3);
    MenuFormField shortLabel(QStringLiteral("n"));
    shortLabel.label = QStringLiteral("Qty");
    // The field name counts along with label and value: the label "Short" has five letters, yet
    // the 50-letter name raises the row to 4 lines.
    MenuFormField longName(QString(50, QLatin1Char('n')));
    longName.label = QStringLiteral("Short");
    EXPECT_EQ(PrintRules::headerRowLines(shortLabel, QString(), &longName, QString()), 4);
    // The second field may be absent, and short or empty texts still take two lines.
    EXPECT_EQ(PrintRules::headerRowLines(shortLabel, QString(), nullptr, QString()), 2);
    EXPECT_EQ(PrintRules::headerRowLines(shortLabel, QString(33, 'v'), nullptr, QString()), 3);
}

TEST(PrintRules, LineColumnsComeFromTheTemplateOrTheFirstLine)
{
    // Template columns: a leading "vv" is dropped from the heading but not from the field name.
    {
        auto doc = document({});
        // The text of qty is left empty while its data holds 4, so the cell has to come from the
        // data and be written as text.
        auto line = document({{"vvItemNumber", "Item", "A-100"}, {"qty", "Qty", ""}}, Value{{"qty", 4}});
        // A child form without lines has to be passed over, so that the table is taken from the
        // one that has some.
        addLines(*doc, "empty", {});
        addLines(*doc, "lines", {line});
        const auto chosen = printTemplate(R"({"content_line":"vvItemNumber|qty|nothing"})");
        const PrintRules::LineTable table = PrintRules::lineTable(*doc, chosen.get());
        ASSERT_EQ(table.header.size(), 3u);
        // The heading is made from the column name, split at the capitals, and not from the
        // field's label "Item".
        EXPECT_EQ(table.header[0], QStringLiteral("Item Number"));
        EXPECT_EQ(table.header[1], QStringLiteral("Qty"));
        ASSERT_EQ(table.rows.size(), 1u);
        // Each cell has a different source: the shown text, the data when no text is shown, and an
        // empty cell when the line has neither, as for "nothing".
        EXPECT_EQ(table.rows[0], QStringList({"A-100", "4", ""}));
    }
    // 9 fields: the first 7, headed by their labels.
    {
        auto doc = document({});
        addLines(*doc, "lines", {lineWithFields(9, "a"), lineWithFields(9, "b")});
        const PrintRules::LineTable table = PrintRules::lineTable(*doc, nullptr);
        ASSERT_EQ(table.header.size(), 7u);
        EXPECT_EQ(table.header[6], QStringLiteral("Label 7"));
        ASSERT_EQ(table.rows.size(), 2u);
        EXPECT_EQ(table.rows[1].first(), QStringLiteral("b-1"));
        EXPECT_EQ(table.rows[1].size(), 7);
    }
    // 5 fields and 8 data entries, one of them a number: the first 6 text entries.
    {
        auto doc = document({});
        Value data = Value::object();
        // k2 is the one number among the eight entries. It is skipped and does not use up a
        // column, so the six columns are k1 and k3 to k7, and k8 no longer fits.
        for (int i = 1; i <= 8; ++i)
            data[QStringLiteral("k%1").arg(i).toStdString()] = i == 2 ? Value(2) : Value(QStringLiteral("v%1").arg(i).toStdString());
        auto line = lineWithFields(5, "x");
        line->formData = std::make_shared<Value>(data);
        addLines(*doc, "lines", {line});
        const PrintRules::LineTable table = PrintRules::lineTable(*doc, nullptr);
        // Five fields are too few for field columns, so the data keys become the headings instead
        // of the labels.
        ASSERT_EQ(table.header.size(), 6u);
        EXPECT_EQ(table.header[0], QStringLiteral("k1"));
        EXPECT_EQ(table.header[1], QStringLiteral("k3"));
        EXPECT_EQ(table.rows[0], QStringList({"v1", "v3", "v4", "v5", "v6", "v7"}));
    }
    // 5 fields and 5 data entries: no columns, one empty row per line.
    {
        auto doc = document({});
        auto line = lineWithFields(5, "x");
        line->formData = std::make_shared<Value>(Value{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
        addLines(*doc, "lines", {line, lineWithFields(5, "y")});
        const PrintRules::LineTable table = PrintRules::lineTable(*doc, nullptr);
        // With neither enough fields nor enough data entries there is nothing to head a column,
        // but the number of rows still equals the number of lines.
        EXPECT_TRUE(table.header.empty());
        ASSERT_EQ(table.rows.size(), 2u);
        EXPECT_TRUE(table.rows[0].isEmpty());
    }
}

// Lines shaped unlike the first still give one cell per column, in the first line's columns.
TEST(PrintRules, EveryRowFollowsTheColumnsOfTheFirstLine)
{
    // The first line has eight fields and fixes the columns as f1 to f7; the two other lines are
    // shaped to disagree with it.
    auto doc = document({});
    auto later = lineWithFields(3, "short");
    // Field f2 also shows the text short-2, so this entry proves that the shown text goes before
    // the data.
    later->formData = std::make_shared<Value>(Value{{"f2", "from data"}});
    auto reordered = lineWithFields(9, "r");
    // Puts f9 in front. Reading cells by position would make the first cell r-9 instead of r-1.
    std::reverse(reordered->formFields->begin(), reordered->formFields->end());
    addLines(*doc, "lines", {lineWithFields(8, "first"), later, reordered});
    const PrintRules::LineTable table = PrintRules::lineTable(*doc, nullptr);
    ASSERT_EQ(table.header.size(), 7u);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[1], QStringList({"short-1", "short-2", "short-3", "", "", "", ""}));
    EXPECT_EQ(table.rows[2].first(), QStringLiteral("r-1")) << "cells follow the columns' field names, not positions";
    auto missingLabel = lineWithFields(7, "m");
    (*missingLabel->formFields)[2]->label.reset();
    auto unlabelled = document({});
    addLines(*unlabelled, "lines", {missingLabel});
    // A missing label leaves the heading without a value, which is not the same as an empty
    // heading. Seven fields are enough here to give field columns.
    EXPECT_FALSE(PrintRules::lineTable(*unlabelled, nullptr).header[2]);
}

TEST(PrintRules, TextColoursFollowTheLuminanceRule)
{
    // This colour has a luminance of about 0.24, and (0.24 + 0.05)^2 is about 0.08, below 0.15, so
    // white text goes on it. The accent colour reaches about 0.68 and 0.53, so it gets the dark
    // text.
    EXPECT_EQ(PrintRules::textOn(QColor(0x00, 0x96, 0x88)), QColor(0xFF, 0xFF, 0xFF)) << "the base colour";
    EXPECT_EQ(PrintRules::textOn(QColor(0xCF, 0xD8, 0xDC)), QColor(0x37, 0x47, 0x4F)) << "the accent colour";
    // Take care with the sense of this result: it is true for black and false for white, so true
    // means a low luminance that calls for white text.
    EXPECT_TRUE(PrintRules::countsAsLight(Qt::black));
    EXPECT_FALSE(PrintRules::countsAsLight(Qt::white));
    EXPECT_NEAR(PrintRules::relativeLuminance(Qt::white), 1.0, 1e-9);
    // The rule's edge: (L + 0.05)^2 = 0.15 at L = 0.3373.
    EXPECT_TRUE(PrintRules::countsAsLight(QColor(0x99, 0x99, 0x99)));  // L = 0.318
    // (0.352 + 0.05)^2 is about 0.162, just above the edge, while 0x99 gives about 0.135, just
    // below it. Seven steps of grey are enough to change the answer.
    EXPECT_FALSE(PrintRules::countsAsLight(QColor(0xA0, 0xA0, 0xA0))); // L = 0.352
}

TEST(PrintRules, LogoSideAndHeaderTexts)
{
    // The side holding exactly "logo" takes the logo and the other side supplies the texts. "Logo
    // here" does not match and is printed as text. When neither side asks for the logo it goes
    // right, and the texts come from whichever side has them; when the other side is empty there
    // are no texts at all.
    struct Case {
        const char *json;
        PrintRules::LogoSide side;
        std::optional<QString> texts;
    } cases[] = {
        {R"({"page_header_left":"logo","page_header_right":"{{a}}"})", PrintRules::LogoSide::left, QStringLiteral("{{a}}")},
        {R"({"page_header_left":"{{a}}|{{b}}","page_header_right":"logo"})", PrintRules::LogoSide::right,
         QStringLiteral("{{a}}|{{b}}")},
        {R"({"page_header_left":"Logo here"})", PrintRules::LogoSide::right, QStringLiteral("Logo here")},
        {R"({"page_header_right":"logo"})", PrintRules::LogoSide::right, std::nullopt},
        {R"({"page_header_right":"{{c}}"})", PrintRules::LogoSide::right, QStringLiteral("{{c}}")},
        {R"({})", PrintRules::LogoSide::right, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto chosen = printTemplate(c.json);
        const PrintRules::HeaderPlan plan = PrintRules::headerPlan(chosen.get());
        EXPECT_EQ(plan.logo, c.side) << c.json;
        EXPECT_EQ(plan.texts, c.texts) << c.json;
    }
    EXPECT_EQ(PrintRules::headerPlan(nullptr).texts, std::nullopt);

    // A size of 48 still gives the default 96, while 49 is used as it stands. A slightly larger
    // setting can therefore make the logo much smaller.
    for (const auto &[size, height] : std::vector<std::pair<const char *, double>>{
             {R"({"logo_size":48})", 96}, {R"({"logo_size":49})", 49}, {R"({"logo_size":200})", 200}, {R"({})", 96}})
        EXPECT_EQ(PrintRules::logoHeight(printTemplate(size).get()), height) << size;
    EXPECT_EQ(PrintRules::titleSize(printTemplate(R"({"header_text_size":16})").get()), 16);
    // Without a template the title takes the default size 24.
    EXPECT_EQ(PrintRules::titleSize(nullptr), 24);
}

TEST(PrintRules, PrintTextHeight)
{
    // An empty text still reserves 32, and 33 characters raise that to 48. At 500 characters the
    // height is 200, the same that the true flag gives the nine characters of "Thank you", so with
    // the flag set a short text no longer keeps the height small.
    EXPECT_EQ(PrintRules::printTextHeight(QString(), false), 32);
    EXPECT_EQ(PrintRules::printTextHeight(QString(33, 'x'), false), 48);
    EXPECT_EQ(PrintRules::printTextHeight(QString(500, 'x'), false), 200);
    EXPECT_EQ(PrintRules::printTextHeight(QStringLiteral("Thank you"), true), 200);
}

} // namespace
