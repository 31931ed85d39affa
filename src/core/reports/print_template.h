#pragma once

#include "core/metadata/config_record_fields.h"
#include "core/metadata/config_record_repository.h"

// A print template: what the PDF of a form prints as its title, in its page header and footer,
// which header fields and line columns it shows and which texts go under the lines. A menu path
// names its template by code (MenuPath::printTemplateCode, matched against templateCode).
//
// Many texts are entries joined by "|": field formulas (header texts, footer barcodes, the areas
// under the lines), field names (contentBody, contentLine) or plain text (the closing texts).
// The colour columns and the page, content and label sizes are kept and edited, but the printed
// document uses fixed colours and sizes for them.
class PrintTemplate : public GenericEntity {
public:
    static constexpr const char *kClassName = "PrintTemplate";
    static constexpr const char *kTableName = "print_template";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }

    std::optional<qint64> id;
    std::optional<QString> templateName;
    std::optional<QString> templateCode;
    std::optional<QString> description;
    std::optional<QString> documentName;      // the printed title when it has content
    std::optional<QString> pageHeaderLeft;    // "logo" in it puts the logo left; else header formulas
    std::optional<QString> pageHeaderRight;
    std::optional<QString> pageFooterLeft;    // barcode formulas left of the page number
    std::optional<QString> pageFooterRight;   // barcode formulas right of the print date
    std::optional<QString> contentHeaderLeft;
    std::optional<QString> contentHeaderRight;
    std::optional<QString> contentBody;       // header field names printed as label/value pairs
    std::optional<QString> contentLine;       // field names of the lines table's columns
    std::optional<QString> contentBottomLeft; // formulas printed under the lines
    std::optional<QString> contentBottomRight;
    std::optional<QString> contentFooterLeft; // closing texts, printed as they stand
    std::optional<QString> contentFooterRight;
    std::optional<QString> bodyPathCode;
    std::optional<QString> contentPathCode;
    std::optional<QString> logo;              // SVG text
    std::optional<qint64> logoSize;           // logo height in points, used from 49 up
    std::optional<QString> barcodeField;
    std::optional<QString> baseColor;
    std::optional<QString> accentColor;
    std::optional<QString> headerTextColor;
    std::optional<QString> pageTextColor;
    std::optional<QString> contentTextColor;
    std::optional<QString> labelTextColor;
    std::optional<qint64> headerTextSize;     // font size of the title
    std::optional<qint64> pageTextSize;
    std::optional<qint64> contentTextSize;
    std::optional<qint64> labelTextSize;

    // From a row (snake_case keys) or a JSON map (camelCase keys), both kinds mixed as they come:
    // an integer from its camelCase key when that holds a number, else from its column; a text
    // from whichever of its keys comes later. A text column holding anything but a text or null
    // throws RecordTypeError.
    [[nodiscard]] static PrintTemplate fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // The 32 columns in table order.
    static const std::vector<config_record::ConfigField<PrintTemplate>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const PrintTemplate &, const PrintTemplate &) = default;
};

// The generic table store bound to print_template; it adds nothing of its own.
using PrintTemplateRepository = ConfigRecordRepository<PrintTemplate>;

// Makes the record known by class name (the core is a static library: a class reached only by
// name would otherwise be dropped by the linker). The app calls this once at start.
void registerPrintTemplateRecord();
