/*
 * Hands an address to the outside world as soon as the page is constructed, then shows a note
 * saying what was done. The constructor sorts the address into a web address, an openable
 * document, another existing file or none of these, and that choice fixes both the note and the
 * action. Local files and folders go through one replaceable opener held for the whole process.
 */
#include "ui/shell/open_in_browser_page.h"

#include "core/foundation/service_slot.h"
#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"
#include "core/shell/shell_services.h"
#include "core/shell/url_opener.h"
#include "ui/kit/app_bar.h"
#include "ui/shell/navigator.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include <utility>

namespace {

bool openWithTheSystem(const QUrl &file)
{
    return QDesktopServices::openUrl(file);
}

// The system's handler of the document's type until a test puts a recorder in its place.
ServiceSlot<OpenInBrowserPage::FileOpener> g_fileOpener("opener of downloaded documents", &openWithTheSystem);

// Compares the type's own name and ignores inheritance, so text/html is refused although it is a
// kind of text/plain. The prefixes end in a slash or dot to match whole families, such as
// image/png under image/.
bool isDocumentType(const QMimeType &type)
{
    static const QStringList exact{
        QStringLiteral("text/plain"),       QStringLiteral("text/csv"),        QStringLiteral("text/tab-separated-values"),
        QStringLiteral("application/pdf"),  QStringLiteral("application/json"), QStringLiteral("application/xml"),
        QStringLiteral("text/xml"),         QStringLiteral("application/msword"), QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/rtf")};
    static const QStringList prefixes{QStringLiteral("image/"), QStringLiteral("audio/"), QStringLiteral("video/"),
                                      QStringLiteral("application/vnd.openxmlformats-officedocument."),
                                      QStringLiteral("application/vnd.oasis.opendocument.")};
    if (exact.contains(type.name()))
        return true;
    for (const QString &prefix : prefixes)
        if (type.name().startsWith(prefix))
            return true;
    return false;
}

// The opener's answer is dropped, so the note reads the same whether or not the system managed to
// open the file.
void openLocal(const QUrl &file)
{
    g_fileOpener.require()(file);
}

} // namespace

OpenInBrowserPage::OpenInBrowserPage(const QString &title, const QString &address, QWidget *parent) : QWidget(parent)
{
    setObjectName(PageNames::openInBrowser);
    // A plain path has no scheme, and a drive letter parses as a scheme of one character:
    // C:/docs/a.pdf gives "c". Both are therefore taken as paths, while a longer scheme such as
    // ftp leaves the path empty.
    const QUrl url(address.trimmed());
    // A file address names a local file; any other scheme but http and https opens nothing.
    const QString path = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0 ? url.toLocalFile()
        : url.scheme().size() > 1 ? QString()
                                  : address.trimmed();
    const QString opening = QStringLiteral("View is not available on this platform. Opening ") + address
        + QStringLiteral(" in a different browser");
    // The order of the branches matters: the document test must come before the plain file test,
    // which would accept documents too and show just their folder.
    if (UrlOpeners::isWebAddress(url)) {
        m_note = opening;
        UrlOpeners::open(address);
    } else if (isOpenableDocument(path)) {
        m_note = opening;
        openLocal(QUrl::fromLocalFile(path));
    } else if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // A program or a launcher must not start from a link: the user sees the file in its folder.
        m_note = QStringLiteral("View is not available on this platform, and ") + address
            + QStringLiteral(" is not a document that may be opened outside the app: its folder is shown instead");
        // For /home/u/run.sh this opens /home/u, so the file itself is never passed to the opener.
        openLocal(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    } else {
        // Reached by a missing file, a folder or a foreign scheme; nothing is opened.
        m_note = QStringLiteral("View is not available on this platform, and ") + address
            + QStringLiteral(" is not an address that may be opened outside the app");
    }
    auto *bar = new AppBar(title, SettingsState::schemeColor(ColorSchemes::headerBg),
                           SettingsState::schemeColor(ColorSchemes::headerText, Qt::white));
    auto *text = new QLabel(m_note);
    text->setObjectName(QStringLiteral("openInBrowserNote"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // Lets the user copy the address out of the note.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setContentsMargins(32, 0, 32, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(bar, text));
}

QString OpenInBrowserPage::note() const
{
    return m_note;
}

// The execute permission is tested apart from the type, so a PDF with its execute bit set is
// refused and the constructor shows its folder. The type is worked out from the file's name and,
// where needed, its contents.
bool OpenInBrowserPage::isOpenableDocument(const QString &path)
{
    const QFileInfo file(path);
    if (path.trimmed().isEmpty() || !file.exists() || !file.isFile() || file.isExecutable())
        return false;
    return isDocumentType(QMimeDatabase().mimeTypeForFile(file));
}

OpenInBrowserPage::FileOpener OpenInBrowserPage::setFileOpener(FileOpener opener)
{
    return g_fileOpener.set(std::move(opener));
}

void OpenInBrowserPage::install()
{
    // Title and path are optional in a request; a missing one becomes an empty string, so the page
    // is still made.
    PageRegistry::add(PageNames::openInBrowser, [](const PageRequest &request) -> QWidget * {
        return new OpenInBrowserPage(request.title.value_or(QString()), request.path.value_or(QString()));
    });
}
