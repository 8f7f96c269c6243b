/*
 * Starts desktop-session programs as children with a given environment and ends them with
 * terminate, then kill, when stopped or destroyed. windowManagerRuns asks the X server, over Qt's
 * xcb connection, whether the root window carries a _NET_SUPPORTING_WM_CHECK window property.
 */
#include "support/sessionprogram.h"

#include <QX11Info>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace fenrot::test {

SessionProgram::~SessionProgram()
{
    stop();
}

bool SessionProgram::start(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    // The child's error output goes straight to this process's stderr, so it shows in the test
    // output and is never buffered here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    return m_process.waitForStarted(10000);
}

void SessionProgram::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // SIGTERM first, so the program can end on its own; after 5 s it is killed and waited for up
    // to 5 s more.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool windowManagerRuns()
{
    xcb_connection_t* connection = QX11Info::connection();
    // 24 is the atom name's length; with only_if_exists 0 the server makes the atom if needed, so
    // a null reply means the request failed.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr),
        &std::free);
    if (!atom) {
        return false;
    }
    // Asks for one 32-bit item of type WINDOW from the root window; xcb allocates each reply with
    // malloc, so unique_ptr frees it with std::free.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, QX11Info::appRootWindow(),
                                                atom->atom, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // A 4-byte value is one window id, while an absent property has length 0; the named check
    // window itself is not looked up.
    return property && xcb_get_property_value_length(property.get()) == 4;
}

} // namespace fenrot::test
