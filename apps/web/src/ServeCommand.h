// `zundrel serve URL`: its options, registered on the program's command line, and the command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zundrel::web {

struct ServeOptions {
  std::string url;
  std::string listen = "127.0.0.1:8080";
  std::vector<std::string> origins;
  std::string tlsCertificate;
  std::string tlsKey;
  std::size_t maxSessions = 32;
  std::uint64_t sessionMemoryMiB = 2048;
  unsigned sessionIdleMinutes = 30;
  std::string site;
};

/// Adds the `serve` subcommand to `app`, its options read into `options`.
CLI::App* AddServeCommand(CLI::App& app, ServeOptions& options);

/// Serves until SIGINT or SIGTERM; the start-up address on standard output, the log on standard
/// error. `author` signs the revisions of SQLite sessions; `locale` is the sessions' language.
/// Answers the program's exit status (2 when the server cannot start).
int RunServe(const ServeOptions& options, const std::string& author, const std::string& locale);

} // namespace zundrel::web
