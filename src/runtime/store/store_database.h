#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/store/stored_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// The store's file: one SQLite database with one table of key-value pairs. Used by Store only,
// which keeps the values in memory and writes each change through this class.
class StoreDatabase {
  public:
    enum class OpenStatus {
        Opened,       // a progress store, checked and loaded (new and empty if it did not exist)
        Damaged,      // not a database, failed its check, cut short, or someone else's database
        Unavailable,  // cannot be opened or created (permissions, missing directory, locked...)
    };
    struct OpenResult {
        OpenStatus status = OpenStatus::Unavailable;
        std::unique_ptr<StoreDatabase> database;  // set when Opened
        StoredValues values;                      // the stored pairs when Opened
        std::string reason;                       // why not, for the player's message
    };

    // readOnly opens an existing file without ever writing to it.
    static OpenResult open(const std::filesystem::path& path, bool readOnly);

    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // Writes the pairs in one transaction that is committed, and synced to the disk, before this
    // returns. On failure nothing of it is stored and the reason is returned; empty on success.
    std::string write(const std::vector<std::pair<std::string_view, const StoredValue*>>& pairs);

  private:
    explicit StoreDatabase(sqlite3* connection) : connection_(connection) {}

    sqlite3* connection_;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace rt
