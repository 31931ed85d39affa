#pragma once

#include "core/shell/device_details.h"

class QWidget;

namespace DeviceDetails {

// Recomputes the screen metrics from the window that holds context; main screens call it at the
// start of their build. A context without a laid-out window leaves the metrics as they are.
void setAll(const QWidget *context, std::optional<SearchResultDisplayType> searchResultDisplayType = std::nullopt);

} // namespace DeviceDetails
