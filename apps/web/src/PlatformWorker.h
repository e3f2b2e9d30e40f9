// The one thread on which every platform session of the server works. The platform answers for
// one current product, editor and session at a time (process-wide), so sessions take turns here,
// each made current for its job; the network thread goes on answering meanwhile.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <functional>
#include <thread>

namespace zundrel::web {

class PlatformWorker {
public:
  /// Starts the thread.
  PlatformWorker();
  /// Runs `last` (what must end on this thread: the sessions), then stops and joins.
  void Stop(std::function<void()> last);
  ~PlatformWorker();
  PlatformWorker(const PlatformWorker&) = delete;
  PlatformWorker& operator=(const PlatformWorker&) = delete;

  /// Timers and sockets of the platform's work are waited for here.
  boost::asio::io_context& Context() { return _context; }
  template <class Job> void Post(Job&& job) { boost::asio::post(_context, std::forward<Job>(job)); }

private:
  boost::asio::io_context _context;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _guard;
  std::thread _thread;
};

} // namespace zundrel::web
