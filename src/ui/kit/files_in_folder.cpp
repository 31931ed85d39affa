/*
 * Lets the user walk through folders and pick one file. The history object holds the current
 * folder; each way of moving changes the history first and then calls showFolder, which lists that
 * folder again and shows either the entries or the empty page. Tapping a file emits a signal
 * instead of moving. The static choose puts the browser in an overlay, waits for it to end and
 * answers the file or nothing.
 */
#include "ui/kit/files_in_folder.h"

#include "core/shell/device_details.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/dialog_overlay.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/wrap_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton *folderButton(const QString &text, const QString &icon, const QString &name)
{
    auto *button = KitStyle::filledButton(text, KitStyle::headerBg(), Qt::white, name);
    button->setIcon(MaterialIcon::icon(icon, 18, Qt::white));
    return button;
}

} // namespace

// Builds both pages once; later moves only refill the entry list and switch between the pages.
FilesInFolder::FilesInFolder(QString folderPath, QWidget *parent)
    : QWidget(parent), m_history(std::move(folderPath)), m_body(new QStackedWidget)
{
    setObjectName(QStringLiteral("filesInFolder"));
    KitStyle::makeOpaquePage(this);
    AppBar *bar = KitStyle::dialogTitleBar(QStringLiteral("Select File"));
    bar->setBackVisible(false);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("filesClose"));
    close->setIcon(MaterialIcon::icon(QStringLiteral("clear"), 24, KitStyle::headerText()));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &FilesInFolder::closed);
    bar->addAction(close);

    // The listing: "Change Folder", then "Current Folder" with "Last Folder", then the entries.
    m_listView = new QWidget;
    auto *list = new QVBoxLayout(m_listView);
    m_changeFolder = new QComboBox;
    m_changeFolder->setObjectName(QStringLiteral("changeFolder"));
    m_changeFolder->setPlaceholderText(QStringLiteral("Change Folder"));
    // The activated signal comes only from the user's choice, so refilling the box in showFolder
    // does not open a folder and call showFolder again.
    connect(m_changeFolder, &QComboBox::activated, this,
            [this](int index) { chooseFolder(m_changeFolder->itemText(index)); });
    list->addWidget(m_changeFolder);
    auto *currentRow = new QWidget;
    auto *wrap = new WrapLayout(currentRow, 8, 8);
    m_currentFolder = new QLineEdit;
    m_currentFolder->setObjectName(QStringLiteral("currentFolder"));
    m_currentFolder->setPlaceholderText(QStringLiteral("Current Folder"));
    m_currentFolder->setMinimumWidth(200);
    connect(m_currentFolder, &QLineEdit::returnPressed, this, [this] { submitTyped(m_currentFolder->text()); });
    auto *last = folderButton(QStringLiteral("Last Folder"), QStringLiteral("chevron_left"), QStringLiteral("lastFolder"));
    connect(last, &QPushButton::clicked, this, &FilesInFolder::lastFolder);
    wrap->addWidget(m_currentFolder);
    wrap->addWidget(last);
    list->addWidget(currentRow);
    m_entryList = new QWidget;
    m_entryLayout = new QVBoxLayout(m_entryList);
    m_entryLayout->setContentsMargins(0, 0, 0, 0);
    m_entryLayout->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("folderEntries"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_entryList);
    list->addWidget(scroll, 1);

    // Nothing to list: the card with the two ways back.
    m_emptyView = new QWidget;
    auto *empty = new QVBoxLayout(m_emptyView);
    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    auto *emptyLast =
        folderButton(QStringLiteral("Last Folder"), QStringLiteral("chevron_left"), QStringLiteral("emptyLastFolder"));
    auto *home = folderButton(QStringLiteral("Home Folder"), QStringLiteral("folder"), QStringLiteral("homeFolder"));
    connect(emptyLast, &QPushButton::clicked, this, &FilesInFolder::lastFolder);
    connect(home, &QPushButton::clicked, this, &FilesInFolder::homeFolder);
    buttonRow->addWidget(emptyLast);
    buttonRow->addWidget(home);
    empty->addWidget(new FullPageCard({QStringLiteral("No files found."), QStringLiteral("error"), buttons,
                                       std::nullopt, 0, true}));

    m_body->addWidget(m_listView);
    m_body->addWidget(m_emptyView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    // Must come last, since it fills and selects widgets that the lines above create.
    showFolder();
}

// The visible page is the only record of this state, so no separate flag can disagree with it.
bool FilesInFolder::showsEmpty() const
{
    return m_body->currentWidget() == m_emptyView;
}

// Lists the current folder and rebuilds the entry buttons. A folder that cannot be listed and one
// without entries are treated alike: both show the empty page.
void FilesInFolder::showFolder()
{
    const std::optional<QList<FileDetails>> listed = FolderBrowsing::listFolder(m_history.current());
    m_entries = listed.value_or(QList<FileDetails>());
    // A layout item does not own its widget, so both are deleted. The stretch at the end has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_entryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Returning here leaves the folder box and the path field with the values of the last folder
    // that had entries; neither is visible on the empty page.
    if (m_entries.isEmpty()) {
        m_body->setCurrentWidget(m_emptyView);
        return;
    }
    FolderBrowsing::addFolderPaths(m_history.current(), m_folderPaths);
    m_changeFolder->clear();
    m_changeFolder->addItems(m_folderPaths);
    // With no index selected the box shows its "Change Folder" placeholder, and any folder in it
    // can be chosen.
    m_changeFolder->setCurrentIndex(-1);
    m_currentFolder->setText(m_history.current());
    for (int i = 0; i < m_entries.size(); ++i) {
        const FileDetails &entry = m_entries[i];
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("folderEntry"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(MaterialIcon::icon(entry.iconData, 20, KitStyle::headerBg()));
        button->setText(FolderBrowsing::labelOf(entry.filePath));
        button->setToolTip(entry.filePath);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 6px; }"));
        // The button keeps only its index into m_entries. That holds because the buttons and the
        // list are always replaced together.
        connect(button, &QToolButton::clicked, this, [this, i] { tapEntry(i); });
        m_entryLayout->addWidget(button);
    }
    m_entryLayout->addStretch(1);
    m_body->setCurrentWidget(m_listView);
}

void FilesInFolder::tapEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // A copy, because showFolder replaces m_entries.
    const FileDetails entry = m_entries[index];
    if (!entry.isDirectory) {
        Q_EMIT fileChosen(entry);
        return;
    }
    m_history.openFolder(entry.filePath);
    showFolder();
}

void FilesInFolder::chooseFolder(const QString &folder)
{
    m_history.openFolder(folder);
    showFolder();
}

// Passes the typed path on to the folder list before anything is listed, whereas showFolder does
// this only for a folder with entries.
void FilesInFolder::submitTyped(const QString &folder)
{
    FolderBrowsing::addFolderPaths(folder, m_folderPaths);
    m_history.submitTyped(folder);
    showFolder();
}

void FilesInFolder::lastFolder()
{
    // The history has a separate step back for each page, so the page must be asked before
    // showFolder may switch it.
    if (showsEmpty())
        m_history.lastFolderFromEmpty();
    else
        m_history.lastFolderFromList();
    showFolder();
}

void FilesInFolder::homeFolder()
{
    m_history.home();
    showFolder();
}

// The context serves only to find the window that hosts the overlay. The answer is empty when the
// browser is closed without a file.
QCoro::Task<std::optional<FileDetails>> FilesInFolder::choose(QObject *context, QString folderPath)
{
    auto *browser = new FilesInFolder(std::move(folderPath));
    const double width = DeviceDetails::metrics().deviceWidth > 0 ? DeviceDetails::metrics().deviceWidth : 1280;
    const double height = DeviceDetails::metrics().deviceHeight > 0 ? DeviceDetails::metrics().deviceHeight : 800;
    // Capped at 720 by 640 and kept inside smaller devices: 1280 by 800 gives 720 by 640, while
    // 400 by 600 gives 376 by 552.
    browser->setFixedSize(qRound(std::min(720.0, width - 24)), qRound(std::min(640.0, height - 48)));
    browser->setStyleSheet(QStringLiteral("#filesInFolder { border-radius: 10px; }"));
    auto *overlay = new DialogOverlay(DialogOverlay::rootHost(context), false);
    overlay->setPanel(browser);
    // Shared by the handler and this coroutine, so the chosen file can still be read after the
    // wait, whatever has become of the overlay and the browser.
    auto choice = std::make_shared<std::optional<FileDetails>>();
    QPointer<DialogOverlay> dialog(overlay);
    // The file is stored before finish is called, because ending the dialog is what lets the
    // waiting coroutine go on and read it.
    connect(browser, &FilesInFolder::fileChosen, overlay, [dialog, choice](const FileDetails &file) {
        *choice = file;
        if (dialog)
            dialog->finish(true);
    });
    connect(browser, &FilesInFolder::closed, overlay, [dialog] {
        if (dialog)
            dialog->finish();
    });
    co_await overlay->result();
    // Only the stored file counts, not the value the overlay finished with, so closing by the
    // button leaves it empty.
    co_return *choice;
}
