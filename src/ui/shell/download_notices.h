#pragma once

#include "core/form/href_link_actions.h"

class QWidget;

// The "File DownLoad" dialog of a saved download: where the file went, and an "Open" button
// that opens the "Downloaded File" page on it. Only "Ok" closes the dialog.
class DownloadNotices : public LinkActionNotices {
public:
    QCoro::Task<void> showFileSaved(QObject *context, FileSavedNotice notice) override;

    // The dialog's body: the message, a 32-pixel gap, then the "Open" button (object name
    // "openDownload"), which pushes the page over context.
    [[nodiscard]] static QWidget *noticeBody(QObject *context, const FileSavedNotice &notice);

    // Installs the process's one notices for the link actions.
    static void install();
};
