/*
 * Holds a fixed lookup from an entity path to the child entries that belong to it. An entry has
 * one of two shapes: a path text with its query, or a back-end table name paired with the name of
 * a key field. Two small helpers build these shapes, and callers get the whole list by reference.
 * The {{name}} parts are plain text at this point; nothing in this code fills them in.
 */
#include "core/generation/generation_tables.h"

namespace generation_tables {

namespace {
// Fills the first member and leaves the other two empty, the reverse of journals(), so the two
// shapes can be told apart by which members hold text. The text is read as Latin-1, so other
// characters must stay out of it.
DefinedChild child(const char *text) { return {QString::fromLatin1(text), {}, {}}; }
DefinedChild journals(const char *table, const char *key)
{
    // For ApPaymentHeaderEv this gives an empty first member, then "ap_payment_header" and
    // "apPaymentHeaderId".
    return {{}, QString::fromLatin1(table), QString::fromLatin1(key)};
}
} // namespace

// The list is a vector of pairs, not a map: rows keep their written order and nothing stops a name
// from being entered twice, so look for an existing row before adding one. PrjProjectTaskEv has
// itself as a child, through parentPrjProjectTaskId, so code that follows children from row to row
// needs a stopping rule of its own.
const std::vector<std::pair<QString, std::vector<DefinedChild>>> &definedChildren()
{
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
    // the returned reference does not dangle. The parameter names belong to each child: InvOnhandV
    // passes its invOrgCode on as vvInvOrgCode, currentInvOrgCode or invOrgCode, so they cannot be
    // unified.
    static const std::vector<std::pair<QString, std::vector<DefinedChild>>> table{
        {QStringLiteral("InvTransactionEv"),
         {child("GlJournalLineV?q=referenceEntityName=inv_transaction&referenceKeyValue={{invTransactionId}}")}},
        {QStringLiteral("InvTransactionDocHeaderEv"),
         {child("InvTransactionNewLineEv?invTransactionDocHeaderId={{invTransactionDocHeaderId}}"
                "&poHeaderId={{vvPoHeaderId}}&sdSoHeaderId={{vvSdSoHeaderId}}&wipWoHeaderId={{vvWipWoHeaderId}}"
                "&prjProjectHeaderId={{vvPrjProjectHeaderId}}"),
          child("InvLogV?srcEntityName=InvTransactionDocHeaderEv&srcEntityId={{invTransactionDocHeaderId}}&orderBy"),
          journals("inv_transaction_doc_header", "invTransactionDocHeaderId")}},
        {QStringLiteral("ApTransactionHeaderEv"), {journals("ap_transaction_header", "apTransactionHeaderId")}},
        {QStringLiteral("ApPaymentHeaderEv"), {journals("ap_payment_header", "apPaymentHeaderId")}},
        {QStringLiteral("ArPaymentHeaderEv"), {journals("ar_payment_header", "arPaymentHeaderId")}},
        {QStringLiteral("ArTransactionHeaderEv"), {journals("ar_transaction_header", "arTransactionHeaderId")}},
        {QStringLiteral("InvItemMaster"), {child("InvItemEv?q=invItemMasterId={{invItemMasterId}}")}},
        {QStringLiteral("InvItemMasterEv"), {child("InvItemEv?q=invItemMasterId={{invItemMasterId}}")}},
        {QStringLiteral("PrjProjectChildTaskEv"),
         {child("PrjProjectTaskEv?q=parentPrjProjectTaskId={{prjProjectTaskId}}")}},
        {QStringLiteral("PrjBillingDocHeaderEv"), {journals("prj_billing_doc_header", "prjBillingDocHeaderId")}},
        {QStringLiteral("PrjExpenditureHeaderEv"), {journals("prj_expenditure_header", "prjExpenditureHeaderId")}},
        {QStringLiteral("PrjRevenueDocHeaderEv"), {journals("prj_revenue_doc_header", "prjRevenueDocHeaderId")}},
        {QStringLiteral("PrjProjectCostV"),
         {child("PrjExpenditureLineEv?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}"),
          child("PrjCstResTrnxV?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}"),
          child("PrjCstMatTrnxV?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}")}},
        {QStringLiteral("PrjProjectTaskEv"), {child("PrjProjectTaskEv?q=parentPrjProjectTaskId={{prjProjectTaskId}}")}},
        {QStringLiteral("PrjProjectHeaderAllEv"),
         {child("PrjProjectActivityEv?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}"),
          child("PrjProjectAllMatEv?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}"),
          child("PrjProjectAllResEv?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}")}},
        {QStringLiteral("PrjProjectHeaderEv"), {child("PrjProjectActivityEv?q=vvPrjProjectHeaderId={{prjProjectHeaderId}}")}},
        {QStringLiteral("SdDeliveryLineEv"),
         {child("InvSerialTransactionDocEv(sdDeliveryLineId={{sdDeliveryLineId}})"),
          child("InvLotTransactionDocEv(sdDeliveryLineId={{sdDeliveryLineId}})")}},
        {QStringLiteral("InvOnhandSummaryV"),
         {child("InvOnhandV?q=invItemMasterId={{invItemMasterId}}&invOrgCode={{invOrgCode}}")}},
        {QStringLiteral("InvOnhandV"),
         {child("InvLotOnhandV?q=invItemMasterId={{invItemMasterId}}&vvInvOrgCode={{invOrgCode}}"),
          child("InvSerialNumberV?q=invItemMasterId={{invItemMasterId}}&currentInvOrgCode={{invOrgCode}}"),
          child("InvProjectStockV?q=invItemMasterId={{invItemMasterId}}&invOrgCode={{invOrgCode}}"),
          child("InvSupplierStockV?q=invItemMasterId={{invItemMasterId}}&invOrgCode={{invOrgCode}}"),
          child("InvCustomerStockV?q=invItemMasterId={{invItemMasterId}}&invOrgCode={{invOrgCode}}")}},
        {QStringLiteral("FaAssetCategoryAccEv"), {child("GlAcProfileHeader?q=glAcProfileHeaderId={{glAcProfileHeaderId}}")}},
    };
    return table;
}

} // namespace generation_tables
