#pragma once
// A PostgreSQL server of the test's own: initdb into a temporary folder, a free loopback port, a
// password of its own, stopped and removed at the end. PostgreSQL refuses to run as root, so as
// root its programs run as the unprivileged user "nobody". Servers left behind by a process that
// died are stopped by the next one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <libpq-fe.h>

namespace backendtest {

class PostgresServer {
public:
    /// The server of this process, started on first use.
    static PostgresServer& Shared() {
        static PostgresServer server(false);
        return server;
    }
    /// `durable`: fsync on, as a real server runs (benchmarks); off, a commit survives a crash of
    /// the server but not of the machine (tests).
    explicit PostgresServer(bool durable) : durable_(durable) { Start(); }
    ~PostgresServer() {
        Stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    /// Empty when the server runs; else why it could not be started.
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    const std::string& password() const { return password_; }
    /// A connection string to a database of the server.
    std::string Url(const std::string& database = "postgres") const {
        return "postgresql://ringboard:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }
    /// A new empty database; its connection string (empty on failure, with error() set).
    std::string NewDatabase() {
        static std::atomic<int> counter{0};
        std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        PGconn* c = PQconnectdb(Url().c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) error_ = PQresultErrorMessage(r);
            PQclear(r);
        } else {
            error_ = PQerrorMessage(c);
        }
        PQfinish(c);
        return ok ? Url(name) : std::string();
    }
    /// Runs SQL on a database; true when it ran.
    static bool Exec(const std::string& url, const std::string& sql) {
        PGconn* c = PQconnectdb(url.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        PQfinish(c);
        return ok;
    }

    /// Stops the server at once, as a crash would (committed data stays).
    bool Stop() {
        if (!running_) return true;
        running_ = false;
        return Run(Bin("pg_ctl") + " -D " + Data() + " -m immediate -w stop > /dev/null 2>&1");
    }
    /// Starts it again on the same port and data.
    bool Restart() {
        if (running_) return true;
        running_ = Run(Bin("pg_ctl") + " -D " + Data() + " -w -t 30 -l " + (dir_ / "log").string() + " -o '" +
                       Options() + "' start > /dev/null 2>&1");
        return running_;
    }

private:
    static std::string BinDir() {
        for (const char* version : {"17", "16", "15", "14", "13"}) {
            std::string dir = std::string("/usr/lib/postgresql/") + version + "/bin";
            if (std::filesystem::exists(dir + "/initdb")) return dir;
        }
        return {};
    }
    std::string Bin(const char* name) const { return bin_ + "/" + name; }
    std::string Data() const { return (dir_ / "data").string(); }
    std::string Options() const {
        return "-p " + std::to_string(port_) + " -k " + dir_.string() + " -c listen_addresses=127.0.0.1" +
               " -c max_connections=200" + (durable_ ? "" : " -c fsync=off");
    }
    // As root, PostgreSQL's programs run as nobody.
    bool Run(const std::string& command) const {
        std::string line = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command : command;
        return std::system(line.c_str()) == 0;
    }
    static int FreePort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }
    // Stops servers whose process is gone (a test that crashed cannot stop its own).
    void StopOrphans() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
            if (!entry.path().filename().string().starts_with("ringboard-pg-")) continue;
            std::ifstream owner(entry.path() / "owner");
            long pid = 0;
            if (!(owner >> pid) || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0) continue;
            Run(Bin("pg_ctl") + " -D " + (entry.path() / "data").string() + " -m immediate -w stop > /dev/null 2>&1");
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
    void Start() {
        bin_ = BinDir();
        if (bin_.empty()) {
            error_ = "no PostgreSQL server programs under /usr/lib/postgresql (scripts/deps.sh installs them)";
            return;
        }
        StopOrphans();
        std::string pattern = (std::filesystem::temp_directory_path() / "ringboard-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error_ = "cannot make a temporary folder";
            return;
        }
        dir_ = pattern;
        std::ofstream(dir_ / "owner") << ::getpid();
        std::random_device random;
        std::ostringstream pw;
        pw << std::hex << random() << random() << random();
        password_ = pw.str();
        std::ofstream(dir_ / "pw") << password_ << "\n";
        if (::geteuid() == 0 &&
            (::chown(dir_.c_str(), 65534, 65534) != 0 || ::chown((dir_ / "pw").c_str(), 65534, 65534) != 0)) {
            error_ = "cannot give the temporary folder to nobody";
            return;
        }
        if (!Run(Bin("initdb") + " -D " + Data() +
                 " -U ringboard --auth=scram-sha-256 --pwfile=" + (dir_ / "pw").string() +
                 " -E UTF8 --locale=C --no-sync > " + (dir_ / "initdb.log").string() + " 2>&1")) {
            error_ = "initdb failed (see " + (dir_ / "initdb.log").string() + ")";
            return;
        }
        for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
            port_ = FreePort();
            Restart();
        }
        if (!running_) error_ = "the PostgreSQL server did not start (see " + (dir_ / "log").string() + ")";
    }

    bool durable_ = false;
    std::string bin_;
    std::filesystem::path dir_;
    std::string password_;
    int port_ = 0;
    bool running_ = false;
    std::string error_;
};

} // namespace backendtest
