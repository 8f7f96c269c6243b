#include "platform/glintegration.h"

#include <QOpenGLContext>
#include <QtGlobal>

namespace {

const char kVariable[] = "QT_XCB_GL_INTEGRATION";
bool g_bSkipped = false;

} // namespace

void platformSkipGlIntegration()
{
    if (qEnvironmentVariableIsSet(kVariable)) {
        return;
    }
    qputenv(kVariable, "none");
    g_bSkipped = true;
}

void platformSettleGlIntegration()
{
    if (!g_bSkipped) {
        return;
    }
    // Asking what OpenGL offers makes the platform read the variable now,
    // once for the process, instead of at the first window.
    (void)QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(kVariable);
    g_bSkipped = false;
}
