// The local backend's answer time over one kept-alive connection, as the SDK's transport (libcurl,
// one handle reused) sees it: signed event records posted one after the other on loopback.
// Counters: p50_us and p99_us of the round trips of a run. The preflight variant answers from the
// transport alone (no store), which separates the connection's share from the store's.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Server.h"
#include "engine/base/Hmac.h"
#include "engine/io/KeyValueStore.h"

namespace {

// Returning the full size tells libcurl that everything was consumed; a smaller number would abort
// the transfer. Without a callback libcurl would write each answer to standard output.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

// Starts a server on an empty store, then sends one request per iteration through a single curl
// handle, keeping its own round-trip samples for the percentiles.
void KeptAlive(benchmark::State& state, bool preflight) {
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&prefs);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ringboard-bench-http-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The server lives in this inner block, so it is gone before the folder is deleted and
        // Prefs is reset.
        ringboard::backend::Options o;
        o.port = 0;
        o.db = (dir / "store.sqlite3").string();
        o.quiet = true;
        (void)o.apps.Add("bench:bench-secret");
        (void)o.cors.Add("http://127.0.0.1:8080");
        std::string error;
        auto server = ringboard::backend::Server::Create(o, error);
        if (!server || !server->Start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::string url = server->BaseUrl() + "/data/event";
        // The handle is made once, outside the loop, because it holds the open connection. A new
        // handle per request would measure connecting as well.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        std::vector<double> micros;
        // Raised before each body is built, so the records run 1, 2, 3 and no two are the same.
        int64_t order = 0;
        long status = 0;
        for (auto _ : state) {
            nlohmann::json body = {{"platform", "android"},
                                   {"session_id", 1700000000000},
                                   {"user_id", "bench-user"},
                                   {"idfv", "bench-device"},
                                   {"order", ++order},
                                   {"type", "tap"},
                                   {"level", "3"},
                                   {"custom_data", "{\"a\": \"1\"}"}};
            // Serialized once, since the signature has to cover exactly the bytes that are sent.
            std::string text = body.dump();
            std::string auth = "x-authorization: " + engine::Hmac::Sha256Hex("bench-secret", text);
            curl_slist* headers = nullptr;
            headers = curl_slist_append(headers, "Content-Type: application/json");
            headers = curl_slist_append(headers, auth.c_str());
            headers = curl_slist_append(headers, "x-app-id: bench");
            // A header name with nothing after the colon removes that header, so libcurl never
            // pauses for a 100 Continue answer before sending a body.
            headers = curl_slist_append(headers, "Expect:");
            if (preflight) {
                // The origin must match the one added to o.cors above.
                headers = curl_slist_append(headers, "Origin: http://127.0.0.1:8080");
                headers = curl_slist_append(headers, "Access-Control-Request-Method: POST");
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "OPTIONS");
                // Tells libcurl to expect no response body. The custom request set before it keeps
                // the method as OPTIONS instead of HEAD.
                curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            } else {
                // libcurl keeps this pointer without copying, so text must stay alive until the
                // transfer is done.
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(text.size()));
            }
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            // Only the transfer is timed here. The library's own time per iteration also contains
            // building and signing the body.
            auto started = std::chrono::steady_clock::now();
            CURLcode code = curl_easy_perform(curl);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
            // libcurl does not copy the list, so it can be freed only after the transfer. The next
            // pass sets a new one before the handle is used again.
            curl_slist_free_all(headers);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // A preflight succeeds with 204 and a post with 200, so any other status ends the run
            // as an error.
            if (code != CURLE_OK || status != (preflight ? 204 : 200)) {
                state.SkipWithError("a post failed");
                break;
            }
        }
        curl_easy_cleanup(curl);
        if (!micros.empty()) {
            std::sort(micros.begin(), micros.end());
            // With the 1,000 samples of a full run these read the sorted indexes 500 and 990.
            state.counters["p50_us"] = micros[micros.size() / 2];
            state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        }
        server->Stop();
    }
    std::filesystem::remove_all(dir);
    engine::Prefs::Use(nullptr);
}
void BM_BackendKeptAlivePost(benchmark::State& state) { KeptAlive(state, false); }
void BM_BackendKeptAlivePreflight(benchmark::State& state) { KeptAlive(state, true); }
// Real time is used because the thread mostly waits for the server, and CPU time would leave that
// wait out.
BENCHMARK(BM_BackendKeptAlivePost)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BackendKeptAlivePreflight)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
