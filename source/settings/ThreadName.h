#pragma once

// Names the calling thread for ps, top, perf and the debugger. The system
// keeps 15 characters; a longer name is cut there rather than refused.
// A QThread is named by its objectName before start() instead; this is for
// the threads made with std::thread.
void nameThisThread(const char* name);
