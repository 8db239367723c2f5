#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/store/store_database.h"
#include "runtime/store/stored_value.h"

namespace rt {

// The persistent key-value store of the application: everything the game remembers from one run
// to the next. Reads come from memory (loaded at open), so a screen may read hundreds of keys in
// one frame. Every write is committed to the file before set() returns, so a crash or a kill
// right after it loses nothing.
//
// The store never stops the game and never destroys a stored value:
// - a file that is not a database, fails its check, is cut short, holds a value that the store
//   cannot have written (a NUL byte in a text) or belongs to another program is moved aside
//   to "<file>.damaged-<date>-<time>" (never replacing an earlier backup) and a fresh store is
//   started;
// - a file or directory that cannot be written or created leaves a store that keeps values in
//   memory for this run only (with what could be read from the file, if anything);
// - a write that fails (disk full, I/O error) keeps the value in memory, set() returns false,
//   and every later write retries all values not yet saved, so they reach the file as soon as it
//   can take them again.
// Each of these is told in one line on the diagnostics stream (by default the process's log); a
// failing write only the first time until a write succeeds again.
//
// The writes of one event (a win writes five keys and more) go to the file together through a
// Batch, so that a kill between them can never leave half of the event stored.
class Store {
  public:
    // While a batch is open, set() changes the value in memory at once (get() reads the new
    // value back) and the file receives all the batch's values in one transaction when the
    // outermost batch ends: all of them or, if the write fails, none (they are then kept and
    // retried like any failed write). Batches may nest; only the outermost one writes.
    class Batch {
      public:
        explicit Batch(Store& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Store& store_;
    };

    // Opens the store file at path, creating it and its directories if needed. An empty path
    // gives a store in memory (with a message, since progress will not be kept).
    explicit Store(const std::filesystem::path& path, std::ostream& diagnostics);
    explicit Store(const std::filesystem::path& path);
    // A store in memory only, for tests and tools; says nothing.
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The value of key, or no value when it has never been written.
    StoredValue get(std::string_view key) const;

    // Replace the value of key. True when the value is safely in the file; false when it is held
    // in memory only (the store keeps no file, the write failed and will be retried, or a batch
    // is open and writes it when it ends). The new value is read back by the next get() either
    // way. A text ends at its first NUL byte: the store never holds one, so that a NUL read from
    // the file is known as damage.
    bool set(std::string_view key, double number);
    bool set(std::string_view key, std::string_view text);

    // Every stored pair, in key order.
    const StoredValues& entries() const { return values_; }
    std::vector<std::string> keys() const;

    // Whether values are written to a file at all.
    bool keepsProgress() const { return database_ != nullptr; }
    // Values changed in this run that are not yet in the file because writing failed.
    std::size_t unsavedCount() const { return unsaved_.size(); }
    // The file in use; empty for a store in memory.
    const std::filesystem::path& path() const { return path_; }

  private:
    bool write(std::string_view key, StoredValue value);
    bool writeUnsaved();
    void open(const std::filesystem::path& path);
    void report(std::string line);

    std::ostream* diagnostics_ = nullptr;
    std::filesystem::path path_;
    std::unique_ptr<StoreDatabase> database_;
    StoredValues values_;
    std::set<std::string, std::less<>> unsaved_;
    bool writeFailing_ = false;
    int openBatches_ = 0;
};

}  // namespace rt
