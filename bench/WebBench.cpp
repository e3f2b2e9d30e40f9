// The web page's figures against the studio's, on the studio benchmarks' products: a keystroke in
// the product-wide filter at 1,000,000 parameters (the first window of the rows it finds answered)
// and one edit's round trip through the panel (opened, typed, OK, the revision committed) on the
// same product in an SQLite repository. A zundrel serve runs in this process, as in the load tool,
// with one page signed in as a browser is; the rate limits of its requests and messages are lifted, since what is
// measured is how fast an answer comes, not how often a page may ask.
#include "WebClient.h"
#include "WebServer.h"
#include "studio/StudioProducts.h"

#include "Platform/Settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using bench::web::Page;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace http = bench::web::http;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A server on the repository of `count` parameters and one page signed in to it.
class Served {
public:
  explicit Served(int count) {
    qor::PlatformSettings& platform = qor::Settings();
    platform.resourceDir = qor::DefaultResourceDir();
    platform.modulePath = qor::DefaultModulePath();
    const std::string& url = bench::studio::ProductRepository(count);
    if (url.empty()) {
      _error = "the repository cannot be made";
      return;
    }
    zundrel::web::ServeSettings settings;
    settings.url = url;
    settings.listen = bench::web::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    settings.site = platform.resourceDir / "web";
    settings.author = "bench";
    settings.sessions.requestsPerSecond = 1e9;
    settings.sessions.requestBurst = 1e9;
    settings.server.messagesPerSecond = 1e9;
    settings.server.messageBurst = 1e9;
    if (!_server.Start(settings, _error)) return;
    _serving = std::thread([this] { _server.Run(false); });
    _start = _server.StartAddress().substr(_server.Origin().size());
    beast_error error;
    _cookie = Page::SignIn(_server.Port(), _start, error);
    if (_cookie.empty()) _error = "cannot sign in: " + error.message();
  }
  ~Served() {
    _page.reset();
    if (_serving.joinable()) {
      _server.Stop();
      _serving.join();
    }
  }
  Served(const Served&) = delete;
  Served& operator=(const Served&) = delete;

  const std::string& Error() const { return _error; }

  /// The first window of rows (200, as the page reads them) the product-wide filter finds for
  /// `text`: how many it found, or -1 (the error kept) when the call failed.
  long long Filter(const std::string& text) {
    beast_error error;
    const auto answer =
        Page::Get(_server.Port(), "/api/rows?root=Bracket&from=0&count=200&filter=" + text, _cookie, error);
    const json rows = json::parse(answer.body(), nullptr, false);
    if (error || answer.result() != http::status::ok || !rows.contains("total")) {
      _error = "the rows were not answered: " + (error ? error.message() : answer.body());
      return -1;
    }
    return rows["total"].get<long long>();
  }

  /// The live channel of a page on the product, opened once.
  Page* Live() {
    if (!_page) {
      _page = std::make_unique<Page>(_server.Port(), _start, _server.Origin(), "Bracket");
      if (!_page->Error().empty()) _error = _page->Error();
    }
    return _error.empty() ? _page.get() : nullptr;
  }

private:
  using beast_error = boost::beast::error_code;
  zundrel::web::WebServer _server;
  std::thread _serving;
  std::string _start;
  std::string _cookie;
  std::unique_ptr<Page> _page;
  std::string _error;
};

/// As BM_StudioFilterKeystroke: the index made by a first filter, then each round a new first
/// letter, which looks at every row.
void BM_WebFilterKeystroke(benchmark::State& state) {
  Served served(static_cast<int>(state.range(0)));
  if (!served.Error().empty()) return state.SkipWithError(served.Error().c_str());
  if (served.Filter("x") < 0) return state.SkipWithError(served.Error().c_str());
  int round = 0;
  for (auto _ : state) {
    const std::string text = ++round % 2 ? "7" : "9";
    const Clock::time_point start = Clock::now();
    const long long found = served.Filter(text);
    state.SetIterationTime(SecondsSince(start));
    if (found < 0) return state.SkipWithError(served.Error().c_str());
    if (found == 0) return state.SkipWithError("nothing was found");
    state.counters["rows_found"] = static_cast<double>(found);
  }
}
BENCHMARK(BM_WebFilterKeystroke)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

/// As BM_StudioEditOkCommitted: the page's three messages of an edit (the row's Edit, the value
/// typed and finished, OK), each answered, the last with the committed revision.
void BM_WebEditOkCommitted(benchmark::State& state) {
  Served served(static_cast<int>(state.range(0)));
  Page* page = served.Error().empty() ? served.Live() : nullptr;
  if (!page) return state.SkipWithError(served.Error().c_str());
  // The runs of this benchmark edit one repository: each types what the last did not.
  static int round = 0;
  for (auto _ : state) {
    const std::string typed = ++round % 2 ? "60" : "70";
    const Clock::time_point start = Clock::now();
    const json opened =
        page->Run(json::array({json::array({"select", bench::studio::kEditedPath}), json::array({"edit"})}));
    const json typing = page->Run(json::array(
        {json::array({"type", "PlmParamValueEditor", typed}), json::array({"finish", "PlmParamValueEditor"})}));
    const json answered = page->Run(json::array({json::array({"ok"})}));
    const json settled = answered.value("settled", json::object());
    state.SetIterationTime(SecondsSince(start));
    if (!opened.value("running", false) || !typing.value("running", false))
      return state.SkipWithError(("the panel did not open: " + opened.dump()).c_str());
    if (settled.value("result", "") != "committed" || settled.value("revision", 0) != opened.value("revision", 0) + 1)
      return state.SkipWithError(("the OK did not commit the next revision: " + settled.dump()).c_str());
  }
}
BENCHMARK(BM_WebEditOkCommitted)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
