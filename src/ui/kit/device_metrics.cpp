#include "ui/kit/device_metrics.h"

#include <QWidget>

namespace DeviceDetails {

void setAll(const QWidget *context, std::optional<SearchResultDisplayType> searchResultDisplayType)
{
    if (!context)
        return;
    const QWidget *window = context->window();
    if (!window || window->width() <= 0 || window->height() <= 0)
        return;
    setAll(QSizeF(window->size()), searchResultDisplayType);
}

} // namespace DeviceDetails
