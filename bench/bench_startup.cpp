// Start-up of the real program, from starting the process to its first
// painted frame, without config.json (the program shows one new cell) and
// with a config.json of 5,000 nodes (50 cells of 100, each member's file in
// its cell's folder), beside the floor: a bare see-through Qt window as large
// as the screen (the program's window shows the desktop between its cells:
// the X server gives such a window a visual and colour map of its own, and
// the toolkit clears its whole frame before the first paint), shown and
// painted once, that first does the least load of the same config.json
// (loadfloor.h: the toolkit's parse, a record per node in the key maps, the
// links along the stored keys, a look at each member's file with one icon
// look-up per type, the folder scans) and paints every node in its first
// frame with one blit of a picture made once per look (a member's hexagon
// with its type's icon, a root's image with its name); without config.json
// it paints the one new cell's root that the program shows, with its name.
// The two are started in turns. Both make their window without Qt's OpenGL
// integration. The frame is reported by the paint probe that
// FENROT_FIRST_PAINT_PROBE turns on, in both programs alike. The floor's
// frame is not compared with the program's pixel for pixel: it shows the
// same nodes at the same places, drawn the least way.
// Goals: without config.json at most 1.2x (above it the data root, the
// instance test, the style sheet, the log file, the desktop attachment and
// the input region); with the 5,000 nodes at most 1.5x (above it besides,
// the window's node objects and their first drawing through their layers).
//
//   bench_startup            runs on $DISPLAY, or on a virtual X server
//   bench_startup --floor [FILE.json]   the floor program (used by the bench)
#include "support/childprocess.h"
#include "support/testenv.h"

#include "app/firstpaintprobe.h"
#include "blockcells.h"
#include "iconfloor.h"
#include "loadfloor.h"
#include "platform/glintegration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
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

// The floor's window: every loaded node drawn with one blit, from a picture
// made at the first paint for each look, cells from the back to the front.
class FloorWindow : public QWidget
{
public:
    FloorWindow() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    FloorLoad load;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QHash<qint64, QPixmap> members;
        const QImage rootImage(QStringLiteral(":/images/imgs/rootnode.png"));
        for (auto cell = load.cells.rbegin(); cell != load.cells.rend(); ++cell) {
            for (const auto& node : (*cell)->nodes()) {
                const bool root = node.get() == (*cell)->root();
                QPixmap picture = root ? QPixmap() : members.value(node->icon.cacheKey());
                if (picture.isNull()) {
                    picture = look(root ? nullptr : &node->icon, root ? node->text : QString(),
                                   rootImage);
                    if (!root) {
                        members.insert(node->icon.cacheKey(), picture);
                    }
                }
                painter.drawPixmap(node->centre - QPointF(38, 38), picture);
            }
        }
    }

private:
    // A node's picture: a root's image with its name, or a member's hexagon
    // with its icon.
    static QPixmap look(const QPixmap* icon, const QString& name, const QImage& rootImage)
    {
        QPixmap picture(76, 76);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!icon) {
            painter.drawImage(QRect(5, 0, 66, 76), rootImage);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 28, 76, 20), Qt::AlignCenter, name);
            return picture;
        }
        QPolygonF hexagon;
        for (int corner = 0; corner < 6; ++corner) {
            const double angle = M_PI / 6 + corner * M_PI / 3;
            hexagon << QPointF(38 + 37 * std::cos(angle), 38 + 37 * std::sin(angle));
        }
        painter.setPen(QColor(0, 156, 255, 125));
        painter.setBrush(QColor(0, 0, 0, 50));
        painter.drawPolygon(hexagon);
        painter.drawPixmap(QRect(22, 22, 32, 32), *icon);
        return picture;
    }
};

int runFloor(int argc, char** argv)
{
    // Without Qt's OpenGL integration, as the program starts: a raster window
    // needs none.
    platformSkipGlIntegration();
    QApplication app(argc, argv);
    platformSettleGlIntegration();
    FloorWindow window;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPointF newCellsAt(screen.left() + screen.width() / 2, screen.top() + 100);
    if (argc <= 2) {
        // Without config.json the program shows one new cell, its root named
        // near the screen's top: the name needs the font database as well.
        auto root = std::make_unique<FloorNode>();
        root->key = floorNewKey();
        root->text = QStringLiteral("新分类");
        root->centre = newCellsAt;
        window.load.cells.push_back(std::make_unique<FloorCell>(std::move(root)));
    } else {
        const QString path = QString::fromLocal8Bit(argv[2]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return 1;
        }
        floorSetIconTheme();
        FloorIcons icons;
        // The file lies in the config folder of the data root.
        const QString dataRoot = QFileInfo(path).absoluteDir().absolutePath().section('/', 0, -2);
        floorLoadText(file.readAll(), dataRoot, newCellsAt, &icons, &window.load);
        // Every stored node must have found its place.
        int placed = 0;
        for (const auto& cell : window.load.cells) {
            placed += int(cell->nodes().size());
        }
        if (window.load.cells.empty() || placed != window.load.made) {
            std::fprintf(stderr, "the floor placed %d of %d nodes\n", placed, window.load.made);
            return 1;
        }
    }
    window.setGeometry(screen);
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
    const bool ended = process.state() == QProcess::NotRunning;
    fenrot::test::signalChild(process, SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    if (elapsed < 0) {
        std::fprintf(stderr, "%s: no first frame (%s, exit code %d): %s\n", qPrintable(program),
                     ended ? "ended" : "timed out", process.exitCode(),
                     process.readAllStandardError().right(600).constData());
    }
    return elapsed;
}

struct Figures
{
    double fenrot = -1; // median ms, -1 when a run reported no frame
    double floor = -1;
};

double medianOf(QVector<double> times)
{
    if (times.isEmpty() || std::find(times.begin(), times.end(), -1.0) != times.end()) {
        return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The program and the floor started in turns (program, floor, program, ...),
// so that both meet the same load of the machine.
Figures medians(const QString& fenrot, const QStringList& floorArgs, const QString& workDir)
{
    const QString self = QCoreApplication::applicationFilePath();
    // Warms the caches.
    firstFrame(fenrot, {}, workDir);
    firstFrame(self, floorArgs, workDir);
    QVector<double> program;
    QVector<double> floor;
    for (int run = 0; run < kRuns; ++run) {
        program << firstFrame(fenrot, {}, workDir);
        floor << firstFrame(self, floorArgs, workDir);
    }
    return {medianOf(program), medianOf(floor)};
}

void report(const char* label, const Figures& figures, double goal, const Figures* base)
{
    if (figures.fenrot < 0 || figures.floor < 0) {
        std::printf("  %-30s a run reported no first frame (program %.1f, floor %.1f)\n", label,
                    figures.fenrot, figures.floor);
        return;
    }
    std::printf("  %-30s fenrot %7.1f ms  floor %7.1f ms  ratio %4.2fx (goal <= %.1fx)", label,
                figures.fenrot, figures.floor, figures.fenrot / figures.floor, goal);
    if (base && base->fenrot > 0 && base->floor > 0) {
        std::printf("  growth over a new cell: fenrot %4.2fx, floor %4.2fx",
                    figures.fenrot / base->fenrot, figures.floor / base->floor);
    }
    std::printf("\n");
    std::fflush(stdout);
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
    const QString work = env.makeScratchDir("work");
    const QString configPath = env.configDir() + "/config.json";

    std::printf(
        "start-up to the first painted frame, median of %d runs in turns with the floor "
        "(a bare see-through window, after the least load of the same config.json, painting each "
        "node with one blit)\n",
        kRuns);
    QFile::remove(configPath);
    const Figures empty = medians(fenrot, {"--floor"}, work);
    report("no config.json, a new cell:", empty, 1.2, nullptr);

    BlockCells block;
    block.cells = kCells;
    block.nodesPerCell = kNodesPerCell;
    block.columns = kColumns;
    block.filesUnder = env.dataRoot();
    writeFile(configPath, blockCellsText(block).replace("\n", "\r\n"));
    report("config.json of 5,000 nodes:", medians(fenrot, {"--floor", configPath}, work), 1.5,
           &empty);
    return 0;
}
