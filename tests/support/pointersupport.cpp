/*
 * A drag's own saves: logged save jobs minus logged saveConfig calls in the same log slice.
 */
#include "support/pointersupport.h"

#include "support/logreader.h"

namespace fenrot::test {

int releaseSaves(const QByteArray& log)
{
    return countOf(log, kSaveJob) - countOf(log, "MyLog Widget::xsaveConfig() saveConfig");
}

} // namespace fenrot::test
