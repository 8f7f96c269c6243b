// The resident memory of the 1920x1080 main window holding 2,000 nodes (50
// cells of 40) of 20 file types with their icons from the icon theme and their
// names shown, beside the same window empty, both fully painted. Icons of one
// type must share their pixels.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/xhexagontree.h"
#include "engine/bigicon.h"
#include "nodepaintfloor.h"
#include "platform/fontsubstitution.h"
#include "residentmemory.h"

#include <QSet>
#include <QTextCodec>

#include <cstdio>

using fenrot::test::WidgetState;

using namespace fenrot::bench;

namespace {

// Twenty file types; node i of cell c gets the sample file of type (c * kNodesPerCell + i) modulo
// 20, so consecutive nodes cycle through all of them.
const char* const kTypes[20] = {"txt", "pdf", "png",  "jpg",  "gif",  "html", "zip",
                                "mp3", "mp4", "docx", "xlsx", "pptx", "odt",  "c",
                                "py",  "sh",  "json", "xml",  "csv",  "iso"};

// repaint() paints the whole window at once, and processEvents() then runs whatever events are
// still queued, so the memory reading comes after a finished paint.
void paintFully(Widget& window)
{
    window.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    installFontSubstitutions();

    const QString dir = fenrot::test::TestEnv::instance().makeScratchDir("types");
    QStringList files;
    for (const char* type : kTypes) {
        const QString path = dir + "/sample." + QString::fromLatin1(type);
        fenrot::test::writeFile(path, "sample\n");
        files << path;
    }

    Widget window(false, 0);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "bench_windowmemory: the window was not shown\n");
        return 1;
    }
    paintFully(window);
    // This baseline is taken after the empty window's first full paint, so the memory the window's
    // own painting uses is not counted in the nodes' share.
    const double emptyMB = residentMB();

    // Each node gets its icon as the drop code makes it, one look-up a file.
    QSet<qint64> images;
    int totalIcons = 0;
    for (int c = 0; c < kCells; ++c) {
        // The cells lie on a grid of 10 columns, 185 pixels apart across and 210 down; for example
        // cell 23 starts at (40 + 3 * 185, 40 + 2 * 210) = (595, 460).
        const QPointF origin(40 + (c % 10) * 185, 40 + (c / 10) * 210);
        std::vector<XHexagon*> nodes = makeCell(&window, origin, std::vector<QIcon>{QIcon()}, c);
        auto* tree = new XHexagonTree(&window, nodes.front());
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->setNodeTree(tree);
            // The first node becomes the tree's root and gets no file icon, so it counts in
            // neither totalIcons nor images.
            if (i == 0) {
                continue;
            }
            const QPixmap big = getBigIcon(files.at((c * kNodesPerCell + int(i)) % files.size()));
            // Copies of one pixmap share its cache key, so fewer distinct keys than icons means
            // icons of a type share their pixels.
            images.insert(big.cacheKey());
            ++totalIcons;
            nodes[i]->setIcon(QIcon(big));
        }
        WidgetState(window).xHexagonTreeList().append(tree);
    }
    QCoreApplication::processEvents();
    paintFully(window);
    paintFully(window);
    const double fullMB = residentMB();

    std::printf("bench_windowmemory: %d nodes in %d cells of %d file types, names shown\n",
                kCells * kNodesPerCell, kCells, int(files.size()));
    std::printf("  empty window:      %8.1f MB resident\n", emptyMB);
    std::printf("  with the nodes:    %8.1f MB resident\n", fullMB);
    // The share is divided over kCells * kNodesPerCell nodes and turned from MB into KB by the
    // factor 1024.
    std::printf("  the nodes' share:  %8.1f MB  (goal < 100 MB), %.1f KB a node\n",
                fullMB - emptyMB, (fullMB - emptyMB) * 1024 / (kCells * kNodesPerCell));
    std::printf("  icon images:       %8d distinct among %d icons\n", int(images.size()),
                totalIcons);

    // The trees were made with new above; deleting them and then clearing the list leaves the
    // window no pointers to freed trees.
    qDeleteAll(WidgetState(window).xHexagonTreeList());
    WidgetState(window).xHexagonTreeList().clear();
    return 0;
}
