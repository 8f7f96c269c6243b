/*
 * Starts the dragsource helper with its window's box as "x,y,w,h", then its kind and items, and
 * reads the numbers it reports from the collected output.
 */
#include "support/dragsource.h"

#include <QtTest>

namespace fenrot::test {

bool DragSource::start(const QRect& box, const QString& kind, const QStringList& items)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString place =
        QString("%1,%2,%3,%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    m_process.start(QStringLiteral(FENROT_BIN_DIR "/dragsource"), QStringList{place, kind} + items);
    return m_process.waitForStarted(10000) &&
           QTest::qWaitFor([this] { return said("ready"); }, 20000);
}

int DragSource::result() const
{
    return numberAfter("result ");
}

int DragSource::accepted() const
{
    return numberAfter("finished accepted ");
}

int DragSource::numberAfter(const QByteArray& prefix) const
{
    const QByteArray output = m_output.bytes();
    const int at = output.indexOf(prefix);
    if (at < 0) {
        return -1;
    }
    const int end = output.indexOf('\n', at);
    // Parses the text between prefix and the next line end, so "result 2\n" gives 2.
    return output.mid(at + prefix.size(), end - at - prefix.size()).toInt();
}

} // namespace fenrot::test
