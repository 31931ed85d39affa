/*
 * Keeps the installed dialog service and barcode scanner in two file-local slots, as plain
 * pointers that are not deleted here.
 */
#include "core/shell/dialog_service.h"

#include "core/foundation/service_slot.h"


namespace DialogServices {
namespace {
ServiceSlot<DialogService *> g_dialogs("dialog service");
ServiceSlot<BarcodeScanner *> g_scanner("barcode scanner");
} // namespace

DialogService *setDialogs(DialogService *dialogs)
{
    return g_dialogs.set(dialogs);
}

BarcodeScanner *setScanner(BarcodeScanner *scanner)
{
    return g_scanner.set(scanner);
}

DialogService &dialogs()
{
    return *g_dialogs.require();
}

// Uses get(), not require(), so a caller must be ready for null.
BarcodeScanner *scanner()
{
    return g_scanner.get();
}

} // namespace DialogServices
