#include "ui/kit/file_upload.h"

#include "core/foundation/off_thread.h"
#include "core/foundation/service_slot.h"
#include "core/foundation/task.h"
#include "core/shell/device_details.h"
#include "ui/kit/files_in_folder.h"
#include "ui/kit/full_page_card.h"
#include "ui/kit/kit_style.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include <cmath>

namespace {

ServiceSlot<FileUpload::Browser> g_fileBrowser("file browser of the upload control", [](QObject *context, QString folder) {
    return FilesInFolder::choose(context, std::move(folder));
});

QSizeF uploadScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->size()) : QSizeF(1280, 800);
}

} // namespace

FileUpload::FileUpload(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("fileUpload"));
    // The control's own metrics are taken from the screen as it is built; the line-form dialog
    // sizes its lines view by their font unit from then on.
    DeviceDetails::setUploadFontUnit(fontUnit(uploadScreenSize()));
    m_initialDirectory = DeviceDirectory::instance().getInitialFileDirectory();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_browse = KitStyle::filledButton(m_options.browseLabel, KitStyle::headerBg(), Qt::white, QStringLiteral("uploadBrowse"), this);
    m_upload = KitStyle::filledButton(m_options.uploadLabel, KitStyle::headerBg(), Qt::white, QStringLiteral("uploadSend"), this);
    if (!m_initialDirectory) {
        m_field->hide();
        m_browse->hide();
        m_upload->hide();
        outer->addWidget(new FullPageCard({QStringLiteral("No files found in the directory."), QStringLiteral("error"),
                                           nullptr, std::nullopt, 0, true}));
        return;
    }
    m_field->setObjectName(QStringLiteral("uploadSelected"));
    m_field->setPlaceholderText(m_options.fileLabel);
    m_field->setToolTip(m_options.fileLabel);
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignLeft);
    const double width = buttonWidth(m_options.browseLabel, m_options.uploadLabel, uploadScreenSize());
    for (QPushButton *button : {m_browse, m_upload})
        button->setMinimumWidth(qRound(width));
    auto *box = new QBoxLayout(m_options.direction == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    auto *labelled = new QVBoxLayout;
    labelled->setSpacing(0);
    auto *caption = new QLabel(m_options.fileLabel);
    caption->setObjectName(QStringLiteral("uploadCaption"));
    caption->setStyleSheet(DeviceDetails::smallText().styleSheet());
    labelled->addWidget(caption);
    labelled->addWidget(m_field);
    box->addLayout(labelled, 1);
    box->addWidget(m_browse);
    box->addWidget(m_upload);
    outer->addLayout(box);
    if (m_options.direction == Qt::Vertical)
        setFixedHeight(qRound(m_options.width));
    connect(m_browse, &QPushButton::clicked, this, [this] { task::detach(selectFile()); });
    connect(m_upload, &QPushButton::clicked, this, [this] { task::detach(uploadFile()); });
    showFileText();
}

FileUpload::Browser FileUpload::setBrowser(Browser browser)
{
    return g_fileBrowser.set(std::move(browser));
}

double FileUpload::fontUnit(QSizeF screen)
{
    const double unit = 0.001 * std::max(screen.width(), screen.height());
    return unit >= 1 ? unit : 1;
}

double FileUpload::buttonWidth(const QString &browseLabel, const QString &uploadLabel, QSizeF screen)
{
    const double fontSize = screen.width() >= 4000 || std::isnan(screen.width()) ? fontUnit(screen) * 16 : 16;
    const QString &longer = browseLabel.size() > uploadLabel.size() ? browseLabel : uploadLabel;
    return longer.size() * fontSize;
}

void FileUpload::showFileText()
{
    if (m_uploaded)
        m_field->setText(QStringLiteral("Select a new file"));
    else if (m_fileChosen)
        m_field->setText(m_selected ? m_selected->filePath : m_initialDirectory.value_or(QString()));
    else
        m_field->setText(QStringLiteral("No file selected"));
}

QCoro::Task<> FileUpload::selectFile()
{
    QPointer<FileUpload> self(this);
    // A folder typed into the field is where browsing starts; anything else starts at the default.
    const QString typed = m_field->text();
    const QString start = QFileInfo(typed).isDir() ? typed : m_initialDirectory.value_or(QString());
    auto browse = g_fileBrowser.require()(this, start);
    const std::optional<FileDetails> chosen = co_await std::move(browse);
    if (!self)
        co_return;
    m_selected = chosen;
    m_fileChosen = m_fileChosen || chosen.has_value();
    m_uploaded = false;
    m_uploading = false;
    m_upload->setText(m_options.uploadLabel);
    showFileText();
}

// The file's bytes, or none when it holds more than cap: the read stops one byte past the cap.
static std::optional<QByteArray> readUpTo(QFile &file, qint64 cap, qint64 expected)
{
    constexpr qint64 chunk = 1024 * 1024;
    QByteArray read;
    read.reserve(std::min(expected, cap) + 1);
    while (read.size() <= cap) {
        const QByteArray more = file.read(std::min(chunk, cap + 1 - read.size()));
        if (more.isEmpty())
            break;
        read += more;
    }
    if (read.size() > cap)
        return std::nullopt;
    return read;
}

namespace {

// The bytes of the file at path, or the reason it cannot be uploaded.
struct UploadRead {
    std::optional<QByteArray> bytes;
    QString failure;
};

} // namespace

static UploadRead readForUpload(const QString &path, qint64 cap)
{
    // Only a regular file has a size to trust: a named pipe or a device reports none and
    // delivers without end. The read itself stops one byte past the cap, for a file that
    // grows between the look and the read.
    const QString tooLarge = QStringLiteral("The file is larger than %1 MiB.").arg(cap / (1024 * 1024));
    const QString notRegular = QStringLiteral("Only a regular file can be uploaded.");
    const QFileInfo info(path);
    if (!info.isFile())
        return {std::nullopt, notRegular};
    if (info.size() > cap)
        return {std::nullopt, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (file.isSequential())
        return {std::nullopt, notRegular};
    std::optional<QByteArray> read = readUpTo(file, cap, info.size());
    if (!read)
        return {std::nullopt, tooLarge};
    return {std::move(read), QString()};
}

QCoro::Task<> FileUpload::uploadFile()
{
    m_uploading = true;
    m_upload->setText(QStringLiteral("Uploading..."));
    if (!m_selected) {
        finishRead(std::nullopt, QStringLiteral("No file is selected."));
        co_return;
    }
    // Read off the window's thread: a large file must not freeze the window.
    QPointer<FileUpload> self(this);
    auto reading = task::offThread([path = m_selected->filePath, cap = m_options.maxBytes] {
        return readForUpload(path, cap);
    });
    UploadRead read = co_await std::move(reading);
    if (self)
        finishRead(std::move(read.bytes), read.failure);
}

void FileUpload::finishRead(std::optional<QByteArray> bytes, QString failure)
{
    if (m_options.onUpload) {
        if (bytes && m_selected) {
            FileDetails file = *m_selected;
            file.bytes = std::move(*bytes);
            m_options.onUpload(std::move(file));
        } else {
            // One byte per character, as the action's other callers expect.
            QByteArray text;
            text.reserve(failure.size());
            for (const QChar c : failure)
                text.append(char(c.unicode() & 0xFF));
            m_options.onUpload(text);
        }
    }
    m_uploading = false;
    m_uploaded = true;
    m_upload->setText(m_options.uploadLabel);
    showFileText();
    Q_EMIT handedOver();
}
