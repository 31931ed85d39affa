#pragma once

#include <QByteArray>
#include <QString>

// A file chosen for upload: the name it is sent under and its bytes.
struct UploadFile {
    QString fileName;
    QByteArray bytes;
};

// A multipart/form-data body with exactly one file part.
struct MultipartBody {
    QByteArray contentType;  // "multipart/form-data; boundary=..."
    QByteArray body;

    // The file name is reduced to its base name and stripped of characters that would end the
    // part's header (quotes, CR, LF), so a chosen file cannot add headers or fields of its own.
    [[nodiscard]] static MultipartBody singleFile(const QByteArray &fieldName, const UploadFile &file,
                                                  const QByteArray &partContentType = "application/octet-stream");
};
