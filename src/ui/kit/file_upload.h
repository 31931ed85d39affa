#pragma once

#include "core/device/device_files.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <variant>

class QLineEdit;
class QPushButton;

// What an upload action receives: the chosen file with its content, or why there is none (the
// failure's text, one byte per character).
using UploadPayload = std::variant<FileDetails, QByteArray>;

// A field showing the chosen file, "Browse" (the device file browser) and "Upload", which reads
// the file and hands it to the caller's action; the control sends nothing itself. Only a regular
// file is read, and never past `maxBytes`: anything else fails, and the failure says why.
class FileUpload : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(UploadPayload)> onUpload;
        QString fileLabel = QStringLiteral("Selected File");
        QString browseLabel = QStringLiteral("Browse");
        QString uploadLabel = QStringLiteral("Upload");
        Qt::Orientation direction = Qt::Horizontal;
        double width = 280; // the control's height when laid out vertically
        qint64 maxBytes = 64 * 1024 * 1024;
    };
    // Opens the browser at a folder and answers the chosen file (tests install their own).
    using Browser = std::function<QCoro::Task<std::optional<FileDetails>>(QObject *context, QString folder)>;

    explicit FileUpload(Options options, QWidget *parent = nullptr);

    static Browser setBrowser(Browser browser);
    // The button text box: the longer label's length in font units (of the upload label when
    // both are as long), the font unit being 16, or a thousandth of the larger screen side x 16
    // on screens 4000 wide or more.
    [[nodiscard]] static double buttonWidth(const QString &browseLabel, const QString &uploadLabel, QSizeF screen);
    // The font unit of the control's own metrics on a screen of that size: 0.001 x its larger
    // side, at least 1 (a size that is no number gives 1).
    [[nodiscard]] static double fontUnit(QSizeF screen);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *uploadButton() const { return m_upload; }
    [[nodiscard]] const std::optional<FileDetails> &selectedFile() const { return m_selected; }
    [[nodiscard]] bool isUploading() const { return m_uploading; }

    QCoro::Task<> selectFile();
    // Reads the chosen file off the window's thread and hands it to the upload action.
    QCoro::Task<> uploadFile();

Q_SIGNALS:
    // The read ended and the action was started (tests wait on it).
    void handedOver();

private:
    void showFileText();
    void finishRead(std::optional<QByteArray> bytes, QString failure);

    Options m_options;
    std::optional<QString> m_initialDirectory;
    std::optional<FileDetails> m_selected;
    bool m_fileChosen = false;
    bool m_uploaded = false;
    bool m_uploading = false;
    QLineEdit *m_field;
    QPushButton *m_browse;
    QPushButton *m_upload;
};
