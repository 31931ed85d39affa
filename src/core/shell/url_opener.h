#pragma once

#include <QString>
#include <QUrl>

// Opening an address outside the app, in the system's browser. The UI installs the opener at
// start; tests install one that records the address. Only web addresses (http, https) are handed
// on: the addresses come from settings, and a settings value must not start another program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Answers whether the address was handed to a browser.
    virtual bool openUrl(const QUrl &url) = 0;
};

namespace UrlOpeners {

// Installs the opener (not owned; null uninstalls); answers the previous one.
UrlOpener *setOpener(UrlOpener *opener);
[[nodiscard]] UrlOpener *opener();
// True for an absolute http or https address with a host.
[[nodiscard]] bool isWebAddress(const QUrl &url);
// Opens the address through the installed opener. False, and logged, when it is no web address,
// when no opener is installed or when the opener refused.
bool open(const QString &address);

} // namespace UrlOpeners

namespace GlobalStates {

// The product's web site named in the About box (an installation setting: PONTUM_PRODUCT_WEB_URL).
[[nodiscard]] QString productWebAddress();

} // namespace GlobalStates
