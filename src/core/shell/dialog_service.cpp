#include "core/shell/dialog_service.h"

#include <stdexcept>
#include <utility>

namespace DialogServices {
namespace {
DialogService *g_dialogs = nullptr;
BarcodeScanner *g_scanner = nullptr;
} // namespace

DialogService *setDialogs(DialogService *dialogs)
{
    return std::exchange(g_dialogs, dialogs);
}

BarcodeScanner *setScanner(BarcodeScanner *scanner)
{
    return std::exchange(g_scanner, scanner);
}

DialogService &dialogs()
{
    if (!g_dialogs)
        throw std::logic_error("no dialog service is installed");
    return *g_dialogs;
}

BarcodeScanner *scanner()
{
    return g_scanner;
}

} // namespace DialogServices
