// Starts a program and watches the X screen until it has stopped changing:
// prints the milliseconds from starting the program to the last frame that
// changed, once the screen has stayed the same for the settle period, then
// ends the program. Exits 1 when the screen never settled within the time
// limit, or the program ended before it changed anything.
//
//   fenrotframewatch SETTLE_MS LIMIT_MS PROGRAM [ARG...]
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <cstdio>

namespace {

QByteArray screenDigest(QScreen* screen)
{
    const QImage image = screen->grabWindow(0).toImage();
    return QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()),
                                int(image.sizeInBytes())),
        QCryptographicHash::Md5);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: fenrotframewatch SETTLE_MS LIMIT_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const qint64 settle = QByteArray(argv[1]).toLongLong();
    const qint64 limit = QByteArray(argv[2]).toLongLong();
    QStringList args;
    for (int i = 4; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "fenrotframewatch: no screen\n");
        return 2;
    }
    QByteArray last = screenDigest(screen);
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(QString::fromLocal8Bit(argv[3]), args);
    qint64 changedAt = -1;
    bool settled = false;
    while (clock.elapsed() < limit) {
        // A change this grab sees was made before the grab began.
        const qint64 at = clock.elapsed();
        const QByteArray now = screenDigest(screen);
        if (now != last) {
            last = now;
            changedAt = at;
        } else if (changedAt >= 0 && at - changedAt >= settle) {
            settled = true;
            break;
        }
        if (changedAt < 0 && program.state() == QProcess::NotRunning) {
            break;
        }
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
    if (!settled) {
        std::fprintf(stderr, "fenrotframewatch: %s did not settle (last change at %lld ms)\n",
                     argv[3], changedAt);
        return 1;
    }
    std::printf("%lld\n", changedAt);
    return 0;
}
