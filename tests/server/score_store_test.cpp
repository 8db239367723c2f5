// The stores' schema: made at the first start, kept (with its rows) at every later one, a
// database from a newer server refused rather than misread, and what an older one kept beyond
// the shown fields gone after the migration.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    std::vector<std::string> columns() {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('players')", -1, &s, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(s) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return names;
    }
    // Every byte the database keeps on disk: the file and its log.
    std::string bytesOnDisk() {
        std::string all;
        for (const auto& file : {path, std::filesystem::path(path.string() + "-wal")}) {
            std::ifstream in(file, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    std::filesystem::path dir, path;
};

// The first server's table and rows, with what it kept beyond what is shown.
constexpr const char* kFirstSchemaWithRows =
    "CREATE TABLE players (fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL,"
    " points INTEGER NOT NULL, email TEXT NOT NULL, locale TEXT NOT NULL,"
    " gender TEXT NOT NULL, updated INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    "INSERT INTO players (fb_id, username, points, email, locale, gender) VALUES"
    " ('1', 'Ann', 40, 'ann@mail.test', 'xx_Annland', 'gender-of-ann'),"
    " ('2', 'Bo', 7, 'bo@mail.test', 'xx_Boland', 'gender-of-bo')";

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
        store.upload({"2", "Bo", 7});
    }
    scores::SqliteScoreStore again(path);
    EXPECT_EQ(again.friends({"2", "1"}).size(), 2u);
    EXPECT_TRUE(again.healthy());
}

TEST_F(SqliteFile, MigrationKeepsTheShownFieldsAndLeavesNoTraceOfTheRest) {
    for (const char* version : {"PRAGMA user_version = 0", "PRAGMA user_version = 1"}) {
        std::filesystem::remove(path);
        exec(std::string(kFirstSchemaWithRows) + ";" + version);
        ASSERT_NE(bytesOnDisk().find("ann@mail.test"), std::string::npos);
        {
            scores::SqliteScoreStore store(path);
            EXPECT_EQ(store.find("1")->username, "Ann");
            EXPECT_EQ(store.find("1")->points, 40);
            EXPECT_EQ(store.friends({"1", "2"}).size(), 2u);
            EXPECT_EQ(columns(), (std::vector<std::string>{"fb_id", "username", "points"}));
            const std::string disk = bytesOnDisk();
            for (const char* gone : {"ann@mail.test", "xx_Boland", "gender-of-ann"})
                EXPECT_EQ(disk.find(gone), std::string::npos) << gone << " after " << version;
        }
        scores::SqliteScoreStore again(path);
        EXPECT_EQ(again.find("2")->points, 7);
    }
}

// The rows move into the tree of their id: each kept, and the table has no rowid of its own.
TEST_F(SqliteFile, ATableKeptByRowidMovesIntoTheTreeOfItsIdsWithItsRows) {
    exec(
        "CREATE TABLE players (fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL,"
        " points INTEGER NOT NULL);"
        "INSERT INTO players VALUES ('1', 'Ann', 40), ('2', 'Bo', 7);"
        "PRAGMA user_version = 2");
    {
        scores::SqliteScoreStore store(path);
        EXPECT_EQ(store.find("1")->points, 40);
        EXPECT_EQ(store.friends({"2", "1"}).size(), 2u);
        store.upload({"3", "Cy", 9});
    }
    EXPECT_EQ(columns(), (std::vector<std::string>{"fb_id", "username", "points"}));
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    EXPECT_NE(sqlite3_exec(db, "SELECT rowid FROM players", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    scores::SqliteScoreStore again(path);
    EXPECT_EQ(again.find("3")->points, 9);
    EXPECT_EQ(again.find("2")->username, "Bo");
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
        store.upload({"1", "Ann", 40});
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

TEST(PostgresStore, MigrationKeepsTheShownFieldsAndDropsTheRest) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    {
        pqxx::connection c(schema.url());
        pqxx::work w(c);
        // As a server of the first schema version left it.
        w.exec(
            "CREATE TABLE players (fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL,"
            " points BIGINT NOT NULL, email TEXT NOT NULL, locale TEXT NOT NULL,"
            " gender TEXT NOT NULL,"
            " updated BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint)");
        w.exec(
            "INSERT INTO players (fb_id, username, points, email, locale, gender) VALUES"
            " ('1', 'Ann', 40, 'ann@mail.test', 'xx_Annland', 'gender-of-ann')");
        w.exec("CREATE TABLE score_schema (version INTEGER NOT NULL)");
        w.exec("INSERT INTO score_schema (version) VALUES (1)");
        w.commit();
    }
    {
        scores::PostgresScoreStore store(schema.url(), 1);
        EXPECT_EQ(store.find("1")->username, "Ann");
        EXPECT_EQ(store.find("1")->points, 40);
        store.upload({"1", "Ann B", 30});
        EXPECT_EQ(store.find("1")->points, 40);
    }
    pqxx::connection c(schema.url());
    pqxx::read_transaction w(c);
    std::vector<std::string> columns;
    for (const pqxx::row& row :
         w.exec_params("SELECT attname FROM pg_attribute WHERE attrelid = 'players'::regclass"
                       " AND attnum > 0 ORDER BY attnum"))
        columns.push_back(row[0].as<std::string>());
    // No column left behind, not even one marked dropped whose values would stay in the rows.
    EXPECT_EQ(columns, (std::vector<std::string>{"fb_id", "username", "points"}));
    EXPECT_EQ(w.exec("SELECT version FROM score_schema")[0][0].as<int>(), 2);
    scores::PostgresScoreStore again(schema.url(), 1);
    EXPECT_EQ(again.find("1")->username, "Ann B");
}

}  // namespace
