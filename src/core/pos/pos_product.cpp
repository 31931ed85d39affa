/*
 * Maps the product record to and from a table row. One static list pairs each column name with a
 * map key and a class member, and toMapFromEntity walks it to produce the row. The metadata refers
 * to columns by the same names, and the record type is also handed to the record registry here.
 */
#include "core/pos/pos_product.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(PosProduct)

PosProduct::PosProduct(std::optional<qint64> id, std::optional<QString> itemNumber, std::optional<QString> itemDescription,
                       std::optional<QString> uomCode, std::optional<QString> listPrice)
    : id(id)
    , itemNumber(std::move(itemNumber))
    , itemDescription(std::move(itemDescription))
    , uomCode(std::move(uomCode))
    , listPrice(std::move(listPrice))
{
}

PosProduct PosProduct::fromMap(const Value &map) { return build<PosProduct>(map); }
// The row holds just what fields() lists: a member left out of that list is silently missing from
// every row written.
Value PosProduct::toMapFromEntity() const { return writeRow(*this, fields()); }

// Each entry gives the column name, the camelCase key and the member, as in list_price, listPrice,
// R::listPrice. A new column needs its member in the class and its entry here, at its place in the
// table.
const std::vector<ConfigField<PosProduct>> &PosProduct::fields()
{
    using R = PosProduct;
    // In the table's column order, which is also the order of the row map.
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        intField("mdm_category_id", "mdmCategoryId", &R::mdmCategoryId),
        textField("src_entity_name", "srcEntityName", &R::srcEntityName),
        textField("src_entity_id", "srcEntityId", &R::srcEntityId),
        intField("major_category_id", "majorCategoryId", &R::majorCategoryId),
        intField("parent_mdm_category_id", "parentMdmCategoryId", &R::parentMdmCategoryId),
        textField("category_name", "categoryName", &R::categoryName),
        textField("category_entity_class", "categoryEntityClass", &R::categoryEntityClass),
        textField("category_class", "categoryClass", &R::categoryClass),
        textField("item_number", "itemNumber", &R::itemNumber),
        textField("item_description", "itemDescription", &R::itemDescription),
        textField("uom_code", "uomCode", &R::uomCode),
        textField("list_price", "listPrice", &R::listPrice),
        intField("priority", "priority", &R::priority),
        textField("description", "description", &R::description),
        textField("image_url", "imageUrl", &R::imageUrl),
        intField("image_file_id", "imageFileId", &R::imageFileId),
        textField("long_description", "longDescription", &R::longDescription),
        intField("primary_cb", "primaryCb", &R::primaryCb),
        textField("created_by", "createdBy", &R::createdBy),
        textField("creation_date", "creationDate", &R::creationDate),
        textField("last_updated_by", "lastUpdatedBy", &R::lastUpdatedBy),
        textField("last_update_date", "lastUpdateDate", &R::lastUpdateDate),
        intField("pos_enabled", "posEnabled", &R::posEnabled),
        intField("ecommerce_enabled", "ecommerceEnabled", &R::ecommerceEnabled),
        textField("category_description", "categoryDescription", &R::categoryDescription),
        textField("mdm_category_reference_id", "mdmCategoryReferenceId", &R::mdmCategoryReferenceId),
    };
    // The list is built once, on the first call, and lives until the program ends, so callers may
    // keep the reference.
    return list;
}

const RecordMetadata &PosProduct::metadata()
{
    // These are column names as fields() spells them, not camelCase keys. They are plain texts, so
    // the compiler does not notice when a column is renamed in one place only.
    static const RecordMetadata meta = metadataOf<PosProduct>(
        {QStringLiteral("mdm_category_id"), QStringLiteral("created_by"), QStringLiteral("creation_date"),
         QStringLiteral("last_updated_by"), QStringLiteral("last_update_date")});
    return meta;
}

void registerPosRecords() { RecordRegistry::ensure<PosProduct>(); }
