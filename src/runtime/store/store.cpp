/*
 * Keeps all values in a map in memory and passes changes on to a SQLite file when there is one.
 * Opening fills the map and sets the database pointer only if the file can be written; a null
 * pointer is what makes a store memory-only. A change goes into the map first, then its key into
 * the set of unsaved keys, and that whole set is written at once or when the outermost batch ends.
 * Keys leave the set only after a successful write, so each key in it has an entry in the map.
 */
#include "runtime/store/store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "runtime/operator_log.h"
#include "runtime/store/move_aside.h"

namespace rt {
namespace {

constexpr const char* kNotKept = "progress will not be kept after this run";

std::string quoted(const std::filesystem::path& path) {
    std::string text = "\"";
    text += path.native();
    text += '"';
    return text;
}

// Whether an existing store can be written: both the file and its directory (for the journal).
// access() also answers for root on a read-only file system.
std::filesystem::path directoryOf(const std::filesystem::path& file) {
    // A bare file name has an empty parent, which access() could not check, so "." stands in for
    // it.
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// An empty result means writable; open() uses a non-empty one both as the message text and as the
// sign to open read-only.
std::string notWritableReason(const std::filesystem::path& file) {
    for (const auto& path : {file, directoryOf(file)}) {
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    }
    return {};
}

}  // namespace

Store::Store() = default;

Store::Store(const std::filesystem::path& path) {
    open(path);
}

// The stream is set before open(), which may already report. It must outlive the store, because
// the destructor may report too.
Store::Store(const std::filesystem::path& path, std::ostream& diagnostics)
    : diagnostics_(&diagnostics) {
    open(path);
}

Store::~Store() {
    // A last try for values that could not be written during the run.
    if (database_ && !unsaved_.empty()) {
        std::vector<std::pair<std::string_view, const StoredValue*>> pairs;
        // The pairs only point into unsaved_ and values_, so neither may change until the write
        // returns.
        for (const std::string& key : unsaved_) pairs.emplace_back(key, &values_.find(key)->second);
        const std::string error = database_->write(pairs);
        if (!error.empty()) {
            // Reported even when the failure was announced before, because now the values are
            // really lost.
            report(std::to_string(pairs.size()) + " changed value(s) could not be saved to " +
                   quoted(path_) + " (" + error + ") and are lost");
        }
    }
}

void Store::report(std::string line) {
    // One line per event, also when SQLite's own text has several.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line = "progress store: " + line;
    if (diagnostics_)
        writeLine(*diagnostics_, line);
    else
        tellOperator(line);
}

// Each early return leaves database_ null and path_ empty, so the store carries on in memory.
void Store::open(const std::filesystem::path& path) {
    if (path.empty()) {
        report(std::string("no place to keep it (no home directory); ") + kNotKept);
        return;
    }
    std::error_code error;
    if (const auto directory = path.parent_path(); !directory.empty()) {
        std::filesystem::create_directories(directory, error);
        if (error) {
            report("cannot create the directory " + quoted(directory) + " (" + error.message() +
                   "); " + kNotKept);
            return;
        }
    }
    // status() follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, error);
    const bool exists = std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        report(quoted(path) + " is not a file; " + kNotKept);
        return;
    }
    const std::string readOnlyReason = exists ? notWritableReason(path) : std::string();
    if (!exists) {
        if (access(directoryOf(path).c_str(), W_OK) != 0) {
            report("cannot create " + quoted(path) + " (" + std::strerror(errno) + "); " +
                   kNotKept);
            return;
        }
    }
    auto opened = StoreDatabase::open(path, !readOnlyReason.empty());

    // The failed open has already closed its connection, so this store no longer holds the file
    // when it is moved. A damaged file that cannot be written skips this block and ends in the
    // switch below.
    if (opened.status == StoreDatabase::OpenStatus::Damaged && readOnlyReason.empty()) {
        const MoveAsideResult moved = moveAside(path, std::chrono::system_clock::now());
        if (moved.backup.empty()) {
            report(quoted(path) + " is damaged (" + opened.reason +
                   ") and cannot be moved aside (" + moved.error + "); it is left as it is and " +
                   kNotKept);
            return;
        }
        const std::string what = quoted(path) + " was damaged (" + opened.reason +
                                 "); it was moved to " + quoted(moved.backup);
        // A backup together with an error means that the file moved but a companion did not.
        if (!moved.error.empty()) {
            // A journal left behind would be rolled into a fresh store at the old place.
            report(what + ", but " + moved.error + ", so no fresh store is started; " + kNotKept);
            return;
        }
        opened = StoreDatabase::open(path, false);
        if (opened.status != StoreDatabase::OpenStatus::Opened) {
            report(what + ", but a fresh store cannot be started (" + opened.reason + "); " +
                   kNotKept);
            return;
        }
        // From here opened describes the fresh store, and the switch takes it over like any other.
        report(what + " and a fresh store was started");
    }
    switch (opened.status) {
        case StoreDatabase::OpenStatus::Opened:
            values_ = std::move(opened.values);
            // In the read-only case the values are kept but the connection is dropped on return,
            // so get() works and set() returns false.
            if (readOnlyReason.empty()) {
                database_ = std::move(opened.database);
                path_ = path;
            } else {
                report(quoted(path) + " cannot be written (" + readOnlyReason +
                       "); the stored progress is used, but " + kNotKept);
            }
            return;
        case StoreDatabase::OpenStatus::Damaged:
            // Only reached for a store that cannot be written, so it cannot be moved either.
            report(quoted(path) + " is damaged (" + opened.reason + ") and cannot be written (" +
                   readOnlyReason + "); it is left as it is and " + kNotKept);
            return;
        // A file that is merely locked or unreadable may be intact, so it is not moved aside.
        case StoreDatabase::OpenStatus::Unavailable:
            report("cannot open " + quoted(path) + " (" + opened.reason + "); " + kNotKept);
            return;
    }
}

StoredValue Store::get(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? StoredValue() : found->second;
}

bool Store::set(std::string_view key, double number) {
    return write(key, StoredValue::ofNumber(number));
}

bool Store::set(std::string_view key, std::string_view text) {
    // Without a NUL, find() returns npos and substr() keeps the whole text; a text starting with
    // NUL is stored as empty.
    return write(key, StoredValue::ofText(std::string(text.substr(0, text.find('\0')))));
}

Store::Batch::Batch(Store& store) : store_(store) {
    ++store_.openBatches_;
}

Store::Batch::~Batch() {
    // The count drops even without a database. With two nested batches the inner end goes from 2
    // to 1 and writes nothing, the outer from 1 to 0 and writes. The result is not passed on;
    // after a failure the keys stay in unsaved_.
    if (--store_.openBatches_ == 0 && store_.database_ && !store_.unsaved_.empty()) {
        store_.writeUnsaved();
    }
}

bool Store::write(std::string_view key, StoredValue value) {
    auto slot = values_.find(key);
    // The map is searched by view, so a key string is built only for a new key.
    if (slot == values_.end()) slot = values_.emplace(std::string(key), StoredValue()).first;
    slot->second = std::move(value);
    if (!database_) return false;

    // A key set several times in a batch is held once, and its last value is the one written.
    unsaved_.emplace(key);
    if (openBatches_ > 0) return false;
    return writeUnsaved();
}

// Needs a non-null database_, which both callers check.
bool Store::writeUnsaved() {
    // Values whose earlier write failed go along, in the same transaction.
    std::vector<std::pair<std::string_view, const StoredValue*>> pairs;
    pairs.reserve(unsaved_.size());
    for (const std::string& unsavedKey : unsaved_) {
        pairs.emplace_back(unsavedKey, &values_.find(unsavedKey)->second);
    }
    const std::string error = database_->write(pairs);
    if (error.empty()) {
        // writeFailing_ marks a run of failures: the first one is reported, later ones are silent,
        // and the first success reports recovery.
        if (writeFailing_) {
            report("saving to " + quoted(path_) + " works again; the values kept in memory are " +
                   "saved now");
        }
        writeFailing_ = false;
        // Clearing waits for success, since pairs and any retry depend on these keys.
        unsaved_.clear();
        return true;
    }
    if (!writeFailing_) {
        std::string what = std::to_string(pairs.size()) + " values";
        if (pairs.size() == 1) {
            what = '"';
            what += pairs.front().first;
            what += '"';
        }
        report("cannot save " + what + " to " + quoted(path_) + " (" + error +
               "); kept for this run, saving is tried again at the next change");
    }
    writeFailing_ = true;
    return false;
}

std::vector<std::string> Store::keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
}

}  // namespace rt
