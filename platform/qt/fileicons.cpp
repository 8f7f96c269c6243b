#include "platform/fileicons.h"

#include "log/xlogmanager.h"
#include "platform/iconfile.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QVector>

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
    // One buffer for every line: the QByteArray readLine allocates its whole
    // limit for each line, and atEnd() asks the file's size each time.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool inEntry = false;
    for (int lines = 0; lines < 10000; ++lines) {
        const qint64 read = file.readLine(buffer.data(), buffer.size());
        if (read <= 0) {
            break;
        }
        const QByteArray line = QByteArray::fromRawData(buffer.constData(), int(read)).trimmed();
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

// The icon a launcher's Icon= value names: an absolute path is read as an
// image file with bounds, a plain name is looked up in the theme. A name
// with a "/" that is not absolute would be looked up inside the theme
// folders and could climb out of them: it is refused. An icon not used is
// logged; the launcher then shows as one without an icon.
QIcon namedIcon(const QString& launcher, QString name)
{
    if (name.isEmpty()) {
        return QIcon();
    }
    QString reason;
    if (name.startsWith(QLatin1Char('/'))) {
        const QIcon icon = platformReadIconFile(name, &reason);
        if (!icon.isNull()) {
            return icon;
        }
    } else if (name.contains(QLatin1Char('/'))) {
        reason = QStringLiteral("neither a plain name nor an absolute path");
    } else {
        for (const char* suffix : {".png", ".svg", ".svgz", ".xpm"}) {
            if (name.endsWith(QLatin1String(suffix))) {
                name.chop(int(qstrlen(suffix)));
            }
        }
        return QIcon::fromTheme(name);
    }
    writeLog("MyLog getBigIcon icon not used: " + name + " in " + launcher + " (" + reason + ")",
             LogLevel_Warning);
    return QIcon();
}

const QMimeDatabase& mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

// The theme's icon of a type, of its generic type, else of an unknown file.
QIcon typeIcon(const QMimeType& type)
{
    for (const QString& name :
         {type.iconName(), type.genericIconName(), QStringLiteral("application-octet-stream")}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            return icon;
        }
    }
    return QIcon();
}

// Which file names the MIME database types by their last suffix alone. A
// glob "*.ext" ties a name to the types claiming that suffix; any other glob
// (a whole name, "*.tar.gz", "README*", "*.[1-9]") may claim a name for a
// type of its own, and such names take the full road. Globs are compared
// without case here, so a name is sent the full road whenever any glob
// could claim it.
class SuffixRule
{
public:
    SuffixRule()
    {
        if (addFromGlobFiles()) {
            return;
        }
        for (const QMimeType& type : mimeDatabase().allMimeTypes()) {
            for (const QString& glob : type.globPatterns()) {
                add(type.name(), glob.toLower());
            }
        }
        // One expression for all of them: a name is matched once, not once a glob.
        if (!m_otherGlobPatterns.isEmpty()) {
            m_otherGlobs.setPattern(m_otherGlobPatterns.join(QLatin1Char('|')));
            m_otherGlobs.optimize();
        }
        m_otherGlobPatterns.clear();
    }

    // The suffix that decides the name's type, or "" when the suffix alone
    // does not: no suffix, or a name some other glob could claim.
    QString decidingSuffix(const QString& name) const
    {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || dot == name.size() - 1) {
            return QString();
        }
        const QString lower = name.toLower();
        if (m_wholeNames.contains(lower) || claimedBy(m_endings, lower, true) ||
            claimedBy(m_beginnings, lower, false)) {
            return QString();
        }
        if (!m_otherGlobs.pattern().isEmpty() && m_otherGlobs.match(lower).hasMatch()) {
            return QString();
        }
        return name.mid(dot + 1);
    }

    // The types that "*.suffix" globs give, whatever the case.
    QSet<QString> typesOfSuffix(const QString& suffix) const
    {
        return m_suffixTypes.value(suffix.toLower());
    }

private:
    // Asking every type for its globs makes Qt read each type's own XML file,
    // about 90 ms. Where every MIME folder has the binary cache Qt reads, the
    // globs2 list beside it, written with it, holds the same globs: read
    // those. A list of every folder's globs, overridden ones included, only
    // sends more names the full road. False, having added nothing, when some
    // folder has no such pair.
    bool addFromGlobFiles()
    {
        if (!qEnvironmentVariableIsEmpty("QT_NO_MIME_CACHE")) {
            return false;
        }
        const QStringList dirs =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                      QStandardPaths::LocateDirectory);
        // Without the shared database in a folder Qt falls back on a copy of
        // its own, which no globs2 list describes.
        if (dirs.isEmpty() ||
            QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   QStringLiteral("mime/packages/freedesktop.org.xml"))
                .isEmpty()) {
            return false;
        }
        QVector<QByteArray> lists;
        for (const QString& dir : dirs) {
            QFile globs(dir + QStringLiteral("/globs2"));
            if (!QFileInfo(dir + QStringLiteral("/mime.cache")).isFile() ||
                !platformIsRegularFile(globs.fileName()) || !globs.open(QIODevice::ReadOnly)) {
                return false;
            }
            lists << globs.readAll();
        }
        for (const QByteArray& list : qAsConst(lists)) {
            for (const QByteArray& line : list.split('\n')) {
                // weight:type:glob, then ":cs" for a case-sensitive glob.
                if (line.isEmpty() || line.startsWith('#')) {
                    continue;
                }
                const int first = line.indexOf(':');
                const int second = first < 0 ? -1 : line.indexOf(':', first + 1);
                if (second < 0) {
                    continue;
                }
                QByteArray glob = line.mid(second + 1);
                if (glob.endsWith(":cs")) {
                    glob.chop(3);
                }
                if (glob == "__NOGLOBS__") {
                    continue;
                }
                add(QString::fromUtf8(line.mid(first + 1, second - first - 1)),
                    QString::fromUtf8(glob).toLower());
            }
        }
        return true;
    }

    static bool isWildcard(QChar c)
    {
        return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[');
    }

    static bool hasWildcard(const QStringRef& text)
    {
        for (const QChar c : text) {
            if (isWildcard(c)) {
                return true;
            }
        }
        return false;
    }

    // Fixed parts of globs, with their lengths and their hashes: a name's
    // start or end of each length is tested by its hash first, so that the
    // names no glob claims, nearly all, cost no string of their own.
    struct Parts
    {
        QSet<QString> parts;
        QSet<int> lengths;
        QSet<uint> hashes;

        void insert(const QString& part)
        {
            parts.insert(part);
            lengths.insert(part.size());
            hashes.insert(qHash(part));
        }
    };

    static bool claimedBy(const Parts& parts, const QString& name, bool atEnd)
    {
        for (const int length : parts.lengths) {
            if (length > name.size()) {
                continue;
            }
            const QStringRef part = atEnd ? name.rightRef(length) : name.leftRef(length);
            if (parts.hashes.contains(qHash(part)) && parts.parts.contains(part.toString())) {
                return true;
            }
        }
        return false;
    }

    void add(const QString& type, const QString& glob)
    {
        if (glob.isEmpty()) {
            return;
        }
        if (!hasWildcard(QStringRef(&glob))) {
            m_wholeNames.insert(glob);
            return;
        }
        const QStringRef inner = glob.midRef(1);
        if (glob.startsWith(QLatin1Char('*')) && !hasWildcard(inner)) {
            if (inner.startsWith(QLatin1Char('.')) && inner.lastIndexOf(QLatin1Char('.')) == 0 &&
                inner.size() > 1) {
                m_suffixTypes[inner.mid(1).toString()].insert(type);
            } else {
                m_endings.insert(inner.toString());
            }
            return;
        }
        const QStringRef head = glob.leftRef(glob.size() - 1);
        if (glob.endsWith(QLatin1Char('*')) && !hasWildcard(head)) {
            m_beginnings.insert(head.toString());
            return;
        }
        m_otherGlobPatterns << QStringLiteral("(?:%1)").arg(QRegularExpression::anchoredPattern(
            QRegularExpression::wildcardToRegularExpression(glob)));
    }

    QHash<QString, QSet<QString>> m_suffixTypes;
    QSet<QString> m_wholeNames;
    Parts m_endings;
    Parts m_beginnings;
    QStringList m_otherGlobPatterns; // while the rule is built
    QRegularExpression m_otherGlobs; // any of them; no pattern when there are none
};

// What the cache knows; used with the theme lock held.
struct TypeIconCache
{
    SuffixRule rule;
    // Suffix (as written) -> the one type its files have, or "" when their
    // contents decide.
    QHash<QString, QString> typeOfSuffix;
    QHash<QString, QIcon> iconOfType;

    QIcon iconOf(const QMimeType& type)
    {
        const auto found = iconOfType.constFind(type.name());
        if (found != iconOfType.constEnd()) {
            return found.value();
        }
        const QIcon icon = typeIcon(type);
        iconOfType.insert(type.name(), icon);
        return icon;
    }

    QIcon iconOfName(const QString& typeName)
    {
        const auto found = iconOfType.constFind(typeName);
        return found != iconOfType.constEnd() ? found.value()
                                              : iconOf(mimeDatabase().mimeTypeForName(typeName));
    }

    // The one type of files with this name's suffix; "" when their contents
    // decide.
    QString typeBySuffix(const QString& name, const QString& suffix)
    {
        const auto found = typeOfSuffix.constFind(suffix);
        if (found != typeOfSuffix.constEnd()) {
            return found.value();
        }
        QString type;
        const QSet<QString> claimed = rule.typesOfSuffix(suffix);
        if (claimed.size() == 1) {
            // The database may still hold the glob to its case.
            const QList<QMimeType> byName = mimeDatabase().mimeTypesForFileName(name);
            if (byName.size() == 1 && byName.first().name() == *claimed.constBegin()) {
                type = byName.first().name();
            }
        }
        typeOfSuffix.insert(suffix, type);
        return type;
    }
};

TypeIconCache& typeIconCache()
{
    static TypeIconCache* const cache = new TypeIconCache;
    return *cache;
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

void platformPrepareFileIcons()
{
    {
        const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
        ensureTheme();
        // The theme's folders are indexed at its first icon; an unknown
        // file's icon is the one every look-up may end with.
        typeIconCache().iconOfName(QStringLiteral("application/octet-stream"));
    }
    // Asking which formats they read loads every plugin, as the first read
    // of an image file does; the toolkit's plugin loader has its own lock.
    QImageReader::supportedImageFormats();
}

QIcon platformFileTypeIcon(const QString& path)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    ensureTheme();
    const QFileInfo info(path);
    QMimeType type;
    if (!info.exists()) {
        type = mimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
    } else {
        if (info.isFile() && info.suffix() == QLatin1String("desktop")) {
            const QIcon icon = namedIcon(path, launcherIcon(path));
            if (!icon.isNull()) {
                return icon;
            }
        }
        type = mimeDatabase().mimeTypeForFile(info);
    }
    return typeIcon(type);
}

namespace {

// The cached icon of the entry info names, exists, isDir and isFile telling
// what is there; used with the theme lock held.
QIcon cachedTypeIcon(const QFileInfo& info, bool exists, bool isDir, bool isFile)
{
    TypeIconCache& cache = typeIconCache();
    if (!exists) {
        return cache.iconOfName(QStringLiteral("application/octet-stream"));
    }
    if (isDir) {
        return cache.iconOfName(QStringLiteral("inode/directory"));
    }
    if (isFile) {
        const QString name = info.fileName();
        // The suffix is "desktop" (what follows the last dot), without
        // making the suffix.
        if (name.endsWith(QLatin1String(".desktop"))) {
            const QIcon icon = namedIcon(info.filePath(), launcherIcon(info.filePath()));
            if (!icon.isNull()) {
                return icon;
            }
        }
        const QString suffix = cache.rule.decidingSuffix(name);
        if (!suffix.isEmpty()) {
            const QString type = cache.typeBySuffix(name, suffix);
            if (!type.isEmpty()) {
                return cache.iconOfName(type);
            }
        }
    }
    return cache.iconOf(mimeDatabase().mimeTypeForFile(info));
}

} // namespace

QIcon platformCachedFileTypeIcon(const QFileInfo& info)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    ensureTheme();
    const bool exists = info.exists();
    return cachedTypeIcon(info, exists, exists && info.isDir(), exists && info.isFile());
}

QIcon platformCachedFileTypeIcon(const QString& path, bool isDir)
{
    const std::lock_guard<std::mutex> locker(g_iconThemeMutex);
    ensureTheme();
    return cachedTypeIcon(QFileInfo(path), true, isDir, !isDir);
}

QPixmap platformCachedIconImage(const QIcon& icon, QPixmap (*make)(const QIcon&))
{
    // A launcher's icon read from its own file is a new icon each time: the
    // store is emptied before it grows without end.
    constexpr int kMaxImages = 1024;
    static std::mutex& mutex = *new std::mutex;
    static QHash<qint64, QPixmap>& images = *new QHash<qint64, QPixmap>;
    const qint64 key = icon.cacheKey();
    {
        const std::lock_guard<std::mutex> locker(mutex);
        const auto found = images.constFind(key);
        if (found != images.constEnd()) {
            return found.value();
        }
    }
    // Drawn outside the store's lock: make takes the theme's lock.
    const QPixmap image = make(icon);
    const std::lock_guard<std::mutex> locker(mutex);
    if (images.size() >= kMaxImages) {
        images.clear();
    }
    images.insert(key, image);
    return image;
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
