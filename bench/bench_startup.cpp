// Start-up of the real program, from starting the process to its first
// painted frame, with no cell and with a config.json of 5,000 nodes, beside the
// floor of a bare Qt window as large as the screen, shown and painted once,
// plus parsing the same JSON. The frame is reported by the paint probe that
// FENROT_FIRST_PAINT_PROBE turns on, in both programs alike.
//
//   bench_startup            runs on $DISPLAY, or on a virtual X server
//   bench_startup --floor [FILE.json]   the floor program (used by the bench)
#include "support/testenv.h"

#include "app/firstpaintprobe.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace fenrot::test;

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

QString nodeKey(int cell, int node)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(cell * kNodesPerCell + node),
                                 QCryptographicHash::Md5)
            .toHex());
}

// The key of the neighbour on one side (1 left, then clockwise) of a node of
// the block, "" for a free side; odd rows sit half a step to the right.
QString neighbourKey(int cell, int node, int side)
{
    const int row = node / kColumns;
    const int column = node % kColumns;
    const int shift = row % 2; // odd rows: the upper and lower neighbours lie right
    int r = row;
    int c = column;
    switch (side) {
    case 1:
        c -= 1;
        break;
    case 2:
        r -= 1;
        c += shift - 1;
        break;
    case 3:
        r -= 1;
        c += shift;
        break;
    case 4:
        c += 1;
        break;
    case 5:
        r += 1;
        c += shift;
        break;
    case 6:
        r += 1;
        c += shift - 1;
        break;
    }
    const int rows = kNodesPerCell / kColumns;
    if (r < 0 || r >= rows || c < 0 || c >= kColumns) {
        return QString();
    }
    return nodeKey(cell, r * kColumns + c);
}

// config.json in the layout the program writes, and the files it names.
QByteArray writeConfig(const QString& dataRoot)
{
    static const char* const kSides[] = {"pLeftNode",  "pLeftTopNode",     "pRightTopNode",
                                         "pRightNode", "pRightBottomNode", "pLeftBottomNode"};
    const double pitch = 2 * 37 * 0.8660254037844386;
    QJsonArray cells;
    for (int cell = 0; cell < kCells; ++cell) {
        const QString name = QString("cell%1").arg(cell, 2, 10, QChar('0'));
        const QString folder = "/config/" + name;
        QDir().mkpath(dataRoot + folder);
        const double left = 60 + (cell % 10) * 180;
        const double top = 60 + (cell / 10) * 200;
        QJsonObject root;
        QJsonArray members;
        for (int node = 0; node < kNodesPerCell; ++node) {
            const int row = node / kColumns;
            QJsonObject object;
            object["nodeKey"] = nodeKey(cell, node);
            object["x"] = left + (node % kColumns) * pitch + (row % 2) * pitch / 2;
            object["y"] = top + row * 55.5;
            object["isRootNode"] = node == 0;
            object["nodeopacity"] = 1.0;
            QJsonObject borders;
            for (int side = 1; side <= 6; ++side) {
                borders[kSides[side - 1]] = neighbourKey(cell, node, side);
            }
            object["nodeBorderPtr"] = borders;
            if (node == 0) {
                object["viewText"] = name;
                object["fullpath"] = folder;
                object["configfullpath"] = folder;
                object["realName"] = "";
                object["isLockmove"] = false;
                object["isExpand"] = true;
                root = object;
            } else {
                const QString file = QString("file%1.txt").arg(node);
                writeFile(dataRoot + folder + "/" + file, "content");
                object["viewText"] = file;
                object["fullpath"] = folder + "/" + file;
                object["configfullpath"] = folder + "/" + file;
                object["realName"] = file;
                members.append(object);
            }
        }
        cells.append(QJsonObject{{"rootNode", root}, {"treeMember", members}});
    }
    return QJsonDocument(cells).toJson(QJsonDocument::Indented).replace("\n", "\r\n");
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
    ::kill(pid_t(process.processId()), SIGTERM);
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

    writeFile(configPath, writeConfig(env.dataRoot()));
    report("config.json of 5,000 nodes:", median(fenrot, {}, work),
           median(self, {"--floor", configPath}, work));
    return 0;
}
