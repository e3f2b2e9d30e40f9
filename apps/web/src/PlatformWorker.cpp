// The platform's thread.
#include "PlatformWorker.h"

#include <future>

namespace zundrel::web {

// The work guard keeps run() from returning while no job is queued.
PlatformWorker::PlatformWorker()
    : _guard(boost::asio::make_work_guard(_context)), _thread([this] { _context.run(); }) {}

void PlatformWorker::Stop(std::function<void()> last) {
  // The thread was joined already: the destructor after an explicit Stop does nothing.
  if (!_thread.joinable()) return;
  if (last) {
    std::promise<void> done;
    Post([&] {
      last();
      done.set_value();
    });
    done.get_future().wait();
  }
  _guard.reset();
  _context.stop();
  _thread.join();
}

PlatformWorker::~PlatformWorker() {
  Stop(nullptr);
}

} // namespace zundrel::web
