// The backend under load: signed event records posted by 1, 8, 32 and 128 clients at once over
// kept-alive loopback connections for a bounded time, through the whole server into each store
// (requests per second, p50 and p99 latency); beside it the raw limit of the same rows written
// straight into each database by one thread (batched, and one commit per row). PostgreSQL runs as
// a server of the benchmark's own with fsync on.
//   build/release/bench/bench_backend --benchmark_filter=Server/sqlite
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "Server.h"
#include "backend/PostgresServer.h"
#include "engine/base/Hmac.h"
#include "engine/io/KeyValueStore.h"

namespace {

using namespace ringboard::backend;
using Clock = std::chrono::steady_clock;

// The app id and secret must stay the same pair on both sides: ServerIngest registers them with
// the server, and its clients sign each body with the secret.
constexpr const char* kApp = "bench-app";
constexpr const char* kSecret = "bench-secret";
// How long one load runs. Every thread compares the clock with start + kRun before each new
// request, so a request already in flight still finishes and a run lasts slightly over three
// seconds.
constexpr auto kRun = std::chrono::seconds(3);

// An event body as the SDK writes one (about 560 bytes).
std::string EventBody(int client, int64_t order) {
    // Doubled braces are fmt's escape for one literal brace, and the four real placeholders take
    // creation_date, user_id, idfv and order in that order. Client 10 with order 5 gives
    // creation_date 1700000000005, user_id u-000000000000000a (hexadecimal) and idfv device-10
    // (decimal). The backslashes in custom_data survive the raw string, because that field is JSON
    // text inside a JSON string.
    return fmt::format(
        R"({{"platform":"android","environment":"production","creation_date":{},"session_id":1700000000000,)"
        R"("session_num":3,"real_time_since_start_up":12.5,"user_id":"u-{:016x}","ab_test_id":"a","user_tag":"",)"
        R"("is_debug":false,"country_code":"US","idfa":"","idfv":"device-{}","os_version":"Android OS 14",)"
        R"("bundle_id":"com.example.ringboard","app_version":"1.4.2","sdk_version":"2.1.0","engine_version":"1.0",)"
        R"("build_no":"142","device_model":"Pixel 8","lang":"EN","timezone_offset":"00:00:00",)"
        R"("connection_type":"wifi","api":"v2","user_labels":[],"order":{},"consent_status":"granted",)"
        R"("type":"hammer_clicked","level":"12","custom_data":"{{\"level_no\": \"12\",\"move_count\": \"7\"}}"}})",
        1700000000000 + order, client, client, order);
}

std::filesystem::path TempDir() {
    // The process id keeps two benchmark processes running at once out of each other's databases.
    // An existing folder is accepted, so this may be called repeatedly.
    auto dir = std::filesystem::temp_directory_path() / ("ringboard-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

backendtest::PostgresServer& Pg() {
    // Constructed at the first call and then shared by all PostgreSQL cases. Callers test the
    // store name first, so a run filtered down to SQLite never starts this server.
    static backendtest::PostgresServer server(true);
    return server;
}

// Gives each run an empty database, so rows from an earlier run can neither slow the inserts nor
// collide with the new ones. The result is whatever Store::Open takes for that store: a new
// PostgreSQL database, or a numbered file such as bench-1.sqlite3. The counter is a plain int, so
// call this from the benchmark's own thread and not from the workers.
std::string NewLocation(const std::string& store) {
    static int n = 0;
    if (store == "postgresql") return Pg().NewDatabase();
    auto path = TempDir() / fmt::format("bench-{}.sqlite3", ++n);
    // A file of the same name can be left over from an earlier process that had the same process
    // id.
    std::filesystem::remove(path);
    return path.string();
}

// Call this before the state loop and return at once on false, as the benchmark is then already
// marked as skipped. For SQLite the name test fails first and Pg() is not touched.
bool Usable(benchmark::State& state, const std::string& store) {
    if (store == "postgresql" && !Pg().error().empty()) {
        state.SkipWithError(("no PostgreSQL server: " + Pg().error()).c_str());
        return false;
    }
    return true;
}

// Takes the element at index p * size, rounded down: with 10 samples, p = 0.50 reads index 5 and p
// = 0.99 reads index 9, the largest. The clamp keeps p = 1 inside the vector, and an empty vector
// gives 0. nth_element puts only that one element in its sorted place, which is cheaper than a
// full sort. It reorders the caller's vector but keeps its values, so asking for several
// percentiles in turn is fine.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

// Each pass builds a new server on a new database, lets the client threads post until the common
// deadline, joins them and merges their latencies. Only the span from start to the last join is
// reported as the iteration's time, so creating the database and starting the server stay out of
// the figures.
void ServerIngest(benchmark::State& state, const std::string& store) {
    if (!Usable(state, store)) return;
    // This store lives on the stack, which is why Prefs is pointed back at null before the
    // function returns.
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&prefs);
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Options o;
        // Port 0 lets the system pick a free one, and the clients read the real number from
        // server->port().
        o.port = 0;
        o.quiet = true;
        o.db = NewLocation(store);
        o.apps.Add(std::string(kApp) + ":" + kSecret);
        std::string error;
        std::unique_ptr<Server> server = Server::Create(o, error);
        if (!server || !server->Start(error)) {
            // After SkipWithError the loop has to be left by hand. The break still reaches the
            // Prefs reset at the end, which a return would miss.
            state.SkipWithError(error.c_str());
            break;
        }
        // One vector per client, so recording a latency needs no lock. The outer vector gets its
        // full size before any thread starts and is not resized afterwards, which keeps the
        // threads' references valid.
        std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
        std::atomic<int64_t> failures{0};
        // The clock starts before the threads do, so thread creation and each client's first
        // connection count in the throughput.
        Clock::time_point start = Clock::now(), end = start + kRun;
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server->port());
                client.set_keep_alive(true);
                // Turns off Nagle's algorithm, which could hold back small writes and show up as
                // latency that the server did not cause.
                client.set_tcp_nodelay(true);
                std::vector<double>& mine = latencies[static_cast<size_t>(c)];
                // Reserved ahead so that the vector does not regrow during the load: 200,000
                // entries in three seconds would mean one answer every 15 µs for a single client.
                mine.reserve(200000);
                // Every client counts from 1. Records stay distinct because the client number is
                // in user_id and idfv, and the order changes both order and creation_date.
                for (int64_t order = 1; Clock::now() < end; ++order) {
                    std::string body = EventBody(c, order);
                    // Body and signature are made before t0, so they are not in the latency. They
                    // do use time within the run, so they lower req_per_s.
                    httplib::Headers headers = {{"x-app-id", kApp},
                                                {"x-authorization", engine::Hmac::Sha256Hex(kSecret, body)}};
                    Clock::time_point t0 = Clock::now();
                    auto r = client.Post("/new/v2/data/event", headers, body, "application/json");
                    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (!r || r->status != 200) {
                        // The post-increment returns the old value, so just the first failure
                        // among all threads is printed. Failed requests are counted but add no
                        // latency sample.
                        if (failures++ == 0)
                            std::fprintf(stderr, "bench_backend: %d %s\n", r ? r->status : 0,
                                         r ? r->body.c_str() : "no answer");
                    } else
                        mine.push_back(ms);
                }
            });
        // The vectors may be read only after every thread has been joined.
        for (std::thread& t : threads)
            t.join();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& v : latencies)
            all.insert(all.end(), v.begin(), v.end());
        state.SetIterationTime(seconds);
        // Only requests answered with 200 count: 30,000 of them in 3.0 s give 10,000 per second.
        state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_ms"] = Percentile(all, 0.50);
        state.counters["p99_ms"] = Percentile(all, 0.99);
        state.counters["failed"] = static_cast<double>(failures.load());
        Store::WriterFigures w = server->store().Writer();
        // The average number of writes the store put into one batch: 1,000 writes in 50 batches
        // give 20. Zero batches are reported as 0 to avoid a division by zero.
        state.counters["per_batch"] = w.batches ? static_cast<double>(w.writes) / static_cast<double>(w.batches) : 0;
        server->Stop();
    }
    engine::Prefs::Use(nullptr);
}

// The store alone, without HTTP: `threads` writers adding the same records at once.
void StoreAdd(benchmark::State& state, const std::string& store) {
    // Follows the same plan as ServerIngest (new database, common deadline, one latency vector per
    // thread), so the gap between the two results shows what HTTP and request handling add.
    if (!Usable(state, store)) return;
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<Store> s = Store::Open(NewLocation(store), error);
        if (!s) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::atomic<int64_t> added{0};
        std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
        Clock::time_point start = Clock::now(), end = start + kRun;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                std::vector<double>& mine = latencies[static_cast<size_t>(t)];
                for (int64_t order = 1; Clock::now() < end; ++order) {
                    // A new record is needed on every pass because Add receives it by move.
                    // Filling and signing it happens before t0, so the latency covers the call to
                    // Add.
                    StoredRecord r;
                    r.kind = "event";
                    r.appId = kApp;
                    r.deviceId = "device-" + std::to_string(t);
                    r.userId = fmt::format("u-{:016x}", t); // as in the body: a player a thread
                    r.sessionId = 1700000000000;
                    r.order = order;
                    r.creationDate = 1700000000000 + order;
                    r.receivedMs = order;
                    r.body = EventBody(t, order);
                    r.signature = engine::Hmac::Sha256Hex(kSecret, r.body);
                    Clock::time_point t0 = Clock::now();
                    // Only successful adds enter adds_per_s, while the percentiles cover every
                    // call.
                    if (s->Add(std::move(r)).ok()) ++added;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            });
        for (std::thread& w : workers)
            w.join();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& v : latencies)
            all.insert(all.end(), v.begin(), v.end());
        state.SetIterationTime(seconds);
        state.counters["adds_per_s"] = static_cast<double>(added.load()) / seconds;
        state.counters["p50_ms"] = Percentile(all, 0.50);
        state.counters["p99_ms"] = Percentile(all, 0.99);
        Store::WriterFigures w = s->Writer();
        state.counters["per_batch"] = w.batches ? static_cast<double>(w.writes) / static_cast<double>(w.batches) : 0;
    }
}

// ---------------------------------------------------------------- the raw limit

// The same rows straight into the store's table, `perCommit` rows a transaction, one thread.
void RawSqlite(benchmark::State& state, int perCommit, const char* sync) {
    // One connection and one prepared statement insert rows until the deadline, which is checked
    // only between transactions. A batch once begun is therefore always finished, so rows is a
    // multiple of perCommit: 100 transactions of 256 make 25,600.
    for (auto _ : state) {
        std::string path = NewLocation("sqlite"), error;
        Store::Open(path, error).reset(); // the store's own schema and indexes
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The synchronous setting belongs to the connection, so it has to be set on this one. In
        // WAL mode FULL syncs the log at every commit, while NORMAL leaves syncing mostly to
        // checkpoints.
        sqlite3_exec(db, fmt::format("PRAGMA journal_mode=WAL; PRAGMA synchronous={}", sync).c_str(), nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // Parsed once and reused for every row. The conflict target names the columns that
        // identify a record. App, kind and device are constant here, so the rising ord and
        // creation_date keep the rows from being dropped as duplicates.
        sqlite3_prepare_v2(db,
                           "INSERT INTO records (kind, app_id, user_id, session_id, ord, received_ms, signature, body, "
                           "device_id, creation_date) VALUES ('event', ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT(app_id, kind, device_id, ord, creation_date) DO NOTHING",
                           -1, &insert, nullptr);
        int64_t rows = 0;
        Clock::time_point start = Clock::now(), end = start + kRun;
        // These are bound as SQLITE_STATIC, meaning SQLite keeps the pointer without copying, so
        // they must outlive the statement's use.
        const std::string user = "u-0000000000000001", device = "device-1", app = kApp;
        while (Clock::now() < end) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 0; i < perCommit; ++i, ++rows) {
                std::string body = EventBody(1, rows), sig = engine::Hmac::Sha256Hex(kSecret, body);
                // A statement that has been stepped must be reset before new values can be bound.
                // On the first row the reset has no effect.
                sqlite3_reset(insert);
                sqlite3_bind_text(insert, 1, app.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, user.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insert, 3, 1700000000000);
                sqlite3_bind_int64(insert, 4, rows);
                sqlite3_bind_int64(insert, 5, rows);
                // Signature and body die at the end of this pass while the statement still holds
                // its bindings, so SQLite is told to copy them.
                sqlite3_bind_text(insert, 6, sig.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 7, body.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 8, device.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insert, 9, 1700000000000 + rows);
                sqlite3_step(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // sqlite3_close refuses to close a connection with unfinalized statements, so the
        // statement goes first.
        sqlite3_finalize(insert);
        sqlite3_close(db);
        state.SetIterationTime(seconds);
        state.counters["rows_per_s"] = static_cast<double>(rows) / seconds;
    }
}

// Writes a PostgreSQL array literal: a"b and c become {"a\"b","c"} when quoted, 1 and 2 become
// {1,2} when not, and no items become {}. Event bodies need the quoting because they are full of
// commas, braces and quotes. The unquoted form is for numbers, since such an item must not be
// empty or contain any of those characters.
std::string PgArray(const std::vector<std::string>& items, bool quote) {
    std::string out = "{";
    for (const std::string& s : items) {
        if (out.size() > 1) out += ',';
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Sends each batch as nine parallel arrays that the server unnests into rows, so 256 rows cost one
// round trip and one commit.
void RawPostgres(benchmark::State& state, int perCommit) {
    if (!Usable(state, "postgresql")) return;
    for (auto _ : state) {
        std::string url = NewLocation("postgresql"), error;
        Store::Open(url, error).reset();
        PGconn* c = PQconnectdb(url.c_str());
        // The casts on the parameters fix their types, so no type list is passed. The body is
        // inserted twice, as text and converted to jsonb, so the measured cost includes parsing
        // the JSON.
        PGresult* p = PQprepare(c, "ins", R"sql(
INSERT INTO records (kind, app_id, device_id, user_id, session_id, ord, creation_date, received_ms, signature, body, data)
SELECT 'event', a, d, u, s, o, cd, r, g, b, b::jsonb
FROM unnest($1::text[], $2::text[], $3::text[], $4::bigint[], $5::bigint[], $6::bigint[], $7::bigint[], $8::text[],
            $9::text[]) AS t(a, d, u, s, o, cd, r, g, b)
ON CONFLICT ON CONSTRAINT records_once DO NOTHING)sql",
                                0, nullptr);
        PQclear(p);
        int64_t rows = 0;
        Clock::time_point start = Clock::now(), end = start + kRun;
        while (Clock::now() < end) {
            // One vector per column. All nine must grow together, because unnest pairs their
            // elements by position and fills shorter arrays with nulls.
            std::vector<std::string> a, d, u, s, o, cd, r, g, b;
            for (int i = 0; i < perCommit; ++i, ++rows) {
                std::string body = EventBody(1, rows);
                a.push_back(kApp), d.push_back("device-1"), u.push_back("u-0000000000000001");
                s.push_back("1700000000000"), o.push_back(std::to_string(rows));
                cd.push_back(std::to_string(1700000000000 + rows)), r.push_back(std::to_string(rows));
                // The signature must be computed before the body is moved away, and the comma
                // operator guarantees that order.
                g.push_back(engine::Hmac::Sha256Hex(kSecret, body)), b.push_back(std::move(body));
            }
            // The order here must match $1 to $9 in the statement. The array also owns the text
            // that values points into, so it has to live until the call returns.
            std::string arrays[] = {PgArray(a, true),  PgArray(d, true),  PgArray(u, true),
                                    PgArray(s, false), PgArray(o, false), PgArray(cd, false),
                                    PgArray(r, false), PgArray(g, true),  PgArray(b, true)};
            const char* values[9];
            for (int i = 0; i < 9; ++i)
                values[i] = arrays[i].c_str();
            // one statement is its own transaction: one commit per perCommit rows
            PGresult* res = PQexecPrepared(c, "ins", 9, values, nullptr, nullptr, 0);
            // The message belongs to the result, so it is read before PQclear frees it.
            if (PQresultStatus(res) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(res));
            PQclear(res);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        PQfinish(c);
        state.SetIterationTime(seconds);
        state.counters["rows_per_s"] = static_cast<double>(rows) / seconds;
    }
}

// What one sync of the temporary folder's disk costs: every commit above waits for one.
void DiskSync(benchmark::State& state) {
    std::string path = (TempDir() / "sync").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Every pass appends another 4,096 bytes, so the file keeps growing and fdatasync must also
    // write out the new size, as it does for a growing log.
    std::string page(4096, 'x');
    for (auto _ : state) {
        if (::write(fd, page.data(), page.size()) < 0 || ::fdatasync(fd) != 0) state.SkipWithError("cannot sync");
    }
    ::close(fd);
    std::filesystem::remove(path);
}
// Unlike the other benchmarks here, this one is timed by the library, which repeats the loop until
// it has run for at least a second.
BENCHMARK(DiskSync)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

void ClientCounts(benchmark::internal::Benchmark* b) {
    for (int clients : {1, 8, 32, 128})
        b->Arg(clients);
    // One iteration is enough because each pass already runs for kRun. Manual time makes the
    // library use the value given to SetIterationTime instead of its own clock, which would
    // include the setup.
    b->ArgName("clients")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

BENCHMARK_CAPTURE(ServerIngest, sqlite, std::string("sqlite"))->Apply(ClientCounts);
BENCHMARK_CAPTURE(ServerIngest, postgresql, std::string("postgresql"))->Apply(ClientCounts);
// For StoreAdd the argument is the number of writer threads, though it is printed as clients, so
// its rows line up with those of ServerIngest.
BENCHMARK_CAPTURE(StoreAdd, sqlite, std::string("sqlite"))->Apply(ClientCounts);
BENCHMARK_CAPTURE(StoreAdd, postgresql, std::string("postgresql"))->Apply(ClientCounts);
BENCHMARK_CAPTURE(RawSqlite, batched_256_full, 256, "FULL")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RawSqlite, batched_32_full, 32, "FULL")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Compared with the batched cases, this shows what a commit for each row costs. The NORMAL case
// below changes only the sync level, so the difference between the two is the price of syncing at
// each commit.
BENCHMARK_CAPTURE(RawSqlite, one_commit_full, 1, "FULL")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RawSqlite, one_commit_normal, 1, "NORMAL")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RawPostgres, batched_256, 256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RawPostgres, batched_32, 32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RawPostgres, one_commit, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
