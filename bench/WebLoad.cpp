// Many pages editing one product through the module's panel at once, over loopback: a zundrel serve
// in this process on an SQLite repository of its own, and clients that each sign in as a browser
// session, open the live channel and make edits as a page does (the panel opened and typed into in
// one message, OK in the next, so that other sessions' commits fall in between), each at most 20 a
// second as the server's limit on a page's messages allows. Every OK must be
// committed whole or refused with the conflict's message; at the end the product must equal the
// accepted revisions applied in order (no revision lost, none made twice). Prints the latency of an
// edit (panel opened to OK answered), p50 and p99, and exits 1 when anything did not hold.
// With --viewers N, N sessions instead read the product's first rows, and the heap they hold is
// compared with one session's: they share one copy of it, so it must stay under twice as much.
//
//   zundrel_web_load [--clients 50] [--edits 1000] [--parameters 100]
//   zundrel_web_load --viewers 100 --parameters 100000
#include "HeapUse.h"
#include "WebClient.h"
#include "WebServer.h"

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;
using bench::web::Page;
using nlohmann::json;

struct Options {
  int clients = 50;
  int edits = 1000;
  int parameters = 100;
  int viewers = 0;
};

std::string ModelOf(int parameters) {
  std::ostringstream text;
  text << R"({"format": "zundrel-model", "version": 1, "root": {"id": "Load", "title": "Load", "parameters": [)";
  for (int at = 0; at < parameters; ++at)
    text << (at ? "," : "") << R"({"id": "P)" << at << R"(", "type": "LengthParameter", "title": "P)" << at
         << R"(", "value": 0.001, "displayUnit": "mm"})";
  text << "]}}";
  return text.str();
}

/// An accepted edit: its revision, the parameter and the millimetres typed.
struct Accepted {
  std::int64_t revision;
  int parameter;
  int millimetres;
};

struct Tally {
  std::mutex mutex;
  std::vector<double> latencies;
  std::vector<Accepted> accepted;
  int refused = 0;
  std::vector<std::string> problems;
  void Problem(const std::string& what) {
    std::lock_guard lock(mutex);
    if (problems.size() < 20) problems.push_back(what);
  }
};

void Edit(Page& page, int client, const Options& options, Tally& tally) {
  std::mt19937 random(static_cast<unsigned>(client) + 1);
  std::uniform_int_distribution<int> which(0, options.parameters - 1);
  // A page is held to 50 messages a second; an edit is two of them, so each page starts one at most
  // every 50 ms, and the edits of all the pages together are what the server answers as fast as it can.
  const auto paced = std::chrono::steady_clock::now();
  for (int at = 0; at < options.edits; ++at) {
    std::this_thread::sleep_until(paced + at * std::chrono::milliseconds(50));
    const int parameter = which(random);
    // Unique to this edit, so that the final product tells which edit it holds.
    const int millimetres = 2 + client * options.edits + at;
    const auto start = std::chrono::steady_clock::now();
    json answer =
        page.Run(json::array({json::array({"select", "Load/P" + std::to_string(parameter)}), json::array({"edit"}),
                              json::array({"type", "PlmParamValueEditor", std::to_string(millimetres)})}));
    if (!answer.value("running", false)) {
      tally.Problem("the panel did not open: " + answer.dump());
      return;
    }
    answer = page.Run(json::array({json::array({"ok"})}));
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const json settled = answer.value("settled", json());
    std::lock_guard lock(tally.mutex);
    tally.latencies.push_back(milliseconds);
    if (settled.value("result", "") == "committed" && settled.value("revision", 0) > 0) {
      tally.accepted.push_back({settled["revision"].get<std::int64_t>(), parameter, millimetres});
    } else if (settled.value("result", "") == "refused" &&
               settled.value("message", "").find("since this session read it") != std::string::npos) {
      ++tally.refused;
    } else {
      if (tally.problems.size() < 20) tally.problems.push_back("an OK neither committed nor refused: " + answer.dump());
      return;
    }
  }
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at =
      std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

/// The heap held by `viewers` sessions reading the first rows of the product, against one's.
int MeasureViewers(zundrel::web::WebServer& server, const std::string& startTarget, const Options& options) {
  std::vector<std::string> cookies;
  std::uint64_t before = zundrel::web::HeapInUse();
  std::uint64_t one = 0;
  for (int viewer = 0; viewer < options.viewers; ++viewer) {
    beast::error_code error;
    const std::string cookie = Page::SignIn(server.Port(), startTarget, error);
    const auto rows = Page::Get(server.Port(), "/api/rows?root=Load&from=0&count=200", cookie, error);
    if (error || rows.result() != http::status::ok) {
      std::cout << "  not held: viewer " << viewer << " could not read the rows: " << rows.body() << "\n";
      return 1;
    }
    cookies.push_back(cookie);
    if (viewer == 0) one = zundrel::web::HeapInUse() - before;
  }
  const std::uint64_t all = zundrel::web::HeapInUse() - before;
  const double ratio = one ? static_cast<double>(all) / static_cast<double>(one) : 0;
  std::cout << "web viewers: " << options.viewers << " sessions on one product of " << options.parameters
            << " parameters hold " << all / (1u << 20) << " MiB, one holds " << one / (1u << 20) << " MiB: " << ratio
            << " times as much (goal: at most 2)\n";
  return ratio <= 2.0 ? 0 : 1;
}

/// The product as the accepted edits, applied in the order of their revisions, leave it.
std::vector<std::string> Verify(const std::string& url, const Options& options, Tally& tally) {
  std::vector<std::string> problems;
  std::sort(tally.accepted.begin(), tally.accepted.end(),
            [](const Accepted& a, const Accepted& b) { return a.revision < b.revision; });
  for (std::size_t at = 0; at < tally.accepted.size(); ++at)
    if (tally.accepted[at].revision != static_cast<std::int64_t>(at) + 2) {
      problems.push_back("the accepted revisions are not 2, 3, 4 and so on: revision " +
                         std::to_string(tally.accepted[at].revision) + " at place " + std::to_string(at + 2));
      break;
    }
  std::map<int, int> expected;
  for (const Accepted& each : tally.accepted)
    expected[each.parameter] = each.millimetres;
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error) : nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = repository ? repository->Load("Load", hold, error) : nullptr;
  if (!product) return {"cannot read the product back: " + error};
  if (repository->Head("Load", error) != static_cast<std::int64_t>(tally.accepted.size()) + 1)
    problems.push_back("the head is not the last accepted revision");
  for (int parameter = 0; parameter < options.parameters; ++parameter) {
    const auto found = expected.find(parameter);
    const double wanted = found == expected.end() ? 0.001 : found->second / 1000.0;
    const json shown = json::parse(product->ShowParameter("Load/P" + std::to_string(parameter)), nullptr, false);
    if (std::abs(shown.value("value", -1.0) - wanted) > 1e-12)
      problems.push_back("Load/P" + std::to_string(parameter) + " holds " + shown.value("value", json()).dump() +
                         ", not " + std::to_string(wanted));
  }
  return problems;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  for (int at = 1; at + 1 < argc; at += 2) {
    const std::string name = argv[at];
    const int value = std::atoi(argv[at + 1]);
    if (value < 1) {
      std::cerr << "zundrel_web_load: " << name << " takes a whole number from 1\n";
      return 2;
    }
    if (name == "--clients")
      options.clients = value;
    else if (name == "--edits")
      options.edits = value;
    else if (name == "--parameters")
      options.parameters = value;
    else if (name == "--viewers")
      options.viewers = value;
    else {
      std::cerr << "zundrel_web_load: no option " << name << "\n";
      return 2;
    }
  }
  qor::PlatformSettings& platform = qor::Settings();
  platform.resourceDir = qor::DefaultResourceDir();
  platform.modulePath = qor::DefaultModulePath();

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zundrel-web-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string url = "sqlite:" + (folder / "load.db").string();
  int status = 0;
  {
    std::string error;
    std::unique_ptr<qor::Product> model = qor::Product::LoadFromText(ModelOf(options.parameters), "load model", error);
    std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
    std::shared_ptr<qor::Repository> repository =
        model && address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error) : nullptr;
    if (!repository || !repository->Import(*model, "load", error)) {
      std::cerr << "zundrel_web_load: " << error << "\n";
      std::filesystem::remove_all(folder);
      return 2;
    }
  }
  {
    zundrel::web::ServeSettings settings;
    settings.url = url;
    settings.listen = tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    settings.site = platform.resourceDir / "web";
    settings.author = "load";
    settings.sessions.sessions = static_cast<std::size_t>(std::max(options.clients, options.viewers)) + 1;
    zundrel::web::WebServer server;
    std::string error;
    if (!server.Start(settings, error)) {
      std::cerr << "zundrel_web_load: " << error << "\n";
      std::filesystem::remove_all(folder);
      return 2;
    }
    std::thread serving([&server] { server.Run(false); });
    const std::string startTarget = server.StartAddress().substr(server.Origin().size());
    if (options.viewers > 0) {
      status = MeasureViewers(server, startTarget, options);
      server.Stop();
      serving.join();
      std::filesystem::remove_all(folder);
      return status;
    }

    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int client = 0; client < options.clients; ++client)
      clients.emplace_back([&, client] {
        Page page(server.Port(), startTarget, server.Origin(), "Load");
        if (!page.Error().empty()) return tally.Problem(page.Error());
        Edit(page, client, options, tally);
      });
    for (std::thread& client : clients)
      client.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.Stop();
    serving.join();

    std::vector<std::string> problems = tally.problems;
    for (std::string& each : Verify(url, options, tally))
      problems.push_back(std::move(each));
    std::cout << "web edits: " << options.clients << " clients x " << options.edits << " edits on "
              << options.parameters << " parameters in " << seconds << " s: " << tally.accepted.size() << " committed, "
              << tally.refused << " refused as conflicts; edit latency p50 " << Percentile(tally.latencies, 0.5)
              << " ms, p99 " << Percentile(tally.latencies, 0.99) << " ms\n";
    for (const std::string& problem : problems)
      std::cout << "  not held: " << problem << "\n";
    status = problems.empty() ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
