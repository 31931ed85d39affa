/*
 * Holds a fixed set of table definitions as compact text and turns them into TableSchema objects
 * with columns, a list of column names and a CREATE TABLE statement. A lookup by class or table
 * name compares against the raw text first, and only the entry that matches goes through
 * parsedTable, which runs parse once for it and keeps the result for the life of the program.
 * tables() instead parses the whole set and hands out its own copies. Two further tables,
 * sys_db_version and pos_terminal, exist only as ready SQL and are unknown to the lookups.
 */
#include "core/db/local_schema.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

// One entry of the schema as plain literals, so the array costs no parsing until an entry is asked
// for. The text is a small format read by parse: a slip in it is not reported, it just gives a
// different TableSchema, so edits here need care.
struct RawTable {
    // Matched letter for letter by byClassName. The scan stops at the first match, so a second
    // entry with the same name would not be reached.
    const char *className;
    // Goes into the CREATE statement without quotes, so it has to be a plain SQL identifier that
    // is not a reserved word.
    const char *tableName;
    // The first word of a piece is the name and the second the type, so a type has to be a single
    // word. A ';' ends a column wherever it stands, so it cannot be part of a definition. Only the
    // blank separates words, not a tab or line break.
    const char *columns;     // "name TYPE [NOT NULL]; ..."
    // Sets the order of columnNames alone; the CREATE statement keeps the order of columns.
    // NavigationGroup, for instance, creates sequence before description but lists description
    // first.
    const char *columnList;  // "" when the class follows the table order
};

// The schema as the record classes know it; each entry is parsed once on first use.
const RawTable kRawTables[] = {
    {"AppInstance", "app_instance",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; type TEXT NOT NULL; instance_name TEXT NOT NULL; instance_code TEXT NOT NULL; rest_type_code TEXT NOT NULL; sequence INTEGER NOT NULL; icon TEXT; description TEXT; host_name TEXT NOT NULL; base_api TEXT; authorization_type TEXT; user_name TEXT; password TEXT; login_key TEXT; login_url TEXT; authorization_end_point TEXT; token_end_point TEXT; identifier TEXT; secret TEXT; host_port INTEGER; redirect_url TEXT; application_code TEXT; dashboard_name TEXT; auth_scopes TEXT; desktop_redirect_url TEXT",
     ""},
    {"MenuPath", "menu_path",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; path_url TEXT NOT NULL; type TEXT; application_code TEXT; path_code TEXT; module_name TEXT NOT NULL; module_api TEXT NOT NULL; parent_path_url TEXT; parent_path_code TEXT; post_path_code TEXT; label TEXT; icon TEXT; description TEXT; instance_name TEXT; post_url TEXT; default_trnx TEXT; result_display TEXT; path_type TEXT; entity_definition TEXT; navigation_group TEXT; allow_get INTEGER; allow_post INTEGER; allow_patch INTEGER; allow_delete INTEGER; use_path_from_data_to_post INTEGER; enable_single_form_submission INTEGER; sequence INTEGER; path_url_as_child TEXT; alternate_host TEXT; path_pre_fix TEXT; before_get TEXT; after_get TEXT; before_patch TEXT; after_patch TEXT; before_post TEXT; after_post TEXT; before_delete TEXT; after_delete TEXT; rest_table_name TEXT; post_path_codes TEXT; single_entity_for_post INTEGER; as_child_show_in_main INTEGER; print_template_code TEXT; cascade_patch INTEGER; cascade_post INTEGER; cascade_delete INTEGER; base_table_name TEXT; default_display TEXT; data_source_path_code TEXT; data_source_instance_code TEXT; data_source_path_url TEXT",
     ""},
    {"MenuFormField", "menu_form_field",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; menu_path_id INTEGER NOT NULL; name TEXT; parent_field_name TEXT; application_code TEXT; label TEXT; title TEXT; field_group TEXT; description TEXT; input_type TEXT; default_value TEXT; max_length TEXT; is_readonly INTEGER; is_hidden INTEGER; is_primary_key INTEGER; is_intransient INTEGER; is_foreign_key INTEGER; field_formula TEXT; is_readonly_after_insert INTEGER; is_printable INTEGER; is_disabled INTEGER; validation_formula TEXT; java_script_function TEXT; is_not_selectable INTEGER; is_unique_key INTEGER; is_required INTEGER; is_not_posted INTEGER; is_posted_on_patch INTEGER; is_not_copied INTEGER; is_confirmation_required INTEGER; is_required_in_search INTEGER; button_path TEXT; button_function TEXT; button_function_name TEXT; source_field_name TEXT; select_path_code TEXT; select_path_code_field_name TEXT; lov_href_path TEXT; select_path_code_field_label TEXT; sequence TEXT; select_list TEXT; select_other_field_mappings TEXT; control_field TEXT; db_column_name TEXT",
     "id, menu_path_id, name, parent_field_name, application_code, label, title, field_group, description, input_type, default_value, max_length, is_readonly, is_hidden, is_primary_key, is_intransient, is_foreign_key, field_formula, is_readonly_after_insert, is_printable, is_disabled, validation_formula, java_script_function, is_not_selectable, is_unique_key, is_required, is_not_posted, is_posted_on_patch, is_not_copied, is_confirmation_required, is_required_in_search, button_path, button_function, button_function_name, source_field_name, select_path_code, select_path_code_field_name, lov_href_path, select_path_code_field_label, sequence, select_list, select_other_field_mappings, control_field, control_field, db_column_name"},
    {"MenuFormFieldV", "menu_form_field_v",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; menu_path_id INTEGER NOT NULL; name TEXT; parent_field_name TEXT; label TEXT; title TEXT; field_group TEXT; description TEXT; input_type TEXT; default_value TEXT; max_length TEXT; is_readonly INTEGER; is_hidden INTEGER; is_primary_key INTEGER; is_intransient INTEGER; is_foreign_key INTEGER; field_formula TEXT; is_readonly_after_insert INTEGER; is_printable INTEGER; is_disabled INTEGER; validation_formula TEXT; java_script_function TEXT; is_not_selectable INTEGER; is_unique_key INTEGER; is_required INTEGER; is_not_posted INTEGER; is_posted_on_patch INTEGER; is_not_copied INTEGER; is_confirmation_required INTEGER; is_required_in_search INTEGER; button_path TEXT; button_function TEXT; button_function_name TEXT; source_field_name TEXT; select_path_code TEXT; select_path_code_field_name TEXT; lov_href_path TEXT; select_path_code_field_label TEXT; sequence TEXT; select_list TEXT; select_other_field_mappings TEXT; control_field TEXT; path_code TEXT; path_url TEXT; type TEXT; instance_name TEXT",
     ""},
    {"Module", "module",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; module_name TEXT NOT NULL; module_code TEXT NOT NULL; module_type TEXT NOT NULL; path TEXT; description TEXT; icon TEXT",
     ""},
    {"ModuleGroup", "module_group",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; group_name TEXT NOT NULL; group_code TEXT NOT NULL; module_group_type TEXT NOT NULL; type TEXT NOT NULL; description TEXT; icon TEXT",
     ""},
    {"ModuleGroupAssignment", "module_group_assignment",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; module_group_id INTEGER NOT NULL; module_code TEXT NOT NULL; group_code TEXT",
     ""},
    {"NavigationGroup", "navigation_group",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; group_name TEXT NOT NULL; group_code TEXT NOT NULL; sequence INTEGER; description TEXT; icon TEXT",
     "id, group_name, group_code, description, sequence, icon"},
    {"TabHeader", "tab_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; tab_name TEXT NOT NULL; tab_code TEXT NOT NULL; content_type TEXT NOT NULL; sequence INTEGER NOT NULL; tab_content TEXT; description TEXT; icon TEXT; instance_code TEXT; application_code TEXT",
     ""},
    {"TabLine", "tab_line",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; tab_header_id INTEGER NOT NULL; sequence INTEGER NOT NULL; description TEXT; icon TEXT; line_code TEXT NOT NULL; line_type TEXT; display_region TEXT; chart_code TEXT; message_code TEXT; group_code TEXT; report_code TEXT; query_code TEXT; instance_code TEXT; application_code TEXT",
     ""},
    {"DashboardTab", "dashboard_tab",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; tab_name TEXT NOT NULL; tab_code TEXT NOT NULL; description TEXT; sequence INTEGER NOT NULL; content_type TEXT; tab_content TEXT; icon TEXT",
     "id, tab_name, tab_code, description, sequence, content_type, icon, tab_content"},
    {"UserDashboard", "user_dashboard",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; dashboard_name TEXT NOT NULL; description TEXT; sequence INTEGER NOT NULL; icon TEXT; application_code TEXT; instance_code TEXT; show_name_flag INTEGER; show_description_flag INTEGER; show_search_flag INTEGER; show_default_after_login INTEGER; tab1 TEXT; tab2 TEXT; tab3 TEXT; tab4 TEXT; tab5 TEXT; tab6 TEXT; tab7 TEXT; tab8 TEXT",
     ""},
    {"SavedSearchResult", "saved_search_result",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; saved_result_name TEXT NOT NULL; saved_result_code TEXT NOT NULL; description TEXT; icon TEXT; search_url TEXT; query_limit INTEGER; query_offset INTEGER; sequence INTEGER; default_view_type TEXT; menu_path_id INTEGER; result_items TEXT; app_instance_id INTEGER; show_in_notification INTEGER",
     ""},
    {"UserFavourite", "user_favourite",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; link_name TEXT NOT NULL; path_id INTEGER NOT NULL; description TEXT; icon TEXT",
     "id, link_name, description, path_id, icon"},
    {"MessageBox", "message_box",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; message_name TEXT NOT NULL; message_label TEXT NOT NULL; message_code TEXT NOT NULL; message_type TEXT NOT NULL; message_data TEXT; default_query_code TEXT; path_url TEXT; path_code TEXT; description TEXT; icon TEXT; application_code TEXT; module_code TEXT; module_api TEXT; width INTEGER; height INTEGER; show_in_dashboard INTEGER; show_in_navigator INTEGER; sequence INTEGER; multi_line_message INTEGER; rest_data_key TEXT; type TEXT; show_in_all_dashboards INTEGER; show_in_all_navigators INTEGER",
     ""},
    {"AppDefault", "app_default",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; application_code TEXT NOT NULL; field_name TEXT NOT NULL; field_value TEXT; is_required INTEGER; show_after_login INTEGER; menu_path_code TEXT; form_field_name TEXT; description TEXT; rest_field_name TEXT; rest_field_label TEXT",
     ""},
    {"RestType", "rest_type",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; rest_type_name TEXT NOT NULL; rest_type_code TEXT NOT NULL; icon TEXT; description TEXT; update_type TEXT NOT NULL; search_result_key TEXT; save_result_key TEXT; search_limit TEXT; search_order_by TEXT; action_history TEXT; header_accept TEXT; response_data_type TEXT; post_data_type TEXT",
     ""},
    {"ListOfValue", "list_of_value",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; form_field_name TEXT NOT NULL; form_field_label TEXT; description TEXT; db_field_name TEXT; menu_path_code TEXT; type TEXT NOT NULL; lov_type TEXT NOT NULL; entity_path TEXT; json_values TEXT; fetched_at_login INTEGER",
     ""},
    {"ActionHeader", "action_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; action_name TEXT NOT NULL; action_code TEXT NOT NULL; action_path TEXT; action_type TEXT NOT NULL; action_method TEXT; email TEXT; local_var_name TEXT; description TEXT; icon TEXT",
     "id, action_name, action_code, action_path, action_type, action_method, email, description, local_var_name, icon"},
    {"ActionAssignment", "action_assignment",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; action_header_id INTEGER NOT NULL; menu_path_code TEXT NOT NULL; menu_path_id INTEGER; description TEXT; icon TEXT",
     ""},
    {"ZandoroApplication", "zandoro_application",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; code TEXT; description TEXT; config_file_path TEXT; type TEXT NOT NULL; status TEXT; is_installed INTEGER; action_history TEXT; db_conn_name TEXT; version TEXT; image_path TEXT; icon TEXT; base_path TEXT; db_type TEXT; application_type TEXT; search_result_key TEXT",
     ""},
    {"ChartDefinition", "chart_definition",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; chart_name TEXT NOT NULL; chart_code TEXT NOT NULL; chart_type TEXT NOT NULL; chart_data TEXT; default_query_code TEXT; path_url TEXT; module_api TEXT; icon TEXT; description TEXT",
     "id, chart_name, chart_code, chart_type, default_query_code, icon, description, chart_data, module_api, path_url"},
    {"ChartHeader", "chart_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; chart_name TEXT NOT NULL; chart_code TEXT NOT NULL; chart_type TEXT NOT NULL; chart_data TEXT; default_query_code TEXT; path_url TEXT; path_code TEXT; description TEXT; icon TEXT; application_code TEXT; module_name TEXT; module_api TEXT; width INTEGER; height INTEGER; show_in_dashboard INTEGER; show_in_navigator INTEGER; sequence INTEGER; rest_data_key TEXT; type TEXT; show_in_all_dashboards INTEGER; show_in_all_navigators INTEGER",
     ""},
    {"ChartField", "chart_field",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; chart_definition_id INTEGER NOT NULL; field_name TEXT NOT NULL; field_type TEXT NOT NULL; description TEXT; icon TEXT",
     ""},
    {"ReportDefinition", "report_definition",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; report_name TEXT NOT NULL; report_code TEXT NOT NULL; sequence INTEGER; icon TEXT; description TEXT; report_fields TEXT; report_sources TEXT; report_clauses TEXT",
     "id, report_name, report_code, sequence, icon, description, report_sources, report_fields, report_clauses"},
    {"ReportHeader", "report_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; report_name TEXT NOT NULL; report_code TEXT NOT NULL; description TEXT; icon TEXT; header_entity_type TEXT; header_entity_code TEXT; module_name TEXT; application_code TEXT",
     ""},
    {"ReportLine", "report_line",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; report_header_id INTEGER NOT NULL; line_entity_type TEXT NOT NULL; line_entity_code TEXT NOT NULL; description TEXT; icon TEXT",
     ""},
    {"PrintTemplate", "print_template",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; template_name TEXT NOT NULL; template_code TEXT NOT NULL; description TEXT; document_name TEXT; page_header_left TEXT; page_header_right TEXT; page_footer_left TEXT; page_footer_right TEXT; content_header_left TEXT; content_header_right TEXT; content_body TEXT; content_line TEXT; content_bottom_left TEXT; content_bottom_right TEXT; content_footer_left TEXT; content_footer_right TEXT; body_path_code TEXT; content_path_code TEXT; logo TEXT; logo_size INTEGER; barcode_field TEXT; base_color TEXT; accent_color TEXT; header_text_color TEXT; page_text_color TEXT; content_text_color TEXT; label_text_color TEXT; header_text_size INTEGER; page_text_size INTEGER; content_text_size INTEGER; label_text_size INTEGER",
     ""},
    {"PosProduct", "pos_product",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; mdm_category_id INTEGER NOT NULL; src_entity_name TEXT; src_entity_id TEXT; major_category_id INTEGER; parent_mdm_category_id INTEGER; category_name TEXT; category_entity_class TEXT; category_class TEXT; item_number TEXT; item_description TEXT; uom_code TEXT; list_price TEXT; priority INTEGER; description TEXT; image_url TEXT; image_file_id INTEGER; long_description TEXT; primary_cb INTEGER; created_by TEXT NOT NULL; creation_date TEXT NOT NULL; last_updated_by TEXT NOT NULL; last_update_date TEXT NOT NULL; pos_enabled INTEGER; ecommerce_enabled INTEGER; category_description TEXT; mdm_category_reference_id TEXT",
     ""},
    {"PosOrderHeader", "pos_order_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; inv_org_id INTEGER; pos_store_id INTEGER; pos_terminal_id INTEGER; pos_customer_id INTEGER; pos_loyalty_card_id INTEGER; customer_phone TEXT; customer_email TEXT; customer_address TEXT; employee_name TEXT; employee_id INTEGER; comment TEXT; created_by TEXT NOT NULL; creation_date TEXT NOT NULL; last_updated_by TEXT NOT NULL; last_update_date TEXT NOT NULL",
     ""},
    {"PosOrderLine", "pos_order_line",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; pos_order_header_id INTEGER NOT NULL; inv_item_master_id INTEGER; product_name TEXT; product_description TEXT; uom_code TEXT; unit_price TEXT; discount TEXT; line_price TEXT; quantity TEXT; comment TEXT; created_by TEXT NOT NULL; creation_date TEXT NOT NULL; last_updated_by TEXT NOT NULL; last_update_date TEXT NOT NULL",
     ""},
    {"PosShiftData", "pos_shift_data",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; pos_terminal_id INTEGER; employee_name TEXT; shift_start TEXT; shift_end TEXT; opening_cash TEXT; closing_cash TEXT; comment TEXT; created_by TEXT NOT NULL; creation_date TEXT NOT NULL; last_updated_by TEXT NOT NULL; last_update_date TEXT NOT NULL",
     ""},
    {"BizTestCase", "biz_test_case",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; case_name TEXT NOT NULL; description TEXT; end_point TEXT; header_accept TEXT; icon TEXT; instance_id INTEGER; path_id TEXT; post_data_type TEXT; request_body TEXT; request_type TEXT NOT NULL; resource_path TEXT; response_data_type TEXT; run_sequence INTEGER; server_response TEXT",
     "case_name, description, end_point, header_accept, icon, id, instance_id, path_id, post_data_type, request_body, request_type, resource_path, response_data_type, run_sequence, server_response"},
    {"BizTestParam", "biz_test_param",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; biz_test_case_id INTEGER NOT NULL; condition TEXT; description TEXT; element_name TEXT NOT NULL; value TEXT NOT NULL",
     "biz_test_case_id, condition, description, element_name, id, value"},
    {"BizTestHeader", "biz_test_header",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; biz_test_case_id INTEGER NOT NULL; condition TEXT; description TEXT; element_name TEXT NOT NULL; value TEXT NOT NULL",
     "biz_test_case_id, condition, description, element_name, id, value"},
    {"BizTestValidation", "biz_test_validation",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; biz_test_case_id INTEGER NOT NULL; condition TEXT; description TEXT; element_name TEXT NOT NULL; expected_value TEXT; js_method TEXT",
     "biz_test_case_id, condition, description, element_name, expected_value, id, js_method"},
    {"BizTestScenario", "biz_test_scenario",
     "id INTEGER PRIMARY KEY AUTOINCREMENT; description TEXT; label TEXT; name TEXT NOT NULL; run_sequence INTEGER",
     "description, id, label, name, run_sequence"},
};

// The words of a piece of a definition, split at runs of blanks.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    // The views point into the caller's text and own nothing, so that text must outlive them. Here
    // it is a string literal, which lasts as long as the program.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        // find gives npos when no blank is left, and min turns that into the end of the text. For
        // " type TEXT", 10 characters long, the words run from 1 to 5 and from 6 to 10.
        const size_t end = std::min(text.find(' ', at), text.size());
        // After trailing blanks both at and end equal the size, so no empty word is added and the
        // outer loop ends.
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The length has to be passed because a view into a literal has no terminator of its own: without
// it, the view of "id" would convert everything up to the end of the whole definition text.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// One pass over the texts, no list of words built per column.
TableSchema parse(const RawTable &raw)
{
    TableSchema table;
    table.className = QString::fromLatin1(raw.className);
    table.tableName = QString::fromLatin1(raw.tableName);
    QString definitions;
    const std::string_view columns(raw.columns);
    // Take "id INTEGER; icon TEXT", 21 characters with the ';' at 10. The first piece ends at 10
    // and start becomes 11; the second finds no ';', ends at 21 and start becomes 22, which stops
    // the loop. With a ';' as the last character, start equals the size once, and that gives one
    // empty piece.
    for (size_t start = 0; start <= columns.size();) {
        const size_t end = std::min(columns.find(';', start), columns.size());
        const std::vector<std::string_view> words = wordsOf(columns.substr(start, end - start));
        // Moved on before the check below, since its continue would otherwise come back to the
        // same piece forever.
        start = end + 1;
        // Drops the empty piece after a closing ';'. A name without a type is dropped too, from
        // the column list and from the SQL alike, without an error.
        if (words.size() < 2)
            continue;
        // Compares whole words and respects letter case: a column called notes does not count as
        // NOT, and keywords written in lower case would reach the SQL without setting the flags.
        const auto has = [&words](std::string_view word) { return std::find(words.begin(), words.end(), word) != words.end(); };
        ColumnDefinition column;
        column.name = latin1(words[0]);
        column.type = latin1(words[1]);
        column.primaryKey = has("PRIMARY");
        // Both words are needed, as a bare NULL permits nulls. The id columns come out with
        // primaryKey true and notNull false, because their text says PRIMARY KEY but not NOT NULL.
        column.notNull = has("NULL") && has("NOT");
        table.columns.push_back(column);
        // The separator goes in front of each kept column except the first. Testing the text built
        // so far, rather than the position, means that a dropped piece leaves no stray comma.
        if (!definitions.isEmpty())
            definitions += QStringLiteral(", ");
        // Puts back all the words, not just name and type, with one blank between them. Words that
        // no flag records, such as AUTOINCREMENT, reach the database this way.
        for (size_t w = 0; w < words.size(); ++w) {
            if (w > 0)
                definitions += QLatin1Char(' ');
            definitions += latin1(words[w]);
        }
    }
    const std::string_view list(raw.columnList);
    // Without a list of its own, the class takes the column names in table order, with the pieces
    // dropped above left out here as well.
    if (list.empty()) {
        for (const ColumnDefinition &column : table.columns)
            table.columnNames << column.name;
    } else {
        // Walks the list as the columns were walked, but at commas. In "id, group_name" the second
        // piece is " group_name", and the trimming below removes its blank. Empty pieces are kept
        // here, so a closing comma would add an empty name.
        for (size_t start = 0; start <= list.size();) {
            const size_t end = std::min(list.find(',', start), list.size());
            std::string_view name = list.substr(start, end - start);
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ')
                name.remove_suffix(1);
            // Names are taken as written, neither checked against table.columns nor stripped of
            // repeats. The two lists can therefore differ in length, and a position in one must
            // not be used as a position in the other.
            table.columnNames << latin1(name);
            start = end + 1;
        }
    }
    // Both values are given to a single arg call, which fills the two places at once. With two
    // chained calls, a '%' followed by a digit in the first value could be taken for a place to
    // fill. For module the result starts "CREATE TABLE IF NOT EXISTS module (id INTEGER PRIMARY
    // KEY AUTOINCREMENT, module_name TEXT NOT NULL".
    table.createSql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table.tableName, definitions);
    return table;
}

// Taken from the array itself, and it sizes the two arrays in parsedTable as well, so a new entry
// in kRawTables needs no count changed elsewhere.
constexpr size_t kTableCount = std::size(kRawTables);

// Each table is read the first time it is asked for, from any thread: a start asks for a few of
// them, and reading all of them cost every start a millisecond.
const TableSchema &parsedTable(size_t index)
{
    // One flag per table lets two threads parse different tables at the same time, while a second
    // thread asking for the same table waits for the first. Index is not checked, so callers must
    // stay below kTableCount.
    static std::array<std::once_flag, kTableCount> once;
    static std::array<std::optional<TableSchema>, kTableCount> parsed;
    // If parse throws, the flag stays unset and the next call tries again. Once it has succeeded,
    // the slot is not written again, so readers need no lock.
    std::call_once(once[index], [index] { parsed[index] = parse(kRawTables[index]); });
    // The optional is filled by now, because call_once returns normally only after a finished
    // parse. The array does not move or grow, so the reference stays valid until the program ends.
    return *parsed[index];
}

// nameOf picks which of the two names of an entry is compared, so both lookups share this scan.
// The result is owned by parsedTable and must not be deleted.
template <typename NameOf>
const TableSchema *findTable(const QString &name, NameOf nameOf)
{
    for (size_t index = 0; index < kTableCount; ++index) {
        // Compares with the raw literal, so passing over an entry does not parse it. The whole
        // name has to be equal, including letter case: "menu_form_field" does not match
        // menu_form_field_v, and "Module" does not match as a table name.
        if (name == QLatin1StringView(nameOf(kRawTables[index])))
            return &parsedTable(index);
    }
    // An unknown name is an ordinary result here, not an error, so callers must test the pointer
    // before using it.
    return nullptr;
}

} // namespace

namespace LocalSchema {

// The first call parses every entry that has not been read yet, so code that needs one table is
// better served by a lookup. The order is that of kRawTables.
const std::vector<TableSchema> &tables()
{
    // A static local is initialised once, even when several threads arrive together; the others
    // wait until the vector is complete.
    static const std::vector<TableSchema> all = [] {
        std::vector<TableSchema> out;
        // push_back copies each schema, so these objects are not the ones the lookups return.
        // Compare tables from the two sources by name, not by address.
        for (size_t index = 0; index < kTableCount; ++index)
            out.push_back(parsedTable(index));
        return out;
    }();
    return all;
}

// Leads to the same object as byTableName for the same entry: "TabLine" here and "tab_line" there
// stop at the same index and get the same address from parsedTable.
const TableSchema *byClassName(const QString &className)
{
    return findTable(className, [](const RawTable &raw) { return raw.className; });
}

// Returns null for sys_db_version and pos_terminal as well, since neither has an entry in
// kRawTables.
const TableSchema *byTableName(const QString &tableName)
{
    return findTable(tableName, [](const RawTable &raw) { return raw.tableName; });
}

// LocalDbService adds a row to this table with each update and reads back the MAX. The INTEGER
// type makes that a comparison of numbers, where 10 is above 9; as text, "9" would come out on
// top. There is no key, so the same version can be stored more than once. The date may be null,
// which is what the update binds when the definition gives none.
QString sysDbVersionCreateSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS sys_db_version (version_number INTEGER NOT NULL, version_date TEXT)");
}

// IF NOT EXISTS makes the statement harmless to repeat, but it leaves an existing table as it is:
// a column added to this text would not reach databases that already have pos_terminal.
QString posTerminalCreateSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS pos_terminal (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "terminal_name TEXT NOT NULL, terminal_code TEXT NOT NULL, description TEXT)");
}

} // namespace LocalSchema
