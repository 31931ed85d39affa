#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

// The page of a web address or a local file (the user guide, a downloaded file). The desktop has
// no embedded web view: the page says so and hands the address on when it is made. A web address
// goes to the system's browser; a local file to the system's handler of its type, but only a
// document (text, spreadsheet, office, PDF, image, sound, video) that is not executable: a file a
// server sent must not start a program, so any other file is shown in its folder. Other schemes
// open nothing; nothing goes through a shell.
class OpenInBrowserPage : public QWidget {
    Q_OBJECT
public:
    OpenInBrowserPage(const QString &title, const QString &address, QWidget *parent = nullptr);

    // "View is not available on this platform. Opening <address> in a different browser", or why
    // a file is not opened.
    [[nodiscard]] QString note() const;

    // Whether a local file may go to the system's handler: an existing regular file, not
    // executable, of a document type.
    [[nodiscard]] static bool isOpenableDocument(const QString &path);

    // Opens a local file with the system's handler (by default QDesktopServices); tests install
    // their own. Answers the previous one.
    using FileOpener = std::function<bool(const QUrl &file)>;
    static FileOpener setFileOpener(FileOpener opener);

    // Registers the page under its page name.
    static void install();

private:
    QString m_note;
};
