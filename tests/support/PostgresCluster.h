// A throwaway PostgreSQL cluster for the tests: made by initdb in a temporary folder, listening only
// on a Unix socket in that folder (no TCP port), run as an unprivileged user when the tests run as
// root, and stopped and removed at the end. A machine without PostgreSQL fails the tests that need
// it; they are never skipped.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zundrel::testing {

class PostgresCluster {
public:
  /// Who the cluster lets in: everyone (trust), or only its superuser without a password and
  /// every other role with its password (scram-sha-256), as a server that signs users in expects.
  enum class Authentication { Trust, Passwords };
  /// Starts the cluster; Error() says why when it could not.
  explicit PostgresCluster(Authentication authentication = Authentication::Trust) : _authentication(authentication) {
    Start();
  }
  ~PostgresCluster() { Stop(); }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool Running() const { return _running; }
  /// Why the cluster is not running ("" when it is).
  const std::string& Error() const { return _error; }

  /// A new empty database (made by createdb) and the URL that names it, with its socket folder.
  std::string NewDatabase() {
    const std::string name = "zundrel_test_" + std::to_string(++_databases);
    const std::string log = (_folder / "createdb.log").string();
    if (Run(Tool("createdb") + " -h " + Quote(_folder.string()) + " -U " + kSuperuser + " " + name + " >" + Quote(log) +
            " 2>&1") != 0)
      return "";
    return Url(name);
  }
  std::string Url(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + _folder.string() + "&user=" + kSuperuser;
  }
  /// Makes `name` (letters, digits and '_') a login of the cluster the first time: a superuser, so
  /// that a test signs revisions as that person without granting rights one by one (the rights of
  /// the roles have their own test). False when psql failed.
  bool EnsureLogin(const std::string& name) {
    for (const std::string& made : _logins)
      if (made == name) return true;
    const std::string sql = "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + name +
                            "') THEN CREATE ROLE \"" + name + "\" SUPERUSER LOGIN; END IF; END $$";
    if (Psql("postgres", sql) != 0) return false;
    _logins.push_back(name);
    return true;
  }
  /// `url` (one of NewDatabase's) as the login `name`.
  static std::string AsLogin(std::string url, const std::string& name) {
    const std::size_t user = url.find(std::string("user=") + kSuperuser);
    if (user != std::string::npos) url.replace(user, 5 + std::string(kSuperuser).size(), "user=" + name);
    return url;
  }
  /// Runs one SQL text with psql on `database`, as a test's outside hand (a table dropped under a
  /// session). Answers psql's exit status.
  int Psql(const std::string& database, const std::string& sql) const {
    return Run(Tool("psql") + " -q -v ON_ERROR_STOP=1 -h " + Quote(_folder.string()) + " -U " + kSuperuser + " -d " +
               database + " -c " + Quote(sql) + " >/dev/null 2>&1");
  }

private:
  static constexpr const char* kSuperuser = "zundrel";

  static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  static int Run(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  static std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      std::array<char, 512> buffer{};
      while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        out += buffer.data();
      ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
      out.pop_back();
    return out;
  }

  /// The folder of initdb and pg_ctl: pg_config's, else the newest of Debian's.
  static std::filesystem::path FindBinaries() {
    const std::filesystem::path configured = Output("pg_config --bindir 2>/dev/null");
    if (!configured.empty() && std::filesystem::exists(configured / "initdb")) return configured;
    std::filesystem::path best;
    long bestVersion = -1;
    std::error_code failure;
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", failure)) {
      // Versions are compared as numbers: 15 is newer than 9.
      const long number = std::strtol(version.path().filename().c_str(), nullptr, 10);
      if (std::filesystem::exists(version.path() / "bin" / "initdb") && number > bestVersion) {
        best = version.path() / "bin";
        bestVersion = number;
      }
    }
    return best;
  }

  std::string Tool(const std::string& name) const { return _asUser + Quote((_binaries / name).string()); }

  void Start() {
    _binaries = FindBinaries();
    if (_binaries.empty()) {
      _error = "PostgreSQL is not installed: no initdb beside pg_config --bindir nor in /usr/lib/postgresql/*/bin "
               "(install Debian's postgresql)";
      return;
    }
    // A short name: a socket's path must fit in about a hundred bytes.
    char folder[] = "/tmp/zpgXXXXXX";
    if (!::mkdtemp(folder)) {
      _error = "cannot make a temporary folder for the cluster";
      return;
    }
    _folder = folder;
    if (::geteuid() == 0) {
      // The server refuses to run as root: the cluster belongs to an unprivileged user.
      const passwd* user = ::getpwnam("nobody");
      if (!user || ::chown(folder, user->pw_uid, user->pw_gid) != 0) {
        _error = "cannot give the cluster's folder to the user nobody";
        return;
      }
      _asUser = "runuser -u nobody -- ";
    }
    const std::string data = (_folder / "data").string();
    const std::string log = (_folder / "server.log").string();
    if (Run(Tool("initdb") + " -D " + Quote(data) + " -U " + kSuperuser + " --auth=trust -N -E UTF8 --locale=C >" +
            Quote((_folder / "initdb.log").string()) + " 2>&1") != 0) {
      _error = "initdb failed: " + Contents(_folder / "initdb.log");
      return;
    }
    if (_authentication == Authentication::Passwords) {
      std::ofstream rules(_folder / "data" / "pg_hba.conf", std::ios::trunc);
      rules << "local all " << kSuperuser << " trust\nlocal all all scram-sha-256\n";
    }
    // No TCP at all: the socket in the cluster's own folder is the only way in. fsync is off:
    // a test's cluster outlives no crash of the machine.
    const std::string options = "-k " + _folder.string() + " -c listen_addresses= -F -c max_connections=60";
    if (Run(Tool("pg_ctl") + " -D " + Quote(data) + " -l " + Quote(log) + " -w -t 60 -o " + Quote(options) +
            " start >/dev/null 2>&1") != 0) {
      _error = "the cluster did not start: " + Contents(_folder / "server.log");
      return;
    }
    _running = true;
  }

  void Stop() {
    if (_running)
      Run(Tool("pg_ctl") + " -D " + Quote((_folder / "data").string()) + " -m immediate -w stop >/dev/null 2>&1");
    _running = false;
    std::error_code ignored;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, ignored);
  }

  static std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Authentication _authentication = Authentication::Trust;
  std::filesystem::path _binaries;
  std::filesystem::path _folder;
  std::string _asUser;
  std::string _error;
  bool _running = false;
  int _databases = 0;
  std::vector<std::string> _logins;
};

} // namespace zundrel::testing
