#include "platform/fileurl.h"

#include <QFile>

QUrl platformFileUrl(const QString& path)
{
    // What the toolkit leaves as it is in a path; everything else, every byte
    // from 0x80 on included, goes percent-encoded.
    static const QByteArray kKept = QByteArrayLiteral("/!$&'()*+,;=:@[]");
    return QUrl::fromEncoded("file://" + QFile::encodeName(path).toPercentEncoding(kKept));
}

QString platformUrlLocalFile(const QUrl& url)
{
    if (!url.isLocalFile() || !url.host().isEmpty()) {
        return url.toLocalFile();
    }
    return QFile::decodeName(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
