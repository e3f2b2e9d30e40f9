// The command line of `zundrel serve`.
#include "ServeOptions.h"

#include <CLI/CLI.hpp>

namespace zundrel::web {

namespace {

/// `check` without its own name beside the option's type name in the help ("FILE", not "FILE:FILE").
CLI::Validator Unnamed(CLI::Validator check) {
  // An empty name and description leave the help with only the option's type_name. `check` is a
  // copy, so CLI11's shared validators, such as ExistingFile, keep their own texts.
  check.name("");
  check.description("");
  return check;
}

} // namespace

const char* const kServeFooter =
    "Serves HTTP and WebSockets on the loopback address unless told otherwise. On SQLite it prints the address "
    "to open, which holds a random token that signs a browser in (keep it to yourself); on PostgreSQL people "
    "sign in with their database user name and password, and the server acts as that user. docs/web.md gives "
    "the security it keeps and how to run it behind a reverse proxy. Runs until interrupted (SIGINT, SIGTERM); "
    "status 2 when it cannot start.";

// CLI11 keeps references to the fields of `options` and writes them when the command line is
// parsed, so `options` must outlive that parse. capture_default_str copies the value a field holds
// at this moment into the help, so a default must be set before this call.
void AddServeOptions(CLI::App& serve, ServeOptions& options) {
  serve.add_option("url", options.url, "Repository: sqlite:PATH or postgresql://...")->required()->type_name("URL");
  serve.add_option("--listen", options.listen, "Address and port to listen on; port 0 takes a free one")
      ->capture_default_str()
      ->type_name("ADDRESS:PORT");
  // The values collect in a vector, so a second --origin adds to the first instead of replacing
  // it.
  serve
      .add_option("--origin", options.origins,
                  "An address browsers open the server by, such as https://plm.example.com behind a reverse "
                  "proxy (requests for other hosts are refused); repeatable")
      ->type_name("URL");
  // The check runs during parsing: a path that names no file is refused before the server tries to
  // start.
  serve.add_option("--tls-cert", options.tlsCertificate, "Certificate chain (PEM) to serve HTTPS with")
      ->check(Unnamed(CLI::ExistingFile))
      ->type_name("FILE");
  serve.add_option("--tls-key", options.tlsKey, "Private key (PEM) of --tls-cert")
      ->check(Unnamed(CLI::ExistingFile))
      ->type_name("FILE");
  // The lower bound of 1 refuses a server that could hold no session.
  serve.add_option("--max-sessions", options.maxSessions, "Browser sessions kept at once")
      ->check(Unnamed(CLI::Range(1, 100000)))
      ->capture_default_str()
      ->type_name("N");
  // Has no range check, because 0 is a meaningful value here.
  serve
      .add_option("--session-memory", options.sessionMemoryMiB,
                  "MiB of memory the products of one browser session may hold; 0 for no limit")
      ->capture_default_str()
      ->type_name("N");
  // The upper bound is 1440 minutes, one day.
  serve.add_option("--session-idle", options.sessionIdleMinutes, "Minutes after which an unused session ends")
      ->check(Unnamed(CLI::Range(1, 24 * 60)))
      ->capture_default_str()
      ->type_name("N");
  // No default is captured: the field stays empty when the option is not given, and RunServe takes
  // that as the sign to use the `web` folder of the program's resources.
  serve.add_option("--site", options.site, "Folder of the web site's files (default: share/zundrel/web)")
      ->check(Unnamed(CLI::ExistingDirectory))
      ->type_name("DIR");
}

} // namespace zundrel::web
