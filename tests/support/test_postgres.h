#pragma once
// A PostgreSQL database for a test, when the run has one: KALVORIN_TEST_POSTGRES_URL names a
// server on loopback (scripts/with-postgres starts one; CI does). Each TestSchema is a schema of
// its own, dropped at the end, so that tests running side by side never see each other's rows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <pqxx/pqxx>
#include <string>

inline std::string testPostgresUrl() {
    const char* url = std::getenv("KALVORIN_TEST_POSTGRES_URL");
    return url ? url : "";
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
    std::string url() const {
        const std::string base = testPostgresUrl();
        return base + (base.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + name_ + "&application_name=" + name_;
    }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};
