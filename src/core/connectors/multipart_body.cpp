#include "core/connectors/multipart_body.h"

#include <QRandomGenerator>

namespace {

QByteArray safeFileName(const QString &name)
{
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    base.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (base.isEmpty() || base == QLatin1String("..") || base == QLatin1String("."))
        base = QStringLiteral("file");
    return base.toUtf8();
}

QByteArray newBoundary(const QByteArray &content)
{
    for (;;) {
        QByteArray boundary = "----PontumBoundary";
        for (int i = 0; i < 4; ++i)
            boundary += QByteArray::number(QRandomGenerator::global()->generate(), 16);
        if (!content.contains(boundary))
            return boundary;
    }
}

} // namespace

MultipartBody MultipartBody::singleFile(const QByteArray &fieldName, const UploadFile &file,
                                        const QByteArray &partContentType)
{
    const QByteArray boundary = newBoundary(file.bytes);
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + fieldName + "\"; filename=\"" + safeFileName(file.fileName)
            + "\"\r\n";
    body += "Content-Type: " + partContentType + "\r\n\r\n";
    body += file.bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, body};
}
