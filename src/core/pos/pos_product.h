#pragma once

#include "core/metadata/config_record_fields.h"
#include "core/metadata/config_record_repository.h"

// One product the point of sale sells: a row of the local table pos_product, refilled from the
// ERP's product resource. Every field may be empty; list_price is kept as the text the ERP sent.
// Integers are read from the camelCase key when it holds a number, else from the column key; a
// text field must hold a text (or null), anything else fails the conversion.
class PosProduct : public GenericEntity {
public:
    static constexpr const char *kClassName = "PosProduct";
    static constexpr const char *kTableName = "pos_product";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    PosProduct() = default;
    // The few fields a product made on the screen carries (the blank line's product).
    PosProduct(std::optional<qint64> id, std::optional<QString> itemNumber, std::optional<QString> itemDescription,
               std::optional<QString> uomCode, std::optional<QString> listPrice);

    std::optional<qint64> id;
    std::optional<qint64> mdmCategoryId;
    std::optional<QString> srcEntityName;
    std::optional<QString> srcEntityId;
    std::optional<qint64> majorCategoryId;
    std::optional<qint64> parentMdmCategoryId;
    std::optional<QString> categoryName;
    std::optional<QString> categoryEntityClass;
    std::optional<QString> categoryClass;
    std::optional<QString> itemNumber;
    std::optional<QString> itemDescription;
    std::optional<QString> uomCode;
    std::optional<QString> listPrice;
    std::optional<qint64> priority;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<qint64> imageFileId;
    std::optional<QString> longDescription;
    std::optional<qint64> primaryCb;
    std::optional<QString> createdBy;
    std::optional<QString> creationDate;
    std::optional<QString> lastUpdatedBy;
    std::optional<QString> lastUpdateDate;
    std::optional<qint64> posEnabled;
    std::optional<qint64> ecommerceEnabled;
    std::optional<QString> categoryDescription;
    std::optional<QString> mdmCategoryReferenceId;

    // Throws RecordTypeError when a text field holds a number or another non-text value.
    [[nodiscard]] static PosProduct fromMap(const Value &map);
    // All 27 columns in table order; an absent id is written as -1.
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<PosProduct>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const PosProduct &, const PosProduct &) = default;
};

// The generic table store bound to pos_product; it adds nothing of its own.
using PosProductRepository = ConfigRecordRepository<PosProduct>;

void registerPosRecords();
