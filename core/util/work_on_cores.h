#pragma once
// Independent pieces of work spread over the machine's cores, for a caller
// that waits for all of them.
#include <cstddef>
#include <functional>

namespace qs {

// Runs work(0) .. work(count - 1), each once, on up to one thread per core
// (the caller's among them), and returns when all have ended. Each index is
// taken by one thread; the order in which they run is not fixed. The first
// exception a piece throws is thrown again here, after the others ended.
void work_on_cores(size_t count, const std::function<void(size_t)>& work);

}  // namespace qs
