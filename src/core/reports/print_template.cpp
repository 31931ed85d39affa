/*
 * Ties the print template's members to their names in the database table and in JSON maps. The
 * list in fields() pairs each column with its camelCase key and its member, and toMapFromEntity
 * writes a row from that list. The list and the metadata are each built on first use and shared
 * from then on, so callers get references to the same objects.
 */
#include "core/reports/print_template.h"

#include "core/db/record_registry.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(PrintTemplate)

PrintTemplate PrintTemplate::fromMap(const Value &map) { return build<PrintTemplate>(map); }
// Writing goes by the list, so a member without an entry in fields() would be missing from the
// map, although operator== would still compare it.
Value PrintTemplate::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<PrintTemplate>> &PrintTemplate::fields()
{
    using R = PrintTemplate;
    // Each entry holds the column name, the map key and the member, so "template_code" in a row
    // and "templateCode" in a JSON map both mean templateCode. intField goes with the integer
    // members and textField with the texts. A new member needs its entry here, at its column's
    // place in the table order.
    static const std::vector<ConfigField<R>> list{
        intField("id", "id", &R::id),
        textField("template_name", "templateName", &R::templateName),
        textField("template_code", "templateCode", &R::templateCode),
        textField("description", "description", &R::description),
        textField("document_name", "documentName", &R::documentName),
        textField("page_header_left", "pageHeaderLeft", &R::pageHeaderLeft),
        textField("page_header_right", "pageHeaderRight", &R::pageHeaderRight),
        textField("page_footer_left", "pageFooterLeft", &R::pageFooterLeft),
        textField("page_footer_right", "pageFooterRight", &R::pageFooterRight),
        textField("content_header_left", "contentHeaderLeft", &R::contentHeaderLeft),
        textField("content_header_right", "contentHeaderRight", &R::contentHeaderRight),
        textField("content_body", "contentBody", &R::contentBody),
        textField("content_line", "contentLine", &R::contentLine),
        textField("content_bottom_left", "contentBottomLeft", &R::contentBottomLeft),
        textField("content_bottom_right", "contentBottomRight", &R::contentBottomRight),
        textField("content_footer_left", "contentFooterLeft", &R::contentFooterLeft),
        textField("content_footer_right", "contentFooterRight", &R::contentFooterRight),
        textField("body_path_code", "bodyPathCode", &R::bodyPathCode),
        textField("content_path_code", "contentPathCode", &R::contentPathCode),
        textField("logo", "logo", &R::logo),
        intField("logo_size", "logoSize", &R::logoSize),
        textField("barcode_field", "barcodeField", &R::barcodeField),
        textField("base_color", "baseColor", &R::baseColor),
        textField("accent_color", "accentColor", &R::accentColor),
        textField("header_text_color", "headerTextColor", &R::headerTextColor),
        textField("page_text_color", "pageTextColor", &R::pageTextColor),
        textField("content_text_color", "contentTextColor", &R::contentTextColor),
        textField("label_text_color", "labelTextColor", &R::labelTextColor),
        intField("header_text_size", "headerTextSize", &R::headerTextSize),
        intField("page_text_size", "pageTextSize", &R::pageTextSize),
        intField("content_text_size", "contentTextSize", &R::contentTextSize),
        intField("label_text_size", "labelTextSize", &R::labelTextSize),
    };
    return list;
}

const RecordMetadata &PrintTemplate::metadata()
{
    // Both names are columns from fields() and have to be spelled as they are there; renaming a
    // column means changing it in both places.
    static const RecordMetadata meta = metadataOf<PrintTemplate>({QStringLiteral("template_name"),
                                                                  QStringLiteral("template_code")});
    return meta;
}

void registerPrintTemplateRecord()
{
    RecordRegistry::ensure<PrintTemplate>();
}
