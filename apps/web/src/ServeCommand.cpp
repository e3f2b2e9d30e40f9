// `zundrel serve`.
#include "ServeCommand.h"

#include "WebServer.h"

#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <charconv>
#include <iostream>

namespace zundrel::web {

namespace {

/// Reads ADDRESS:PORT ("127.0.0.1:8080", "[::1]:8080", "0.0.0.0:443").
bool ReadEndpoint(const std::string& text, boost::asio::ip::tcp::endpoint& endpoint, std::string& error) {
  // The last colon is the one before the port, as an IPv6 address has colons of its own:
  // [::1]:8080 splits into [::1] and 8080.
  const std::size_t colon = text.rfind(':');
  // Set before any check, so that each early return leaves its message; cleared on success.
  error = "--listen " + text + ": write an address and a port, such as 127.0.0.1:8080 or [::1]:8080";
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  // make_address takes an IPv6 address without its brackets.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string portText = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, failure] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // Requiring `end` at the end of the text refuses 80x, which from_chars alone would read as 80;
  // an empty port fails in from_chars itself. Port 0 passes.
  if (failure != std::errc() || end != portText.data() + portText.size() || port > 65535) return false;
  boost::system::error_code code;
  // Reads numeric addresses only and looks no name up, so localhost is refused.
  const boost::asio::ip::address address = boost::asio::ip::make_address(host, code);
  if (code) return false;
  endpoint = boost::asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
  error.clear();
  return true;
}

} // namespace

int RunServe(const ServeOptions& options, const std::string& author, const std::string& locale) {
  ServeSettings settings;
  std::string error;
  if (!ReadEndpoint(options.listen, settings.listen, error)) {
    std::cerr << "zundrel serve: " << error << '\n';
    return 2;
  }
  settings.url = options.url;
  settings.origins = options.origins;
  settings.tlsCertificate = options.tlsCertificate;
  settings.tlsKey = options.tlsKey;
  settings.sessions.sessions = options.maxSessions;
  settings.sessions.idle = std::chrono::minutes(options.sessionIdleMinutes);
  // MiB to bytes: 2048 becomes 2147483648, and 0 stays 0.
  settings.workspaces.memoryPerSession = options.sessionMemoryMiB << 20;
  settings.site = options.site.empty() ? qor::Settings().resourceDir / "web" : std::filesystem::path(options.site);
  settings.author = author;
  settings.locale = qor::ResolveLocale(locale);
  settings.log = &std::cerr;

  WebServer server;
  if (!server.Start(settings, error)) {
    // The message may quote the repository's URL, so a password in it is masked before it is
    // printed.
    std::cerr << "zundrel serve: " << qor::MaskPassword(error) << '\n';
    return 2;
  }
  // Parsed here only to choose what to print: the server has already started from `settings.url`,
  // and a failure leaves the name blank.
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(options.url, ".", error);
  std::cout << "Zundrel Web serves " << (address ? qor::MaskPassword(address->url) : std::string()) << '\n';
  if (address && address->kind == qor::StoreKind::Sqlite)
    std::cout << "Open this address in a browser; it holds the key to the repository, keep it to yourself:\n";
  else
    std::cout << "Sign in with your database user name and password at:\n";
  // Asked for after Start, and flushed by endl, so that a reader behind a pipe has the address
  // before Run blocks.
  std::cout << server.StartAddress() << std::endl;
  server.Run(true);
  std::cerr << "zundrel serve: stopped\n";
  return 0;
}

} // namespace zundrel::web
