/*
 * Exercises three passes that rework a list of menu paths. updateEntityViewObjects changes the
 * given paths in place, while updateWithParentMenu and addDefinedParentMenu return the list with
 * child paths appended. The defined children also look for templates in the database, which is why
 * their tests use the database fixture and the others do not. Paths are shared pointers, so the
 * tests see changes through the variables they passed in.
 */
#include "generation_db_fixture.h"
#include "core/generation/path_passes.h"
#include "generation_fixtures.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace generation_fixtures;

// Looks in the entity definition, where the generated fields are, and not in the path's
// formFields. An unknown name throws, so a test stops instead of comparing with nothing. The
// reference is valid as long as the path keeps the field.
const MenuFormField &fieldNamed(const MenuPath &p, const char *name)
{
    for (const auto &f : *p.entityDefinition->formFields) {
        if (f->name == QLatin1String(name))
            return *f;
    }
    throw std::runtime_error(std::string("no field ") + name);
}

TEST(ViewObjectRules, ViewsTakeTheirKeyFromTheBaseTable)
{
    auto base = path("PoHeader", "po_header", {{"poHeaderId", true}, {"poNumber"}});
    auto editable = path("PoHeaderEv", "PO_HEADER_EV", {{"poHeaderId"}, {"poNumber"}});
    auto lowerEditable = path("PoHeaderEv2", "po_header_ev", {{"poHeaderId"}});
    auto lonelyView = path("LonelyV", "lonely_v", {{"name"}});
    auto viewMissingKey = path("PoHeaderV", "po_header_v", {{"poNumber", true}});
    auto ownKeyView = path("OwnV", "own_v", {{"ownId", true}});
    // The write flags start at 0, so a 1 afterwards comes from the pass. base is left out and
    // keeps its flags, to show that a plain table is not touched.
    for (auto &p : {editable, lowerEditable, lonelyView, viewMissingKey, ownKeyView}) {
        p->allowPost = 0;
        p->allowPatch = 0;
        p->allowDelete = 0;
    }
    // The base is looked for under the table name without its ending: po_header_ev and po_header_v
    // both lead to po_header, while lonely_v and own_v lead to tables that are not in the list.
    PathPasses::updateEntityViewObjects({base, editable, lowerEditable, lonelyView, viewMissingKey, ownKeyView});

    // "_ev" in any letter case opens the path; the base is found by exact table name only.
    EXPECT_EQ(editable->allowPost, 1);
    EXPECT_EQ(editable->allowDelete, 1);
    EXPECT_EQ(fieldNamed(*editable, "poHeaderId").isPrimaryKey, false) << "PO_HEADER less _EV names no table";
    EXPECT_EQ(lowerEditable->allowPatch, 1);
    const MenuFormField &key = fieldNamed(*lowerEditable, "poHeaderId");
    // poHeaderId was a plain field in the view; matching the base's key makes it the key, and the
    // flags below are set along with that.
    EXPECT_EQ(key.isPrimaryKey, true);
    EXPECT_EQ(key.isReadonly, true);
    EXPECT_EQ(key.isNotPosted, true);
    EXPECT_EQ(key.isNotCopied, true);
    EXPECT_EQ(key.isRequired, false);
    // A view without base and without a key of its own cannot be read.
    EXPECT_EQ(lonelyView->allowGet, 0);
    EXPECT_EQ(lonelyView->allowPost, 0);
    // The base's key is missing from the view: not readable, though it has a key of its own.
    EXPECT_EQ(viewMissingKey->allowGet, 0);
    // own_v has no base, but a key of its own is enough for reading. Its write flags stay 0, as
    // the name does not end in _ev.
    EXPECT_EQ(ownKeyView->allowGet, 1);
    EXPECT_EQ(ownKeyView->allowPatch, 0);
    EXPECT_EQ(base->allowPost, 1) << "a plain table is left alone";
}

TEST(SharedKeyParents, ReferencingFieldsMakeChildrenBothWays)
{
    // vvPoHeaderId refers to the key poHeaderId in spite of its vv prefix. GlThing holds the plain
    // name but sits in another module, and creationDate is a key that never links, so neither gets
    // a child.
    auto header = path("PoHeader", "po_header", {{"poHeaderId", true}, {"poNumber"}}, "PO");
    auto line = path("PoLine", "po_line", {{"poLineId", true}, {"vvPoHeaderId"}}, "PO");
    auto otherModule = path("GlThing", "gl_thing", {{"poHeaderId"}}, "GL");
    auto dated = path("DatedV", "dated_v", {{"creationDate", true}}, "PO");
    auto datedUser = path("DatedUser", "dated_user", {{"creationDate"}}, "PO");
    const MenuPath::PathList result = PathPasses::updateWithParentMenu({header, line, otherModule, dated, datedUser});

    // The originals keep their places and the children follow, coded as parent_child:
    // PoLine_PoHeader is the header shown under the line.
    EXPECT_EQ(codes(result), QStringList({"PoHeader", "PoLine", "GlThing", "DatedV", "DatedUser", "PoLine_PoHeader",
                                          "PoHeader_PoLine"}));
    const MenuPath &underLine = *result[5];
    // The left side of the filter is the referencing field and the right side the key whose value
    // fills it. The child in the other direction uses the same pair.
    EXPECT_EQ(underLine.pathUrl, QStringLiteral("PoHeader(vvPoHeaderId={{poHeaderId}})"));
    EXPECT_EQ(underLine.parentPathUrl, QStringLiteral("PoLine"));
    EXPECT_EQ(underLine.sequence, 0);
    // A child has no row yet; a copied id would tie it to the row of the path it was made from.
    EXPECT_EQ(underLine.id, std::nullopt);
    const MenuPath &underHeader = *result[6];
    EXPECT_EQ(underHeader.pathUrl, QStringLiteral("PoLine(vvPoHeaderId={{poHeaderId}})"));
    EXPECT_EQ(underHeader.parentPathCode, QStringLiteral("PoHeader"));
    EXPECT_TRUE(underHeader.formFields.isEmpty());
    // The child shares the line's definition: the line's referencing field is a foreign key now.
    EXPECT_EQ(fieldNamed(*line, "vvPoHeaderId").isForeignKey, true);
    // Both tables are plain ones here; a table ending in _v gives REFERENCE in the next test.
    EXPECT_EQ(underHeader.pathType, std::nullopt);
}

TEST(SharedKeyParents, FiltersListEveryKeyAndViewsMakeReferences)
{
    auto doc = path("DocHeaderV", "doc_header_v", {{"docHeaderId", true}, {"lineNo", true}}, "X");
    auto user = path("DocUse", "doc_use", {{"docHeaderId"}}, "X");
    const MenuPath::PathList result = PathPasses::updateWithParentMenu({doc, user});
    // One shared name, docHeaderId, is enough to make the two children. The filter then holds a
    // pair for each key of DocHeaderV, lineNo included.
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result[2]->pathUrl, QStringLiteral("DocHeaderV(docHeaderId={{docHeaderId}},docHeaderId={{lineNo}})"));
    EXPECT_EQ(result[2]->pathType, QStringLiteral("REFERENCE"));
    EXPECT_EQ(result[3]->pathType, QStringLiteral("REFERENCE"));
    // Keys that never link: listed names in any case, and names holding date, orgid or acid.
    for (const char *key : {"CREATEDBY", "invOrgId", "glAcId", "startDate"}) {
        // Both paths share the module and the field, so the key's name is what prevents a link:
        // two paths in and two out means no child. In lower case invOrgId contains orgid and
        // glAcId contains acid.
        auto a = path("A", "a", {{key, true}}, "X");
        auto b = path("B", "b", {{key, false}}, "X");
        EXPECT_EQ(PathPasses::updateWithParentMenu({a, b}).size(), 2) << key;
    }
}

class DefinedChildrenTest : public GenerationDbFixture {};

TEST_F(DefinedChildrenTest, FixedChildrenHangUnderTheirParentsOnce)
{
    auto parent = path("InvOnhandV", "inv_onhand_v", {{"invItemMasterId"}});
    auto lot = path("InvLotOnhandV", "inv_lot_onhand_v", {{"lotNumber"}});
    // This object remembers the codes it has made, so one instance has to serve both calls for the
    // second to add nothing.
    PathPasses::DefinedChildren defined(QStringLiteral("APP"));
    const MenuPath::PathList result = defined.addDefinedParentMenu({parent, lot});
    // Only the child whose template exists is made; its siblings without template are skipped.
    ASSERT_EQ(result.size(), 3);
    const MenuPath &child = *result[2];
    EXPECT_EQ(child.pathCode, QStringLiteral("InvOnhandV_InvLotOnhandV"));
    EXPECT_EQ(child.pathUrl, QStringLiteral("InvLotOnhandV?q=invItemMasterId={{invItemMasterId}}&vvInvOrgCode={{invOrgCode}}"));
    EXPECT_EQ(child.parentPathUrl, QStringLiteral("InvOnhandV"));
    EXPECT_EQ(child.sequence, 0);
    // The child's definition carries the new address and is separate from the template's.
    // Shared-key children differ here: they use the same definition as the path they come from.
    EXPECT_EQ(child.entityDefinition->entityPath, child.pathUrl);
    EXPECT_EQ(child.entityDefinition->formFields->size(), 1) << "the template's generated fields";
    EXPECT_EQ(lot->entityDefinition->entityPath, std::nullopt) << "the template keeps its own definition";
    EXPECT_EQ(defined.addDefinedParentMenu({parent, lot}).size(), 2) << "a code is made once per generator";
}

TEST_F(DefinedChildrenTest, AStoredTemplateBringsCopiesOfItsStoredFields)
{
    // Two templates have the same address under different applications. journalId belongs to row 7
    // of APP and x to row 8 of OTHER, so the copied field shows which template was taken.
    database().exec("INSERT INTO menu_path (id, path_url, type, application_code, path_code, module_name, module_api) "
                    "VALUES (7, 'GlJournalLineV', 'oracleCloudSimilar', 'APP', 'GlJournalLineV', 'GL', 'APP'), "
                    "(8, 'GlJournalLineV', 'oracleCloudSimilar', 'OTHER', 'GlJournalLineV', 'GL', 'OTHER')");
    database().exec("INSERT INTO menu_form_field (menu_path_id, name, sequence) VALUES (7, 'journalId', 10), (8, 'x', 10)");
    auto parent = path("ApTransactionHeaderEv", "ap_transaction_header_ev", {{"apTransactionHeaderId", true}});
    PathPasses::DefinedChildren defined(QStringLiteral("APP"));
    // GlJournalLineV is not in the list handed in, so its template can come just from the
    // database.
    const MenuPath::PathList result = defined.addDefinedParentMenu({parent});
    ASSERT_EQ(result.size(), 2) << "the draft journal has no template";
    const MenuPath &child = *result[1];
    EXPECT_EQ(child.pathCode, QStringLiteral("ApTransactionHeaderEv_GlJournalLineV"));
    EXPECT_EQ(child.pathUrl, QStringLiteral("GlJournalLineV?q=p_src_entity_name=ap_transaction_header&p_src_entity_id_name="
                                            "ap_transaction_header_id&p_src_entity_id={{apTransactionHeaderId}}"));
    // The ids are cleared on the child and on its copied field, since the stored rows still belong
    // to the template.
    EXPECT_EQ(child.id, std::nullopt);
    ASSERT_EQ(child.formFields.size(), 1);
    EXPECT_EQ(child.formFields.front()->name, QStringLiteral("journalId"));
    EXPECT_EQ(child.formFields.front()->id, std::nullopt);
    EXPECT_EQ(child.entityDefinition->formFields->size(), 1);
}

} // namespace
