#include "core/device/barcode_and_svg_plugin.h"

#include "core/foundation/plugin_loader.h"

namespace BarcodeAndSvg {
namespace {

// Frames are read on worker threads while a print may run on the UI thread: one loads it.
PluginSlot<BarcodeAndSvgPlugin> &slot()
{
    static PluginSlot<BarcodeAndSvgPlugin> barcodeAndSvg(QStringLiteral("pontum_barcode_svg"),
                                                         QStringLiteral("The barcode and drawing plugin"));
    return barcodeAndSvg;
}

} // namespace

const BarcodeAndSvgPlugin &plugin()
{
    return slot().get();
}

bool isLoaded()
{
    return slot().isLoaded();
}

} // namespace BarcodeAndSvg
