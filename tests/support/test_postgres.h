#pragma once
// A PostgreSQL database for a test, when the run has one: KALVORIN_TEST_POSTGRES_URL names a
// server on loopback (scripts/with-postgres starts one; CI does). Each TestSchema is a schema of
// its own, dropped at the end, so that tests running side by side never see each other's rows.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <pqxx/pqxx>
#include <string>

inline std::string testPostgresUrl() {
    const char* url = std::getenv("KALVORIN_TEST_POSTGRES_URL");
    return url ? url : "";
}

// The test database's host, port, user and database, as its address names them.
struct TestPostgresServer {
    std::string host, user, database;
    std::uint16_t port = 5432;
};
inline TestPostgresServer testPostgresServer() {
    TestPostgresServer server;
    PQconninfoOption* options = PQconninfoParse(testPostgresUrl().c_str(), nullptr);
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        const std::string keyword = o->keyword, value = o->val ? o->val : "";
        if (keyword == "host") server.host = value;
        if (keyword == "user") server.user = value;
        if (keyword == "dbname") server.database = value;
        if (keyword == "port" && !value.empty()) server.port = std::uint16_t(std::stoi(value));
    }
    PQconninfoFree(options);
    return server;
}

// An address of the test database on `port` of its host, as `user` with `password`.
inline std::string testPostgresUrlAs(const std::string& user, const std::string& password,
                                     std::uint16_t port) {
    const TestPostgresServer server = testPostgresServer();
    return "postgresql://" + user + ":" + password + "@" + server.host + ":" +
           std::to_string(port) + "/" + server.database;
}

#define SKIP_WITHOUT_POSTGRES()                                                           \
    if (testPostgresUrl().empty())                                                        \
    GTEST_SKIP() << "no PostgreSQL for this run: set KALVORIN_TEST_POSTGRES_URL, or run " \
                    "the tests through scripts/with-postgres (CI does)"

class TestSchema {
  public:
    TestSchema() {
        static std::atomic<int> counter{0};
        name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        pqxx::connection c(testPostgresUrl());
        pqxx::nontransaction w(c);
        w.exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
        w.exec("CREATE SCHEMA " + name_);
    }
    ~TestSchema() {
        try {
            pqxx::connection c(testPostgresUrl());
            pqxx::nontransaction w(c);
            w.exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    TestSchema(const TestSchema&) = delete;
    TestSchema& operator=(const TestSchema&) = delete;

    // The database's address with this schema first on the search path; its connections carry
    // the schema's name as their application name.
    std::string url() const { return onSchema(testPostgresUrl()); }
    // The same through `port` on the database's host (a relay's), with a password in it (the
    // test cluster trusts loopback and does not ask for it).
    std::string urlThrough(std::uint16_t port, const std::string& password) const {
        return onSchema(testPostgresUrlAs(testPostgresServer().user, password, port));
    }
    const std::string& name() const { return name_; }

  private:
    std::string onSchema(const std::string& base) const {
        return base + (base.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + name_ + "&application_name=" + name_;
    }
    std::string name_;
};
