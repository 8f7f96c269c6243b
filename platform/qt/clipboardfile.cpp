#include "platform/clipboardfile.h"

#include "platform/fileurl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kMateCopiedFiles = QStringLiteral("x-special/mate-copied-files");
const QString kKdeCutSelection = QStringLiteral("application/x-kde-cutselection");
// The shell's standard drop effect and the program's own, under the names the
// toolkit gives registered clipboard formats.
const QString kPreferredDropEffect =
    QStringLiteral("application/x-qt-windows-mime;value=\"Preferred DropEffect\"");
const QString kOwnDropEffect =
    QStringLiteral("application/x-qt-windows-mime;value=\"tavnQX DropEffect\"");

QByteArray dropEffect(bool copy)
{
    QByteArray value(4, '\0');
    qToLittleEndian<quint32>(copy ? 1 : 2, value.data());
    return value;
}

} // namespace

bool platformSetClipboardFile(const QString& path, bool copy)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    const QUrl url = platformFileUrl(path);
    // No line feed after the last URI: GTK file managers would read an empty
    // name behind it.
    const QByteArray copiedFiles = QByteArray(copy ? "copy\n" : "cut\n") + url.toEncoded();

    auto* data = new QMimeData;
    data->setUrls({url});
    data->setData(kGnomeCopiedFiles, copiedFiles);
    data->setData(kMateCopiedFiles, copiedFiles);
    data->setData(kKdeCutSelection, copy ? QByteArray("0") : QByteArray("1"));
    data->setData(kPreferredDropEffect, dropEffect(copy));
    data->setData(kOwnDropEffect, dropEffect(copy));
    // The clipboard owns the data from here on, refused or not. It hands back
    // this very object only while the X server names this process the owner.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

QStringList platformClipboardFileFormats()
{
    return {kUriList,         kGnomeCopiedFiles,    kMateCopiedFiles,
            kKdeCutSelection, kPreferredDropEffect, kOwnDropEffect};
}

bool platformClipboardFile(QString* path, bool* copy)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard()) {
        return false;
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data) {
        return false;
    }
    QStringList formats = data->formats();
    QStringList own = platformClipboardFileFormats();
    formats.sort();
    own.sort();
    const QList<QUrl> urls = data->urls();
    if (formats != own || urls.size() != 1 || !urls.first().isLocalFile()) {
        return false;
    }
    *path = urls.first().toLocalFile();
    *copy = data->data(kKdeCutSelection) != "1";
    return true;
}
