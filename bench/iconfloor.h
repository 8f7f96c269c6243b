#pragma once

// The large icon of a file's type, the least way, for the floors: the type
// from the file's name (its contents only where the name does not decide),
// the icon theme's icon of it (or of its generic type, else of an unknown
// file), at 256x256 when the theme holds that size and the image's lower
// half shows more than pure black and pure white, else at 48x48. Written
// apart from the program's icon code; the toolkit does the looking up.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace fenrot::bench {

// The theme a floor in a process of its own looks icons up in, as the
// program sets it where the desktop names none.
inline void floorSetIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory)) {
        if (!paths.contains(dir)) {
            paths << dir;
        }
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("oxygen"));
    }
}

inline bool floorLowerHalfFilled(const QImage& image)
{
    for (int y = image.height() / 2 + 1; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x] | 0xff000000u; // premultiplied: transparent reads black
            if (p != 0xffffffffu && p != 0xff000000u) {
                return true;
            }
        }
    }
    return false;
}

// The large image of an icon: at 256 when the icon has that size and the
// lower half shows more than black and white, else at 48.
inline QPixmap floorBigImage(const QIcon& icon)
{
    if (icon.isNull()) {
        return QPixmap();
    }
    const QSize actual = icon.actualSize(QSize(256, 256));
    if (actual.width() >= 256 || actual.height() >= 256) {
        const QPixmap jumbo = icon.pixmap(256, 256);
        const QImage image = jumbo.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (jumbo.size() == QSize(256, 256) && floorLowerHalfFilled(image)) {
            return jumbo;
        }
    }
    // A smaller image lies in the upper left of the 256 canvas: its lower
    // half is empty, and the 48 is the icon.
    const QPixmap small = icon.pixmap(48, 48);
    if (small.isNull() || small.size() == QSize(48, 48)) {
        return small;
    }
    QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QPixmap scaled = small.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawPixmap((48 - scaled.width()) / 2, (48 - scaled.height()) / 2, scaled);
    painter.end();
    return QPixmap::fromImage(canvas);
}

inline QPixmap floorBigIcon(const QMimeType& type)
{
    for (const QString& name :
         {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            return floorBigImage(icon);
        }
    }
    return QPixmap();
}

// The large icons of files, one look-up per type: a file whose suffix names
// one type costs the suffix and a hash look-up once its type is known.
class FloorIcons
{
public:
    QPixmap ofFile(const QFileInfo& file) { return ofFile(file.filePath(), file.isDir()); }

    // The same for a path whose kind is known: nothing is asked of the file
    // system but where the contents decide the type.
    QPixmap ofFile(const QString& path, bool isDir)
    {
        if (isDir) {
            return ofType(QStringLiteral("inode/directory"));
        }
        const QFileInfo file(path);
        const QString suffix = file.suffix();
        const auto known = m_bySuffix.constFind(suffix);
        if (known != m_bySuffix.constEnd()) {
            return known.value();
        }
        const QList<QMimeType> byName = m_types.mimeTypesForFileName(file.fileName());
        if (byName.size() == 1) {
            const QPixmap icon = ofType(byName.first().name());
            m_bySuffix.insert(suffix, icon);
            return icon;
        }
        return ofType(m_types.mimeTypeForFile(file).name());
    }

    QPixmap ofType(const QString& name)
    {
        const auto known = m_byType.constFind(name);
        if (known != m_byType.constEnd()) {
            return known.value();
        }
        const QPixmap icon = floorBigIcon(m_types.mimeTypeForName(name));
        m_byType.insert(name, icon);
        return icon;
    }

private:
    QMimeDatabase m_types;
    QHash<QString, QPixmap> m_bySuffix;
    QHash<QString, QPixmap> m_byType;
};

} // namespace fenrot::bench
