#pragma once

class XHexagon;

namespace fenrot::test {

// The file jobs of that type for that node still waiting in the queue (the
// one in hand not counted).
int queuedJobs(const XHexagon* node, int oType);

} // namespace fenrot::test
