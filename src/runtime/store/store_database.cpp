#include "runtime/store/store_database.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace rt {
namespace {

// Marks the file as ours, so that another program's database is recognised and left alone.
constexpr int kApplicationId = 0x4B4C5652;
constexpr int kSchemaVersion = 1;

// Durability. The store uses a rollback journal (journal_mode DELETE) with synchronous EXTRA:
// - at rest the store is one file, so moving a damaged store aside, copying or backing it up
//   can never separate committed data from it (in WAL mode the latest commits live in a -wal
//   file beside it), and it needs no shared-memory file, so it also works on file systems
//   without mmap support;
// - FULL syncs the journal and the database at each commit; EXTRA also syncs the directory
//   after the journal is deleted, which is what makes the commit itself survive a power cut
//   right after the write returned.
// The cost is a few fsyncs per write, and the game writes rarely (wins, losses, switches).
constexpr const char* kConnectionSetup =
    "PRAGMA journal_mode = DELETE; PRAGMA synchronous = EXTRA;";

std::string createSchemaSql() {
    const std::string marks = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    return "BEGIN IMMEDIATE;" + marks +
           "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
           "COMMIT;";
}

// How long a write waits for another process (a second copy of the game) to release the file.
constexpr int kBusyTimeoutMs = 2000;

class Statement {
  public:
    Statement(sqlite3* connection, const char* sql) {
        code_ = sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int code() const { return code_; }
    int step() { return code_ = sqlite3_step(statement_); }
    sqlite3_stmt* get() const { return statement_; }
    std::string_view text(int column) const {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes ? std::string_view(
                           reinterpret_cast<const char*>(bytes),
                           static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string_view();
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
    int code_ = SQLITE_OK;
};

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string describe(sqlite3* connection, int code) {
    std::string text = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code);
    const int systemError = connection ? sqlite3_system_errno(connection) : 0;
    if (systemError != 0 && (code & 0xff) != SQLITE_NOTADB && (code & 0xff) != SQLITE_CORRUPT) {
        text += " (";
        text += std::strerror(systemError);
        text += ")";
    }
    return text;
}

StoreDatabase::OpenResult failure(sqlite3* connection, int code) {
    StoreDatabase::OpenResult result;
    result.status = isDamage(code) ? StoreDatabase::OpenStatus::Damaged
                                   : StoreDatabase::OpenStatus::Unavailable;
    result.reason = describe(connection, code);
    return result;
}

StoreDatabase::OpenResult damaged(std::string reason) {
    StoreDatabase::OpenResult result;
    result.status = StoreDatabase::OpenStatus::Damaged;
    result.reason = std::move(reason);
    return result;
}

// Reads a single-integer pragma.
int readPragma(sqlite3* connection, const char* sql, int& code) {
    Statement statement(connection, sql);
    if ((code = statement.code()) != SQLITE_OK) return 0;
    if ((code = statement.step()) != SQLITE_ROW) return 0;
    code = SQLITE_OK;
    return sqlite3_column_int(statement.get(), 0);
}

enum class Schema { Empty, Ours, Foreign };

Schema classifySchema(sqlite3* connection, int& code) {
    Statement objects(connection, "SELECT count(*) FROM sqlite_schema");
    if ((code = objects.code()) != SQLITE_OK || (code = objects.step()) != SQLITE_ROW) {
        return Schema::Foreign;
    }
    const int objectCount = sqlite3_column_int(objects.get(), 0);
    const int applicationId = readPragma(connection, "PRAGMA application_id", code);
    if (code != SQLITE_OK) return Schema::Foreign;
    const int version = readPragma(connection, "PRAGMA user_version", code);
    if (code != SQLITE_OK) return Schema::Foreign;
    code = SQLITE_OK;
    if (objectCount == 0 && applicationId == 0 && version == 0) return Schema::Empty;
    if (applicationId != kApplicationId || version != kSchemaVersion) return Schema::Foreign;

    Statement columns(connection,
                      "SELECT name, pk FROM pragma_table_info('progress') ORDER BY cid");
    if ((code = columns.code()) != SQLITE_OK) return Schema::Foreign;
    std::vector<std::pair<std::string, int>> found;
    while ((code = columns.step()) == SQLITE_ROW) {
        found.emplace_back(std::string(columns.text(0)), sqlite3_column_int(columns.get(), 1));
    }
    if (code != SQLITE_DONE) return Schema::Foreign;
    code = SQLITE_OK;
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
    return found == expected ? Schema::Ours : Schema::Foreign;
}

// Empty text when the file passes SQLite's quick check, else its first complaint.
std::string quickCheck(sqlite3* connection, int& code) {
    Statement check(connection, "PRAGMA quick_check(1)");
    if ((code = check.code()) != SQLITE_OK || (code = check.step()) != SQLITE_ROW) return {};
    std::string answer(check.text(0));
    code = SQLITE_OK;
    return answer == "ok" ? std::string() : answer;
}

std::uint32_t bigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// What SQLite's quick check does not notice: a file cut short, whose missing end SQLite reads as
// zeros (a "yes" comes back as "ye" and a NUL), and a file too short to be a database at all,
// which SQLite would silently take for an empty one. Empty when the size is what the header says.
std::string sizeComplaint(const std::filesystem::path& path) {
    std::error_code error;
    // A journal left by a kill is rolled back at the first read; until then the size may differ.
    if (std::filesystem::exists(path.native() + "-journal", error)) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0) return {};
    constexpr std::size_t kHeaderBytes = 100;
    std::array<unsigned char, kHeaderBytes> header{};
    std::ifstream in(path, std::ios::binary);
    if (size < kHeaderBytes ||
        !in.read(reinterpret_cast<char*>(header.data()), std::streamsize(kHeaderBytes))) {
        return "it is only " + std::to_string(size) + " bytes long, shorter than a database header";
    }
    // The header's page size; 1 stands for 65536.
    std::uintmax_t pageSize = bigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || size % pageSize != 0) {
        return "its size of " + std::to_string(size) + " bytes is no whole number of pages";
    }
    // The page count in the header is valid only when the change counter matches the number
    // next to it (older writers did not keep it).
    const std::uint32_t pages = bigEndian(&header[28], 4);
    if (pages != 0 && bigEndian(&header[24], 4) == bigEndian(&header[92], 4) &&
        pages != size / pageSize) {
        return "it holds " + std::to_string(size / pageSize) + " pages where its header says " +
               std::to_string(pages);
    }
    return {};
}

StoredValue readValue(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return StoredValue::ofNumber(sqlite3_column_double(row, column));
        // SQLite cannot hold a NaN and binds it as NULL; the store writes no other NULL.
        case SQLITE_NULL:
            return StoredValue::ofNumber(std::nan(""));
        default: {
            const auto* bytes = sqlite3_column_text(row, column);
            const int size = sqlite3_column_bytes(row, column);
            return StoredValue::ofText(
                std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
        }
    }
}

}  // namespace

StoreDatabase::OpenResult StoreDatabase::open(const std::filesystem::path& path, bool readOnly) {
    sqlite3* raw = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // From here on the connection belongs to the database object, also when opening failed.
    std::unique_ptr<StoreDatabase> database(new StoreDatabase(raw));
    if (code != SQLITE_OK) return failure(raw, code);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    const Schema schema = classifySchema(raw, code);
    if (code != SQLITE_OK) return failure(raw, code);
    if (schema == Schema::Foreign) return damaged("it is not a progress store");
    const std::string complaint = quickCheck(raw, code);
    if (code != SQLITE_OK) return failure(raw, code);
    if (!complaint.empty()) return damaged("it failed its integrity check: " + complaint);
    if (std::string cut = sizeComplaint(path); !cut.empty()) return damaged(std::move(cut));

    if (!readOnly) {
        if ((code = sqlite3_exec(raw, kConnectionSetup, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return failure(raw, code);
        }
        if (schema == Schema::Empty && (code = sqlite3_exec(raw, createSchemaSql().c_str(), nullptr,
                                                            nullptr, nullptr)) != SQLITE_OK) {
            OpenResult result = failure(raw, code);
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            return result;
        }
    }

    OpenResult result;
    if (schema == Schema::Ours) {
        Statement rows(raw, "SELECT key, value FROM progress");
        if ((code = rows.code()) != SQLITE_OK) return failure(raw, code);
        while ((code = rows.step()) == SQLITE_ROW) {
            StoredValue value = readValue(rows.get(), 1);
            // The store never writes a NUL byte: one read back is a value damaged in the file.
            const std::string_view key = rows.text(0);
            if (key.find('\0') != key.npos ||
                (value.isText() && value.text().find('\0') != std::string::npos)) {
                return damaged("the value of \"" + std::string(key.substr(0, key.find('\0'))) +
                               "\" is not what was written");
            }
            result.values.emplace(std::string(key), std::move(value));
        }
        if (code != SQLITE_DONE) return failure(raw, code);
    }
    if (!readOnly) {
        code = sqlite3_prepare_v3(raw,
                                  "INSERT INTO progress (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                  -1, SQLITE_PREPARE_PERSISTENT, &database->upsert_, nullptr);
        if (code != SQLITE_OK) return failure(raw, code);
    }
    result.status = OpenStatus::Opened;
    result.database = std::move(database);
    return result;
}

StoreDatabase::~StoreDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_close(connection_);
}

std::string StoreDatabase::write(
    const std::vector<std::pair<std::string_view, const StoredValue*>>& pairs) {
    if (upsert_ == nullptr) return "the store was opened read-only";
    const bool several = pairs.size() > 1;
    int code = SQLITE_OK;
    if (several && (code = sqlite3_exec(connection_, "BEGIN IMMEDIATE", nullptr, nullptr,
                                        nullptr)) != SQLITE_OK) {
        return describe(connection_, code);
    }
    for (const auto& [key, value] : pairs) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value->isNumber()) {
            sqlite3_bind_double(upsert_, 2, value->number());
        } else {
            const std::string& text = value->text();
            sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
        code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (code != SQLITE_DONE) break;
    }
    if (code == SQLITE_DONE && several) {
        code = sqlite3_exec(connection_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_DONE || code == SQLITE_OK) return {};
    std::string reason = describe(connection_, code);
    // A failed statement or commit may leave the transaction open; nothing of it must stay.
    if (!sqlite3_get_autocommit(connection_)) {
        sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return reason;
}

}  // namespace rt
