/*
 * Holds three fixed word lists that decide how a field is treated by its name: which fields count
 * as audit or status fields, which are foreign keys, and which group a name falls into. Each list
 * is built on its first call and handed out by reference. They are matched differently, by whole
 * name without case, by exact name, and by part of the name, so an entry's spelling matters
 * differently in each.
 */
#include "core/generation/generation_tables.h"

namespace generation_tables {

// "lastUpdateBy" and "lastUpdatedBy" stand twice on purpose: such a field is moved back twice.
const QStringList &auditColumnNames()
{
    // Case is ignored but underscores are not, so the snake-case and camelCase spellings need
    // entries of their own.
    static const QStringList names{
        QStringLiteral("creation_date"), QStringLiteral("last_update_date"), QStringLiteral("created_by"),
        QStringLiteral("last_updated_by"), QStringLiteral("last_update_by"), QStringLiteral("lastUpdatedBy"),
        QStringLiteral("lastUpdateBy"), QStringLiteral("creationDate"), QStringLiteral("lastUpdateDate"),
        QStringLiteral("createdBy"), QStringLiteral("lastUpdateBy"), QStringLiteral("lastUpdatedBy"),
        QStringLiteral("docStatus"), QStringLiteral("approvalStatus"), QStringLiteral("accountingStatus"),
        QStringLiteral("transferStatus"),
    };
    return names;
}

const QStringList &foreignKeyNames()
{
    // Compared with case, so an entry must be spelled exactly like the derived field name.
    static const QStringList names{
        QStringLiteral("orgCode"),  QStringLiteral("orgId"),       QStringLiteral("invOrgCode"),
        QStringLiteral("vvInvOrgCode"), QStringLiteral("invOrgId"), QStringLiteral("vvInvId"),
        QStringLiteral("buOrgCode"), QStringLiteral("vvBuOrgCode"), QStringLiteral("buOrgId"),
        QStringLiteral("vvBuOrgId"),
    };
    return names;
}

const std::vector<std::pair<QString, QStringList>> &fieldGroupWords()
{
    // Words match anywhere in the name and the earliest group wins. "itemNumber" stays in DEFAULT
    // although "number" is under DATA, and "invoiceId" goes to REFERENCE through "id" before
    // "invoice" under FINANCE is considered. A word repeated in a later group or within one group
    // changes nothing, but moving a group can regroup many fields.
    static const std::vector<std::pair<QString, QStringList>> table{
        {QStringLiteral("DEFAULT"), {"itemNumber", "itemDescription", "uomCode"}},
        {QStringLiteral("DATA"), {"quantity", "number", "stock", "length", "height", "weight", "volume"}},
        {QStringLiteral("CONTROL"), {"type", "status", "serial", "lot"}},
        {QStringLiteral("PLANNING"),
         {"forecast", "buyer", "plan", "make", "buy", "min", "max", "lt", "lead", "receipt", "demand", "supply"}},
        {QStringLiteral("REFERENCE"),
         {"creationDate", "lastUpdateDate", "createdBy", "lastUpdateBy", "lastUpdatedBy", "reference", "reason",
          "link", "href", "id"}},
        {QStringLiteral("DATE"), {"date", "time"}},
        {QStringLiteral("FINANCE"),
         {"finance", "pay", "invoice", "price", "date", "rate", "amount", "price", "cost", "bank", "currency",
          "ledger", "period", "tax", "acid", "discount", "segment", "account", "company"}},
        {QStringLiteral("ENTITY"),
         {"org", "business", "location", "subinv", "locator", "SubInventory", "employee", "address", "phone",
          "email", "postal", "ship", "bill", "customer", "org", "supplier", "buyer"}},
    };
    return table;
}

} // namespace generation_tables
