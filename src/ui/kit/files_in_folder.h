#pragma once

#include "core/device/device_files.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The file browser's dialog content, "Select File": the entries of the current folder, "Change
// Folder", "Current Folder" and "Last Folder"; a folder opens, a file is chosen and closes the
// dialog. An empty or unreadable folder shows "No files found." with "Last Folder" and
// "Home Folder". It only reads.
class FilesInFolder : public QWidget {
    Q_OBJECT
public:
    explicit FilesInFolder(QString folderPath, QWidget *parent = nullptr);

    // Opens the browser in a dialog over the window of context; the chosen file, or none when
    // the dialog was closed.
    static QCoro::Task<std::optional<FileDetails>> choose(QObject *context, QString folderPath);

    [[nodiscard]] const FolderBrowsing::History &history() const { return m_history; }
    [[nodiscard]] const QList<FileDetails> &entries() const { return m_entries; }
    [[nodiscard]] bool showsEmpty() const;

    // The user's moves, as the buttons and fields make them.
    void tapEntry(int index);
    void chooseFolder(const QString &folder);
    void submitTyped(const QString &folder);
    void lastFolder();
    void homeFolder();

Q_SIGNALS:
    void fileChosen(const FileDetails &file);
    void closed();

private:
    void showFolder();

    FolderBrowsing::History m_history;
    QStringList m_folderPaths;
    QList<FileDetails> m_entries;
    QStackedWidget *m_body;
    QComboBox *m_changeFolder;
    QLineEdit *m_currentFolder;
    QWidget *m_entryList;
    QVBoxLayout *m_entryLayout;
    QWidget *m_listView;
    QWidget *m_emptyView;
};
