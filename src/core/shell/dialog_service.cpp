#include "core/shell/dialog_service.h"

#include "core/foundation/service_slot.h"

namespace DialogServices {
namespace {
ServiceSlot<DialogService *> g_dialogs;
ServiceSlot<BarcodeScanner *> g_scanner;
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
    return *g_dialogs.require("dialog service");
}

BarcodeScanner *scanner()
{
    return g_scanner.get();
}

} // namespace DialogServices
