// The stores' schema: made at the first start, kept (with its rows) at every later one, and a
// database from a newer server refused rather than misread.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <pqxx/pqxx>

#include "server/postgres_score_store.h"
#include "server/sqlite_score_store.h"
#include "support/test_postgres.h"

namespace {

class SqliteFile : public ::testing::Test {
  protected:
    SqliteFile() {
        std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-store-XXXXXX";
        dir = mkdtemp(pattern.data());
        path = dir / "scores.db";
    }
    ~SqliteFile() override { std::filesystem::remove_all(dir); }
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    std::filesystem::path dir, path;
};

TEST_F(SqliteFile, ADatabaseFromBeforeSchemaVersionsKeepsItsRows) {
    // As the first server left it: the table, no version.
    exec(
        "CREATE TABLE players (fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL,"
        " points INTEGER NOT NULL, email TEXT NOT NULL, locale TEXT NOT NULL,"
        " gender TEXT NOT NULL, updated INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "INSERT INTO players (fb_id, username, points, email, locale, gender)"
        " VALUES ('1', 'Ann', 40, '', '', '')");
    {
        scores::SqliteScoreStore store(path);
        EXPECT_EQ(store.find("1")->points, 40);
        store.upload({"2", "Bo", "", "", "", 7});
    }
    scores::SqliteScoreStore again(path);
    EXPECT_EQ(again.friends({"2", "1"}).size(), 2u);
    EXPECT_TRUE(again.healthy());
}

TEST_F(SqliteFile, ADatabaseFromANewerServerIsRefused) {
    exec("PRAGMA user_version = 99");
    EXPECT_THROW(scores::SqliteScoreStore{path}, std::runtime_error);
}

TEST(PostgresStore, SchemaIsMadeOnceAConnectionLostIsOpenedAgainAndANewerSchemaRefused) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    {
        scores::PostgresScoreStore store(schema.url(), 1);
        store.upload({"1", "Ann", "", "", "", 40});
    }
    scores::PostgresScoreStore again(schema.url(), 1);
    EXPECT_EQ(again.find("1")->points, 40);
    EXPECT_TRUE(again.healthy());
    {
        pqxx::connection c(schema.url());
        pqxx::nontransaction w(c);
        // The database drops the store's connection (a restart, an administrator): the next
        // request opens another and succeeds.
        const pqxx::result dropped = w.exec_params(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
            " WHERE application_name = $1 AND pid <> pg_backend_pid()",
            schema.name());
        EXPECT_EQ(dropped.size(), 1u);
        w.exec("UPDATE score_schema SET version = 99");
    }
    EXPECT_EQ(again.find("1")->points, 40);
    EXPECT_THROW(scores::PostgresScoreStore(schema.url(), 1), std::runtime_error);
    EXPECT_EQ(scores::withoutPassword("postgresql://u:pw@h/db?sslmode=require&password=x"),
              "postgresql://u:***@h/db?sslmode=require&password=***");
}

}  // namespace
