#pragma once

#include "core/shell/url_opener.h"

// Opens web addresses in the system's browser.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl &url) override;
};
