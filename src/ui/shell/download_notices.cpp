#include "ui/shell/download_notices.h"

#include "core/shell/shell_services.h"
#include "ui/kit/eliding_label.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/zan_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *DownloadNotices::noticeBody(QObject *context, const FileSavedNotice &notice)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    // Wrapped, the file's path broken inside where it is longer than a line, so a phone-wide
    // dialog shows all of it.
    auto *text = new ElidingLabel(notice.message, 8);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(32);
    auto *open = KitStyle::filledButton(notice.openButton, KitStyle::headerBg(), KitStyle::headerText(),
                                        QStringLiteral("openDownload"));
    open->setIcon(MaterialIcon::icon(QStringLiteral("open_in_browser"), 20, KitStyle::headerText()));
    column->addWidget(open, 0, Qt::AlignCenter);
    const QPointer<QObject> over(context);
    const PageRequest page{.page = PageNames::openInBrowser, .title = notice.openedPageTitle, .path = notice.path};
    QObject::connect(open, &QPushButton::clicked, body, [over, page] {
        if (ShellNavigation *navigation = ShellServices::navigation(); navigation && over)
            navigation->push(over.data(), page);
    });
    return body;
}

QCoro::Task<void> DownloadNotices::showFileSaved(QObject *context, FileSavedNotice notice)
{
    QWidget *body = noticeBody(context, notice);
    auto dialog = ZanDialog::showDialogMessage(context, notice.message, notice.title, body);
    co_await std::move(dialog);
}

void DownloadNotices::install()
{
    static DownloadNotices notices;
    HrefLinkActions::setDefaultNotices(&notices);
}
