// What `zundrel serve` is told on the command line, and how the command line describes it (the
// program's --help, manual page and completions are made from that description).
#pragma once

#include <cstddef>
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

/// What the command does, for its help and manual page.
inline constexpr const char* kServeDescription = "Serve the products of a repository to browsers";
extern const char* const kServeFooter;

/// Adds the arguments and options of `serve` to its subcommand, read into `options`.
void AddServeOptions(CLI::App& serve, ServeOptions& options);

} // namespace zundrel::web
