#include "cells/xhexagon.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStringBuilder>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::atomic<quint64> g_linkChanges{0};

const double kNominalRadius = 37.0;
const double kSin60 = std::sin(M_PI / 3.0);
const double kCos60 = std::cos(M_PI / 3.0);
// Far more than the rounding of a walk's sums, far less than a pixel's
// 256th that an antialiased edge tells apart.
const double kWholePixelSlack = 1e-6;

XGradientStyle innerStyle()
{
    return XGradientStyle(QColor(0, 0, 0, 0), QColor(0, 0, 0, 153), 0, 0, 0, 1, 0);
}

// The data root in the forms the stored paths are compared with, worked out
// again only when the data root changes: every save asks for it twice a node.
// One per thread, as the worker and the GUI thread both build saves.
struct DataRootForms
{
    QString raw; // g_userFilePath as it was
    int normalisedSize = 0;
    QString root;   // normalised, without a trailing "/"
    QString folder; // root as isPathWithin cleans it
    QString prefix; // folder ending in "/"
};

const DataRootForms& dataRootForms()
{
    thread_local DataRootForms forms;
    thread_local bool made = false;
    if (!made || forms.raw != g_userFilePath) {
        forms.raw = g_userFilePath;
        forms.root = collapseSlashes(g_userFilePath);
        forms.normalisedSize = forms.root.size();
        if (forms.root.size() > 1 && forms.root.endsWith(QLatin1Char('/'))) {
            forms.root.chop(1);
        }
        forms.folder = QDir::cleanPath(forms.root);
        forms.prefix = forms.folder.endsWith(QLatin1Char('/')) ? forms.folder
                                                               : forms.folder + QLatin1Char('/');
        made = true;
    }
    return forms;
}

// The stored form of a path: relative to the data root (keeping its leading
// "/") when it lies under it, else the absolute path. *normalisedSize gets
// the size of the path normalised.
QString pathRelativeToDataRoot(QString path, int* normalisedSize = nullptr)
{
    // A backslash is a character of a name here, never a separator.
    path = collapseSlashes(path);
    if (normalisedSize) {
        *normalisedSize = path.size();
    }
    const DataRootForms& forms = dataRootForms();
    if (path.size() < forms.root.size()) {
        return path;
    }
    // Only where a "/" follows the root (or nothing): ".../Fenrot2/x" lies
    // beside the data root ".../Fenrot", not in it (isPathWithin, with the
    // root's forms made once).
    if (!forms.folder.isEmpty() && (path == forms.folder || path.startsWith(forms.prefix))) {
        return path.mid(forms.root.size());
    }
    return path;
}

} // namespace

XGradientStyle XHexagon::normalBorderStyle()
{
    return XGradientStyle(QColor(0, 250, 255, 128), QColor(0, 156, 255, 179), 1, 0, 0, 1, 0);
}

void XHexagon::stopAnimation(QAbstractAnimation* animation)
{
    if (animation) {
        animation->stop();
    }
}

const double XHexagon::GridHalfPitch = kNominalRadius * std::sin(M_PI / 3.0);
const double XHexagon::GridRowStep = XHexagon::GridHalfPitch * std::sin(M_PI / 3.0) * 2.0;

XHexagon::XHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center, qreal radius, QBrush brush,
                   QPen pen)
    : XHexagon(owner, tree, center, radius, std::move(brush), std::move(pen), true)
{
}

XHexagon::XHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center, qreal radius, QBrush brush,
                   QPen pen, bool withKey)
    : QObject(nullptr), m_pOwner(owner), m_heartPos(center), m_anchorPos(center),
      m_radius(std::abs(radius)), m_pNodeTree(tree), m_brush(brush), m_pen(pen),
      m_borderGradient(normalBorderStyle()), m_innerGradient(innerStyle()),
      m_imgRect(0, 16, 44, 44), m_txtRect(37, 50, 47.1, 32), m_expendImgPos(23, 0),
      m_reduceImgPos(-7, 0)
{
    m_polygon.resize(6);
    if (withKey) {
        makeNodeKey();
    }
    updateGeometry();
}

XHexagon::~XHexagon()
{
    m_bDeleting = true;

    QPropertyAnimation* const animations[] = {m_pRadiusGrowAnim, m_pRadiusShrinkAnim,
                                              m_pExpendInAnim,   m_pExpendOutAnim,
                                              m_pReduceInAnim,   m_pReduceOutAnim};
    stopAnimation(m_pExpandGroup);
    stopAnimation(m_pReduceGroup);
    for (QPropertyAnimation* animation : animations) {
        // The arrow animations in a group belong to it and go with it.
        if (animation && !animation->group()) {
            animation->stop();
            delete animation;
        }
    }
    delete m_pExpandGroup;
    delete m_pReduceGroup;

    if (getBorderNodeCount() == 0) {
        return;
    }
    // The cluster has cycles: cut every link first, so that no node's
    // destructor finds a neighbour that is already on its way out.
    QList<XHexagon*> cluster;
    getNodeList(cluster);
    for (XHexagon* node : cluster) {
        for (int side = 1; side <= 6; ++side) {
            node->borderSlot(side) = nullptr;
        }
    }
    g_linkChanges.fetch_add(1, std::memory_order_relaxed);
    for (XHexagon* node : cluster) {
        if (node != this && !node->m_bDeleting) {
            delete node;
        }
    }
}

namespace {

// Every plain node paints with these: shared, not built for each node.
const QBrush& plainBrush()
{
    static const QBrush brush(QColor(0, 0, 0, 153));
    return brush;
}

const QPen& plainPen()
{
    static const QPen pen(QColor(0, 156, 255, 255));
    return pen;
}

} // namespace

XHexagon* XHexagon::createHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center,
                                  qreal radius)
{
    return new XHexagon(owner, tree, center, radius, plainBrush(), plainPen());
}

XHexagon* XHexagon::createUnkeyedHexagon(XCellHost* owner, QPointF center, qreal radius)
{
    return new XHexagon(owner, nullptr, center, radius, plainBrush(), plainPen(), false);
}

XHexagon* XHexagon::createHexagon(XCellHost* owner, XHexagonTree* tree, QPointF center,
                                  qreal radius, QBrush brush, QPen pen)
{
    return new XHexagon(owner, tree, center, radius, brush, pen);
}

QString XHexagon::makeObjectKey(const void* object)
{
    // Seconds since 1970 UTC, without the time-zone lookup of a local time.
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch(), 16);
    const QString address = QString::number(reinterpret_cast<quintptr>(object), 16);
    const QByteArray base64 = (seconds + address).toLatin1().toBase64();
    return QString::fromLatin1(QCryptographicHash::hash(base64, QCryptographicHash::Md5).toHex());
}

QString XHexagon::makeNodeKey()
{
    if (m_strNodeKey.isEmpty()) {
        m_strNodeKey = makeObjectKey(this);
    }
    return m_strNodeKey;
}

// ---- links ---------------------------------------------------------------

XHexagon*& XHexagon::borderSlot(int side)
{
    switch (side) {
    case 1:
        return m_pLeftNode;
    case 2:
        return m_pLeftTopNode;
    case 3:
        return m_pRightTopNode;
    case 4:
        return m_pRightNode;
    case 5:
        return m_pRightBottomNode;
    default:
        return m_pLeftBottomNode;
    }
}

quint64 XHexagon::linkChanges()
{
    return g_linkChanges.load(std::memory_order_relaxed);
}

XHexagon* XHexagon::getBorderNode(int side) const
{
    if (side < 1 || side > 6) {
        return nullptr;
    }
    return const_cast<XHexagon*>(this)->borderSlot(side);
}

void XHexagon::setBorderNode(int side, XHexagon* node)
{
    if (side >= 1 && side <= 6) {
        borderSlot(side) = node;
        g_linkChanges.fetch_add(1, std::memory_order_relaxed);
        // A hovered root shows its arrows only while it has a neighbour.
        m_bBlitsKept = false;
    }
}

int XHexagon::oppositeSide(int side)
{
    if (side >= 1 && side <= 3) {
        return side + 3;
    }
    if (side >= 4 && side <= 6) {
        return side - 3;
    }
    return 0;
}

bool XHexagon::isBorderFree(int side) const
{
    return side >= 1 && side <= 6 && getBorderNode(side) == nullptr;
}

int XHexagon::getBorderNodeCount() const
{
    int count = 0;
    for (const XHexagon* node : {m_pLeftNode, m_pLeftTopNode, m_pRightTopNode, m_pRightNode,
                                 m_pRightBottomNode, m_pLeftBottomNode}) {
        count += node != nullptr;
    }
    return count;
}

// ---- geometry ------------------------------------------------------------

void XHexagon::setHeartpos(QPointF pos)
{
    m_markFlags &= ~MarkFlag_Move;
    m_heartPos = pos;
    updateGeometry();
    update();
}

void XHexagon::setRadius(double radius)
{
    m_radius = std::abs(radius);
    updateGeometry();
    update();
}

void XHexagon::updateGeometry()
{
    update();
    const double cx = m_heartPos.x();
    const double cy = m_heartPos.y();
    const double dx = m_radius * kSin60;
    const double dy = m_radius * kCos60;
    m_leftTopPos = QPointF(cx - dx, cy - dy);
    m_topPos = QPointF(cx, cy - m_radius);
    m_rightTopPos = QPointF(cx + dx, cy - dy);
    m_rightBottomPos = QPointF(cx + dx, cy + dy);
    m_bottomPos = QPointF(cx, cy + m_radius);
    m_leftBottomPos = QPointF(cx - dx, cy + dy);
    m_polygon[0] = m_topPos;
    m_polygon[1] = m_rightTopPos;
    m_polygon[2] = m_rightBottomPos;
    m_polygon[3] = m_bottomPos;
    m_polygon[4] = m_leftBottomPos;
    m_polygon[5] = m_leftTopPos;
    update();
}

QPointF XHexagon::neighbourCenter(double x, double y, int side)
{
    const double d = GridHalfPitch;
    const double h = GridRowStep;
    switch (side) {
    case 1:
        return QPointF(x - 2 * d, y);
    case 2:
        return QPointF(x - d, y - h);
    case 3:
        return QPointF(x + d, y - h);
    case 4:
        return QPointF(x + 2 * d, y);
    case 5:
        return QPointF(x + d, y + h);
    case 6:
        return QPointF(x - d, y + h);
    default:
        return QPointF(0, 0);
    }
}

QPointF XHexagon::neighbourCenterOfAnchor(int side) const
{
    return neighbourCenter(m_anchorPos.x(), m_anchorPos.y(), side);
}

QRectF XHexagon::getInnerRect() const
{
    return QRectF(m_leftTopPos + QPointF(2, 2), m_rightBottomPos - QPointF(2, 2));
}

QRectF XHexagon::getInnerSquareRect() const
{
    const double a = m_radius * kSin60 / (kSin60 + 0.5);
    return QRectF(m_heartPos.x() - a + 1, m_heartPos.y() - a + 1, 2 * a - 2, 2 * a - 2);
}

QRectF XHexagon::getBoxRect() const
{
    return QRectF(m_leftTopPos.x() - 1, m_topPos.y() - 1, m_rightTopPos.x() - m_leftTopPos.x() + 2,
                  m_bottomPos.y() - m_topPos.y() + 2);
}

// ---- hit tests -----------------------------------------------------------

bool XHexagon::containsPoint(double x, double y) const
{
    bool inside = false;
    const int count = m_polygon.size();
    for (int i = 0; i < count; ++i) {
        const QPointF& a = m_polygon[i];
        const QPointF& b = m_polygon[(i + 1) % count];
        if (std::min(a.y(), b.y()) <= y && y < std::max(a.y(), b.y()) &&
            x < a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y())) {
            inside = !inside;
        }
    }
    return inside;
}

XHexagon* XHexagon::hitNode(QPointF p)
{
    // Asked on every pointer move over a cell: no list of the cluster.
    return firstInWalk([p](const XHexagon* node) {
        return node->m_showType != ShowType_GONE && node->containsPoint(p.x(), p.y());
    });
}

int XHexagon::isInAttachRing(double x, double y) const
{
    if (m_showType == ShowType_GONE) {
        return 0;
    }
    const double dist = std::hypot(x - m_anchorPos.x(), y - m_anchorPos.y());
    if (dist < 2 * m_radius - 20 || dist > 2 * m_radius) {
        return 0;
    }
    const double d = GridHalfPitch;
    const double h = GridRowStep;
    // Shifting the point back by a side's offset tests it against the hexagon
    // a neighbour at that side would occupy.
    const QPointF shifted[6] = {{x + 2 * d, y}, {x + d, y + h}, {x - d, y + h},
                                {x - 2 * d, y}, {x - d, y - h}, {x + d, y - h}};
    for (int side = 1; side <= 6; ++side) {
        const QPointF& p = shifted[side - 1];
        if (isBorderFree(side) && containsPoint(p.x(), p.y())) {
            return side;
        }
    }
    return 0;
}

int XHexagon::hitFreeBorder(XHexagon* other) const
{
    if (!other) {
        return 0;
    }
    return isInAttachRing(other->m_anchorPos.x(), other->m_anchorPos.y());
}

bool XHexagon::isNearRoot(XHexagon* other) const
{
    if (!m_bIsRoot || !other) {
        return false;
    }
    const QPointF delta = other->m_anchorPos - m_anchorPos;
    const double dist = std::hypot(delta.x(), delta.y());
    return dist >= 2 * m_radius - 20 && dist <= 2 * m_radius;
}

bool XHexagon::clusterHasRoot()
{
    return clusterHas([](const XHexagon* node) { return node->m_bIsRoot; });
}

// ---- cluster walks -------------------------------------------------------

void XHexagon::setMarkFlag(int bits, bool wholeCluster)
{
    m_markFlags |= bits;
    if (wholeCluster) {
        markCluster(bits);
    }
}

int XHexagon::markCluster(int bits)
{
    // The marking spreads through every neighbour still missing a bit; the
    // set it reaches does not depend on the order it is walked in.
    int marked = 1;
    std::vector<XHexagon*> pending{this};
    while (!pending.empty()) {
        XHexagon* at = pending.back();
        pending.pop_back();
        for (XHexagon* node : at->links()) {
            if (node && (node->m_markFlags & bits) != bits) {
                node->m_markFlags |= bits;
                pending.push_back(node);
                ++marked;
            }
        }
    }
    return marked;
}

quint64 XHexagon::nextWalkNumber()
{
    static std::atomic<quint64> walks{0};
    return walks.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t XHexagon::nextBlitsEpoch()
{
    static std::atomic<std::uint64_t> epochs{0};
    return epochs.fetch_add(1, std::memory_order_relaxed) + 1;
}

void XHexagon::getNodeList(QList<XHexagon*>& list)
{
    // Depth first, sides in order: each node is taken when first reached.
    // One pass: a node is known as reached by this walk's number, which no
    // other walk, on any thread, shares.
    const quint64 walk = nextWalkNumber();
    auto take = [&list, walk](XHexagon* node) {
        node->m_walkNumber = walk;
        node->m_markFlags &= ~MarkFlag_Visit;
        list.append(node);
    };
    take(this);
    Walk::depthFirst(this, [walk, &take](XHexagon*, int, XHexagon* node) {
        if (node->m_walkNumber == walk) {
            return XWalkStep::Skip;
        }
        take(node);
        return XWalkStep::Enter;
    });
}

bool XHexagon::blitsFollowShift(QPointF shift) const
{
    if (!m_bBlitsKept || shift.x() != std::floor(shift.x()) || shift.y() != std::floor(shift.y())) {
        return false;
    }
    // Icon, name and arrow places are truncated toward zero, which moves with
    // the node only over positive places: an image put at 1 or beyond came
    // from a place of 1 or beyond.
    for (const XNodeBlit& blit : m_blits) {
        const QPointF at = blit.target.topLeft();
        if (std::min(at.x(), at.x() + shift.x()) < 1 || std::min(at.y(), at.y() + shift.y()) < 1) {
            return false;
        }
    }
    return true;
}

void XHexagon::placeAt(QPointF pos, bool resetAnchor)
{
    m_markFlags &= ~MarkFlag_Move;
    // A layout puts most members where they already stand: their geometry
    // and their pixels stay, and asking for a repaint of each would make the
    // window unite a rectangle per member for every file added. Compared
    // exactly: QPointF's == is fuzzy.
    const bool heartStays = pos.x() == m_heartPos.x() && pos.y() == m_heartPos.y();
    if (!heartStays) {
        // A walk puts each node beside the one it came from by adding the
        // grid's steps, whose rounding leaves a cluster moved by whole pixels
        // some billionths of a pixel off them: such a node goes exactly those
        // pixels on, so that it stands, and paints, as it did, only moved. A
        // step of no whole pixel is taken as asked: a layout puts a node
        // exactly where its walk from the root says.
        const QPointF step = pos - m_heartPos;
        const QPointF whole(std::round(step.x()), std::round(step.y()));
        if (!whole.isNull() && std::abs(step.x() - whole.x()) <= kWholePixelSlack &&
            std::abs(step.y() - whole.y()) <= kWholePixelSlack) {
            pos = m_heartPos + whole;
        }
    }
    const bool anchorStays =
        !resetAnchor || (pos.x() == m_anchorPos.x() && pos.y() == m_anchorPos.y());
    if (heartStays && anchorStays) {
        return;
    }
    // Moved by whole pixels, the node puts the same images as many pixels
    // further: the kept ones go along instead of being made again.
    const QPointF shift = pos - m_heartPos;
    const bool shiftBlits = blitsFollowShift(shift);
    m_heartPos = pos;
    if (resetAnchor) {
        m_anchorPos = m_heartPos;
    }
    updateGeometry();
    if (shiftBlits) {
        for (XNodeBlit& blit : m_blits) {
            blit.target.translate(shift);
        }
        m_bBlitsKept = true;
    }
}

void XHexagon::moveToPos(QPointF pos, bool withMarked, bool resetAnchor)
{
    placeAt(pos, resetAnchor);
    if (!withMarked) {
        return;
    }
    // Each marked neighbour goes next to the node it was reached from, in the
    // order of a depth-first walk over the sides.
    Walk::depthFirst(this, [resetAnchor](XHexagon* from, int side, XHexagon* node) {
        if (!(node->m_markFlags & MarkFlag_Move)) {
            return XWalkStep::Skip;
        }
        node->placeAt(neighbourCenter(from->m_anchorPos.x(), from->m_anchorPos.y(), side),
                      resetAnchor);
        return XWalkStep::Enter;
    });
}

// ---- texts, icon and paths -----------------------------------------------

void XHexagon::setText(QString text)
{
    if (m_bIsRoot) {
        const QString newPath = configEntryPath(text);
        writeLog("rename rootNode src: " + configEntryPath(m_strText) + " | dest: " + newPath,
                 LogLevel_Normal);
        setNodeFullPath(m_strNodeKey, newPath);
        m_strShortName = m_strText;
    }
    m_strText = text;
    update();
}

void XHexagon::setIcon(QIcon icon)
{
    m_icon = icon;
    update();
}

void XHexagon::setShowType(int type)
{
    m_showType = type;
    update();
}

void XHexagon::setBackgroundOpacity(double opacity)
{
    m_backgroundOpacity = opacity;
    update();
}

QString XHexagon::getFullPath()
{
    const QString path = getNodeFullPath(m_strNodeKey);
    if (!path.isEmpty()) {
        m_strFullPath = path;
    }
    return m_strFullPath;
}

void XHexagon::setFullPath(QString path)
{
    m_strFullPath = path;
    setNodeFullPath(m_strNodeKey, path);
    // QFileInfo's file name and complete base name, without building one per
    // node of a load: "/" is the only separator here.
    const QStringRef fileName = path.midRef(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_strText == fileName) {
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        m_strShortName = (dot < 0 ? fileName : fileName.left(dot)).toString();
        m_bBlitsKept = false;
    }
}

QString XHexagon::getRootDirName() const
{
    QString name;
    if (m_pNodeTree) {
        const XHexagon* root = m_pNodeTree->getRootNode();
        if (root && root->isRootNode()) {
            name = root->getText();
        }
    }
    return cellFolderName(name);
}

QString XHexagon::getConfigFullPath()
{
    const QString path = collapseSlashes(getNodeFullPath(m_strNodeKey));
    // Collapsed already: asked about as it is.
    if (platformPathExists(path)) {
        return path;
    }
    writeLog(QLatin1String("getConfigFullPath file is not exits!") % path, LogLevel_Warning);
    // Without a stored file name the rebuilt path would be the cell folder
    // itself, and a file operation on the node would take the whole folder.
    const QString realName = getNodeRealName(m_strNodeKey);
    if (realName.isEmpty()) {
        return path;
    }
    const QString rebuilt =
        collapseSlashes(configEntryPath(getRootDirName()) % QLatin1Char('/') % realName);
    // Nearly always the stored path itself, which was just found missing: a
    // load of missing files asks about each one once here, not twice.
    if (rebuilt == path || !platformPathExists(rebuilt)) {
        return path;
    }
    setNodeFullPath(m_strNodeKey, rebuilt);
    writeLog("getConfigFullPath error!file is not exits, rebuild Path! newpath: " + rebuilt,
             LogLevel_Warning);
    return rebuilt;
}

QString XHexagon::getRelativeConfigFullPath()
{
    return getRelativeConfigFullPath(getNodeRealName(m_strNodeKey));
}

QString XHexagon::getRelativeConfigFullPath(const QString& realName)
{
    // Every save asks this of every node. A node without a stored file name
    // (a root), or with its file stored where its cell folder and name lead,
    // gets its stored path from getConfigFullPath whether that is there or
    // not, so the disk is asked only about the others.
    const QString stored = collapseSlashes(getNodeFullPath(m_strNodeKey));
    const bool inPlace =
        realName.isEmpty() ||
        collapseSlashes(configEntryPath(getRootDirName()) % QLatin1Char('/') % realName) == stored;
    const QString path = inPlace ? stored : getConfigFullPath();
    int size = 0;
    const QString result = pathRelativeToDataRoot(path, &size);
    if (size >= dataRootForms().normalisedSize) {
        writeLog("MyLog XHexagon::getRelativeConfigFullPath---" + result, LogLevel_Normal);
    }
    return result;
}

QString XHexagon::getRelativeFullPath()
{
    return pathRelativeToDataRoot(getFullPath());
}

// ---- copies --------------------------------------------------------------

XHexagon* XHexagon::clone()
{
    XHexagon* copy = createHexagon(m_pOwner, m_pNodeTree, m_heartPos, m_radius, m_brush, m_pen);
    copy->m_borderGradient = m_borderGradient;
    copy->m_bIsRoot = m_bIsRoot;
    copy->m_bHovered = m_bHovered;
    copy->m_markFlags = m_markFlags;
    copy->m_showType = m_showType;
    copy->m_highSides = m_highSides;
    copy->m_icon = m_icon;
    copy->m_strText = m_strText;
    copy->m_strShortName = m_strShortName;
    copy->m_strFullPath = m_strFullPath;
    copy->m_imgRect = m_imgRect;
    copy->m_txtRect = m_txtRect;
    copy->m_backgroundOpacity = m_backgroundOpacity;
    copy->m_anchorPos = m_anchorPos;
    copy->m_pCloneSrc = this;
    return copy;
}

bool XHexagon::switchContents(XHexagon* other)
{
    if (!other || other == this || m_bIsRoot || other->m_bIsRoot) {
        return false;
    }
    std::swap(m_icon, other->m_icon);
    std::swap(m_strText, other->m_strText);
    std::swap(m_strShortName, other->m_strShortName);
    std::swap(m_strFullPath, other->m_strFullPath);
    std::swap(m_strNodeKey, other->m_strNodeKey);
    std::swap(m_brush, other->m_brush);
    std::swap(m_pen, other->m_pen);
    std::swap(m_borderGradient, other->m_borderGradient);
    std::swap(m_bHovered, other->m_bHovered);
    std::swap(m_showType, other->m_showType);
    std::swap(m_highSides, other->m_highSides);
    std::swap(m_pCloneSrc, other->m_pCloneSrc);
    m_bBlitsKept = false;
    other->m_bBlitsKept = false;
    return true;
}
