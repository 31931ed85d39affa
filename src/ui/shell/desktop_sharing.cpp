#include "ui/shell/desktop_sharing.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

void DesktopSharing::shareText(const QString &text, const QString &subject)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    QDesktopServices::openUrl(mailLink(subject, text));
}

void DesktopSharing::shareFiles(const QStringList &paths, const QString &subject, const QString &text)
{
    shareText(text + QStringLiteral("\n\n") + paths.join(QLatin1Char('\n')), subject);
}

QUrl DesktopSharing::mailLink(const QString &subject, const QString &text)
{
    // Fully encoded, so a "&" or "#" in the text cannot end the body early.
    return QUrl::fromEncoded("mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(text),
                             QUrl::StrictMode);
}

void DesktopSharing::install()
{
    static DesktopSharing sharing;
    FormOutputs::setSharing(&sharing);
}
