#include "app/startupwarmup.h"

#include "platform/fileicons.h"

#include <QFontDatabase>

StartupWarmup::StartupWarmup()
    : m_thread([] {
          // The load looks up icons long before the paint draws text.
          platformPrepareFileIcons();
          // The toolkit guards its font database with a lock of its own; the
          // first use reads every font configuration file and font cache.
          QFontDatabase().families();
      })
{
}

StartupWarmup::~StartupWarmup()
{
    m_thread.join();
}
