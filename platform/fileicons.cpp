#include "platform/fileicons.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>

#include <mutex>

namespace {

// The theme loader and Qt's icon cache are not thread-safe; every use of them
// here goes through this lock. Never destroyed: a worker may still hold it
// while the process exits. A std::mutex, so a ThreadSanitizer build sees it.
std::mutex& g_iconThemeMutex = *new std::mutex;

constexpr int kJumbo = 256;
constexpr int kSmallInJumbo = 48;

// Without a platform theme Qt knows neither the theme nor where themes live.
// Called with the lock held.
void ensureTheme()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted;
    wanted << QDir::homePath() + "/.icons";
    wanted << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& dir : qAsConst(wanted)) {
        if (!paths.contains(dir) && QFileInfo(dir).isDir()) {
            paths << dir;
        }
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("oxygen"));
    }
}

// The Icon= value of a launcher's [Desktop Entry] group.
QString launcherIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    bool inEntry = false;
    for (int lines = 0; lines < 10000 && !file.atEnd(); ++lines) {
        const QByteArray line = file.readLine(64 * 1024).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (inEntry && equals > 0 && line.left(equals).trimmed() == "Icon") {
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
        }
    }
    return QString();
}

QIcon namedIcon(QString name)
{
    if (name.isEmpty()) {
        return QIcon();
    }
    if (name.startsWith(QLatin1Char('/'))) {
        // Read only from a regular file: a FIFO would never answer.
        if (!platformIsRegularFile(name)) {
            return QIcon();
        }
        const QIcon icon(name);
        return icon.isNull() ? QIcon() : icon;
    }
    for (const char* suffix : {".png", ".svg", ".svgz", ".xpm"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(int(qstrlen(suffix)));
        }
    }
    return QIcon::fromTheme(name);
}

QPixmap onJumboCanvas(const QPixmap& image)
{
    QImage canvas(kJumbo, kJumbo, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, image);
    painter.end();
    return QPixmap::fromImage(canvas);
}

} // namespace

QIcon platformFileTypeIcon(const QString& path)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    ensureTheme();
    static const QMimeDatabase mimeDatabase;
    const QFileInfo info(path);
    QMimeType type;
    if (!info.exists()) {
        type = mimeDatabase.mimeTypeForName(QStringLiteral("application/octet-stream"));
    } else {
        if (info.isFile() && info.suffix() == QLatin1String("desktop")) {
            const QIcon icon = namedIcon(launcherIcon(path));
            if (!icon.isNull()) {
                return icon;
            }
        }
        type = mimeDatabase.mimeTypeForFile(info);
    }
    for (const QString& name :
         {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            return icon;
        }
    }
    return QIcon();
}

QPixmap platformJumboIconImage(const QIcon& icon)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    if (icon.isNull()) {
        return QPixmap();
    }
    const QSize jumbo(kJumbo, kJumbo);
    const QSize actual = icon.actualSize(jumbo);
    if (actual.width() < kJumbo && actual.height() < kJumbo) {
        return onJumboCanvas(icon.pixmap(QSize(kSmallInJumbo, kSmallInJumbo)));
    }
    // Returned as the theme gives it, so every icon of one type shares the
    // theme's pixels.
    const QPixmap image = icon.pixmap(jumbo);
    return image.size() == jumbo ? image : onJumboCanvas(image);
}

QPixmap platformIconImage(const QIcon& icon, int size)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    const QSize wanted(size, size);
    const QPixmap image = icon.pixmap(wanted);
    if (image.isNull() || image.size() == wanted) {
        return image;
    }
    const QPixmap scaled = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.size() == wanted) {
        return scaled;
    }
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    return QPixmap::fromImage(canvas);
}
