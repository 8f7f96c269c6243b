// Start-up of the real program, from starting the process to its first
// painted frame, with no cell and with a config.json of 5,000 nodes, beside the
// floor of a bare Qt window as large as the screen, shown and painted once,
// plus parsing the same JSON. The frame is reported by the paint probe that
// FENROT_FIRST_PAINT_PROBE turns on, in both programs alike.
//
//   bench_startup            runs on $DISPLAY, or on a virtual X server
//   bench_startup --floor [FILE.json]   the floor program (used by the bench)
#include "support/childprocess.h"
#include "support/testenv.h"

#include "app/firstpaintprobe.h"
#include "blockcells.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace fenrot::test;
using namespace fenrot::bench;

namespace {

constexpr int kRuns = 15;
constexpr int kCells = 50;
constexpr int kNodesPerCell = 100; // the root and 99 members, on a 10 x 10 block
constexpr int kColumns = 10;

int runFloor(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 2) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly) || !QJsonDocument::fromJson(file.readAll()).isArray()) {
            return 1;
        }
    }
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    FirstPaintProbe::installIfRequested(&window);
    window.show();
    return app.exec();
}

// Milliseconds from starting the program to its first painted frame; -1 when
// it did not report one.
double firstFrame(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FENROT_FIRST_PAINT_PROBE", "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    double elapsed = -1;
    QByteArray out;
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
        process.waitForReadyRead(20);
        out += process.readAllStandardOutput();
        if (out.contains("first paint\n")) {
            elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    fenrot::test::signalChild(process, SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return elapsed;
}

double median(const QString& program, const QStringList& args, const QString& workDir)
{
    firstFrame(program, args, workDir); // warms the caches
    QVector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double t = firstFrame(program, args, workDir);
        if (t < 0) {
            return -1;
        }
        times << t;
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

void report(const char* label, double measured, double floor)
{
    if (measured < 0 || floor < 0) {
        std::printf("  %-32s no first frame reported (program %.1f, floor %.1f)\n", label, measured,
                    floor);
        return;
    }
    std::printf("  %-32s fenrot %7.1f ms  floor %7.1f ms  ratio %4.2fx (goal <= 2x)\n", label,
                measured, floor, measured / floor);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--floor") == 0) {
        return runFloor(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QCoreApplication app(argc, argv);
        return QProcess::execute(QString(FENROT_SOURCE_DIR) + "/tests/xvfb-run.sh",
                                 {QCoreApplication::applicationFilePath()});
    }

    TestEnv::prepare();
    QCoreApplication app(argc, argv);
    TestEnv& env = TestEnv::instance();
    // The program finds its data root in the settings, as after its first run.
    QSettings(env.configHome() + "/ZELNOR.ini", QSettings::IniFormat)
        .setValue("zelnorFenrotDir", QString(env.dataRoot()).replace('/', '\\'));
    // A folder of its own: the log lies beside the program.
    const QString programDir = env.makeScratchDir("program");
    for (const QString& name : {QString("fenrot"), QString("fenrotnotice")}) {
        QFile::copy(QString(FENROT_BIN_DIR) + "/" + name, programDir + "/" + name);
    }
    const QString fenrot = programDir + "/fenrot";
    const QString self = QCoreApplication::applicationFilePath();
    const QString work = env.makeScratchDir("work");
    const QString configPath = env.configDir() + "/config.json";

    std::printf("start-up to the first painted frame, median of %d runs\n", kRuns);
    QFile::remove(configPath);
    report("no cell:", median(fenrot, {}, work), median(self, {"--floor"}, work));

    BlockCells block;
    block.cells = kCells;
    block.nodesPerCell = kNodesPerCell;
    block.columns = kColumns;
    block.filesUnder = env.dataRoot();
    writeFile(configPath, blockCellsText(block).replace("\n", "\r\n"));
    report("config.json of 5,000 nodes:", median(fenrot, {}, work),
           median(self, {"--floor", configPath}, work));
    return 0;
}
