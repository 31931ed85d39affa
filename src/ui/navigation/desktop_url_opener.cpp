/*
 * Hands addresses to Qt's desktop services and returns their success flag.
 */
#include "ui/navigation/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
