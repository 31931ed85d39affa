/*
 * Checks the toString text of three record types read with fromMap. ListOfValue and
 * ActionAssignment print their field values followed by their table metadata, while UserFavourite
 * prints its fields only.
 */
#include "core/metadata/record_reads_test_support.h"
#include "core/metadata/action_header.h"
#include "core/metadata/list_of_value.h"
#include "core/metadata/user_favourite.h"

#include <gtest/gtest.h>

namespace {


TEST(RecordPrinting, ListOfValuePrintsFieldsThenItsMetadata)
{
    // Only three columns are given; the others must still be printed, as null, so the text always
    // lists the full set of fields.
    const ListOfValue lov = ListOfValue::fromMap(parsed(R"({"id":3,"form_field_name":"itemId","lov_type":"REST"})"));
    const QString text = lov.toString();
    // The text is checked from both ends because the table's SQL sits in the middle; that way a
    // change to the SQL doesn't break this test, but a change to a field or a column list does.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "ListOfValue{id: 3, formFieldName: itemId, formFieldLabel: null, description: null, dbFieldName: null, "
        "menuPathCode: null, type: null, lovType: REST, entityPath: null, jsonValues: null, fetchedAtLogin: null, "
        "entityColumnNames: [id, form_field_name, form_field_label, description, db_field_name, menu_path_code, "
        "type, lov_type, entity_path, json_values, fetched_at_login], entityTableName: list_of_value, "
        "createTableSql: ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        ", primaryKeyName: id, checkBoxColumnNames: [fetched_at_login], hiddenColumnNames: null, "
        "readOnlyColumnNames: [id], requiredColumnNames: [id, form_field_name, lov_type]}")))
        << text.toStdString();
}

TEST(RecordPrinting, ActionAssignmentAndUserFavourite)
{
    // The header id arrives as the text "2" and the path id under its camelCase key, and both are
    // accepted.
    const ActionAssignment assignment =
        ActionAssignment::fromMap(parsed(R"({"action_header_id":"2","menu_path_code":"PO","menuPathId":9})"));
    const QString text = assignment.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "ActionAssignment{id: null, actionHeaderId: 2, menuPathCode: PO, menuPathId: 9, description: null, "
        "icon: null, entityColumnNames: [id, action_header_id, menu_path_code, menu_path_id, description, icon], "
        "entityTableName: action_assignment, createTableSql: ")))
        << text.toStdString();
    // A column list that the record type doesn't have prints as null, not as empty brackets.
    EXPECT_TRUE(text.endsWith(QStringLiteral(", primaryKeyName: id, checkBoxColumnNames: null, hiddenColumnNames: "
                                             "null, readOnlyColumnNames: null, requiredColumnNames: [id, "
                                             "action_header_id, menu_path_code]}")));

    const UserFavourite favourite = UserFavourite::fromMap(parsed(R"({"id":-1,"link_name":"POs","path_id":12})"));
    EXPECT_EQ(favourite.toString(),
              QStringLiteral("UserFavourite{id: -1, linkName: POs, description: null, pathId: 12, icon: null}"));
    // A missing path_id leaves the member unset; it does not become 0.
    EXPECT_EQ(UserFavourite::fromMap(parsed(R"({"link_name":"x"})")).pathId, std::nullopt);
}

} // namespace
