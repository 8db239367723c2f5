/*
 * Runs rt::Store against real files in a scratch directory and checks what outlives a reopen, a
 * SIGKILL, a damaged file, a read-only place and a write that fails. Most tests use the StoreFile
 * fixture, whose stream collects the store's messages, so that silence can be asserted as well as
 * a single complaint. The kinds of damage are a table of functions that ruin a file, run through
 * one parameterised test. Where a store must be closed before its file is read or altered, a
 * braced scope ends it.
 */
#include "runtime/store/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "runtime/scratch_dir.h"
#include "runtime/store/move_aside.h"
#include "runtime/store/store_json.h"
#include "runtime/store/store_path.h"

namespace {

using rt::StoredValue;
using ::testing::HasSubstr;

std::vector<std::filesystem::path> backupsIn(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with("progress.db.damaged-")) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class StoreFile : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir_ / "progress.db"; }
    ScratchDir dir_;
    std::ostringstream messages_;
};

TEST_F(StoreFile, ValuesKeepTheirKindAcrossReopen) {
    const auto deep = dir_ / "a/b/progress.db";  // missing directories are made
    {
        rt::Store store(deep, messages_);
        EXPECT_TRUE(store.keepsProgress());
        EXPECT_TRUE(store.set("Lvl1", 1));
        EXPECT_TRUE(store.set("text1", "1"));
        EXPECT_TRUE(store.set("sound", "an"));
        EXPECT_TRUE(store.set("sound", "aus"));  // replaces
        EXPECT_TRUE(store.set("half", 2.5));
        // SQLite turns a bound NaN into NULL, so this value shows that a number keeps its kind
        // even then.
        EXPECT_TRUE(store.set("nan", std::nan("")));
        EXPECT_TRUE(store.set("empty", ""));
        EXPECT_TRUE(store.set("Grüße \"x\"", "zwei\nZeilen"));
        // A text ends at a NUL byte, which the store keeps for recognising damage.
        EXPECT_TRUE(store.set("cut", std::string_view("ye\0s", 4)));
        EXPECT_EQ(StoredValue::ofText("aus"), store.get("sound"));  // read back at once
    }
    rt::Store store(deep, messages_);
    EXPECT_EQ(StoredValue::ofNumber(1), store.get("Lvl1"));
    EXPECT_EQ(StoredValue::ofText("1"), store.get("text1"));
    EXPECT_EQ(StoredValue::ofText("aus"), store.get("sound"));
    EXPECT_EQ(StoredValue::ofNumber(2.5), store.get("half"));
    ASSERT_TRUE(store.get("nan").isNumber());
    EXPECT_TRUE(std::isnan(store.get("nan").number()));
    EXPECT_EQ(StoredValue::ofText(""), store.get("empty"));
    EXPECT_EQ(StoredValue::ofText("zwei\nZeilen"), store.get("Grüße \"x\""));
    EXPECT_EQ(StoredValue::ofText("ye"), store.get("cut"));
    EXPECT_TRUE(store.get("never written").isNone());
    EXPECT_THAT(store.keys(), ::testing::ElementsAre("Grüße \"x\"", "Lvl1", "cut", "empty", "half",
                                                     "nan", "sound", "text1"));
    EXPECT_EQ("", messages_.str());
}

// SIGKILL leaves the child no chance to run a destructor or flush anything, so what the parent
// reads back must have left the process by the time each set() returned.
TEST_F(StoreFile, EveryWriteSurvivesAKillRightAfterIt) {
    int ack[2];
    ASSERT_EQ(0, pipe(ack));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        close(ack[0]);
        rt::Store store(file(), messages_);
        for (int i = 1; i <= 40; ++i) {
            // _exit skips destructors and exit handlers, so the child neither tears down its copy
            // of the fixture nor carries on with the test run.
            if (!store.set("punktelvl" + std::to_string(i), i % 3 + 1)) _exit(3);
        }
        if (!store.set("sound", "aus")) _exit(3);
        // Tell the parent that the last write has returned, then wait to be killed.
        if (write(ack[1], "w", 1) != 1) _exit(4);
        for (;;) pause();
    }
    // Without this the parent would itself hold the pipe open, and read() would wait forever if
    // the child exited early; now it returns 0 and the assertion fails.
    close(ack[1]);
    char signal = 0;
    ASSERT_EQ(1, read(ack[0], &signal, 1)) << "the writer did not finish its writes";
    close(ack[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    rt::Store store(file(), messages_);
    for (int i = 1; i <= 40; ++i) {
        EXPECT_EQ(StoredValue::ofNumber(i % 3 + 1), store.get("punktelvl" + std::to_string(i)));
    }
    EXPECT_EQ(StoredValue::ofText("aus"), store.get("sound"));
    EXPECT_EQ("", messages_.str());
}

// Damaged files of different kinds, each made by a function over the store's path.
struct Damage {
    const char* name;
    void (*make)(const std::filesystem::path&);
    const char* reason;
};

// The bytes are the same on each run and begin with 0 and 138, so they cannot pass for SQLite's
// header text. 5000 bytes are no whole number of pages either, yet the reason expected is "not a
// database".
void garbageBytes(const std::filesystem::path& path) {
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 251);
    writeFile(path, garbage);
}

void foreignDatabase(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores (player, points); INSERT INTO scores VALUES ('a', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void brokenPage(const std::filesystem::path& path) {
    {
        rt::Store store(path);
        for (int i = 0; i < 400; ++i) store.set("key" + std::to_string(i), "value of some length");
    }
    std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Overwrites bytes 4096 to 8191, the second page at SQLite's default page size. The first
    // page, with the header and the schema, stays whole, and so does the file's length. The second
    // now starts with 0, which is no valid b-tree page type.
    for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(i * 31);
    writeFile(path, bytes);
}

// A store as the game leaves it, then cut by its last bytes (a copy or a disk that lost its end).
void storeCutTo(const std::filesystem::path& path, std::size_t (*kept)(std::size_t whole)) {
    {
        rt::Store store(path);
        store.set("active", "yes");
        store.set("Lvl1", 1);
    }
    const std::string whole = readFile(path);
    // kept turns the whole length into the length to keep: of 8192 bytes, cutByOneByte would leave
    // 8191 and cutByTwoBytes 8190, neither a whole number of pages.
    writeFile(path, whole.substr(0, kept(whole.size())));
}
void cutByOneByte(const std::filesystem::path& path) {
    storeCutTo(path, [](std::size_t whole) { return whole - 1; });
}
void cutByTwoBytes(const std::filesystem::path& path) {
    storeCutTo(path, [](std::size_t whole) { return whole - 2; });
}

void oneByte(const std::filesystem::path& path) {
    writeFile(path, "x");
}

// A value changed in the file behind the store's back, as damage on the disk would.
void valueWithANul(const std::filesystem::path& path) {
    { rt::Store store(path); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // set() cuts a text at its first NUL, so a value of 'y', 'e', NUL cannot have come from the
    // store. The table is there because the store opened above has made it.
    sqlite3_exec(db, "INSERT INTO progress VALUES ('active', 'ye' || char(0))", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct's bytes, pointers included.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedStore : public StoreFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(file());
    // Read before the store opens, since opening moves the file away and puts a fresh one at its
    // path.
    const std::string damagedBytes = readFile(file());

    {
        rt::Store store(file(), messages_);
        EXPECT_TRUE(store.keepsProgress());
        EXPECT_TRUE(store.keys().empty());
        EXPECT_TRUE(store.set("Lvl1", 1));
    }
    EXPECT_EQ(1, lineCount(messages_.str())) << messages_.str();
    EXPECT_THAT(messages_.str(), HasSubstr(GetParam().reason));
    EXPECT_THAT(messages_.str(), HasSubstr("moved to"));
    const auto backups = backupsIn(dir_.path());
    ASSERT_EQ(1u, backups.size());
    EXPECT_EQ(damagedBytes, readFile(backups[0]));  // kept exactly as it was

    std::ostringstream reopened;
    rt::Store store(file(), reopened);
    EXPECT_EQ(StoredValue::ofNumber(1), store.get("Lvl1"));
    EXPECT_EQ("", reopened.str());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStore,
    ::testing::Values(Damage{"GarbageBytes", &garbageBytes, "not a database"},
                      Damage{"ForeignDatabase", &foreignDatabase, "not a progress store"},
                      Damage{"BrokenPage", &brokenPage, "damaged"},
                      Damage{"CutByOneByte", &cutByOneByte, "no whole number of pages"},
                      Damage{"CutByTwoBytes", &cutByTwoBytes, "no whole number of pages"},
                      Damage{"OneByte", &oneByte, "shorter than a database header"},
                      Damage{"ValueWithANul", &valueWithANul,
                             "\"active\" is not what was written"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFile, ASecondDamagedStoreNeverReplacesTheFirstBackup) {
    writeFile(file(), std::string(3000, 'A'));
    { rt::Store store(file(), messages_); }
    writeFile(file(), std::string(3000, 'B'));  // within the same second, most likely
    { rt::Store store(file(), messages_); }
    const auto backups = backupsIn(dir_.path());
    ASSERT_EQ(2u, backups.size());
    // Compared as a set, because the sorted names need not follow the order in which the backups
    // were made.
    std::set<std::string> contents = {readFile(backups[0]), readFile(backups[1])};
    EXPECT_EQ((std::set<std::string>{std::string(3000, 'A'), std::string(3000, 'B')}), contents);
}

// SQLite ties a rollback journal to its database by name. Left behind, this one could be played
// back into the fresh store made at the same path; moved under the backup's name, it stays with
// the data it belongs to.
TEST_F(StoreFile, MovingAsideTakesTheJournalAlong) {
    writeFile(file(), "main");
    writeFile(dir_ / "progress.db-journal", "journal");
    // Both moves get this same moment, so the time cannot tell the two backups apart and the
    // second must find another free name.
    const auto now = std::chrono::system_clock::now();
    writeFile(dir_ / "progress.db.taken", "");
    const rt::MoveAsideResult first = rt::moveAside(file(), now);
    ASSERT_EQ("", first.error);
    EXPECT_EQ("main", readFile(first.backup));
    EXPECT_EQ("journal", readFile(first.backup.native() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "progress.db-journal"));

    writeFile(file(), "again");
    const rt::MoveAsideResult second = rt::moveAside(file(), now);
    EXPECT_NE(first.backup, second.backup);
    EXPECT_EQ("main", readFile(first.backup));
    EXPECT_EQ("again", readFile(second.backup));
}

// SQLite takes a file of no bytes for a new database, so there is nothing to rescue and no reason
// for a backup or a message.
TEST_F(StoreFile, AnEmptyFileIsAFreshStore) {
    writeFile(file(), "");
    rt::Store store(file(), messages_);
    EXPECT_TRUE(store.set("active", "yes"));
    EXPECT_EQ("", messages_.str());
    EXPECT_TRUE(backupsIn(dir_.path()).empty());
}

// A regular file as a path component stops even root, so unlike the permission checks this one
// needs no change of user.
TEST_F(StoreFile, APlaceThatCannotBeMadeGivesAStoreInMemory) {
    writeFile(dir_ / "blocker", "a file where a directory should be");
    rt::Store store(dir_ / "blocker/kalvorin/progress.db", messages_);
    EXPECT_EQ(1, lineCount(messages_.str()));
    EXPECT_THAT(messages_.str(), HasSubstr("progress will not be kept"));
    EXPECT_FALSE(store.keepsProgress());
    EXPECT_FALSE(store.set("winner", 1));  // not kept, and not claimed to be
    EXPECT_EQ(StoredValue::ofNumber(1), store.get("winner"));
    EXPECT_EQ(1, lineCount(messages_.str()));
}

// Runs check as an ordinary user, since permissions do not bind root: in a child process that
// gives up root first. The result comes back as the exit code.
bool asOrdinaryUser(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, as a process that has given up root may no longer change it. Exit
        // code 2 makes a failed switch count as a failed check.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        // Only the exit code crosses back: expectations or messages recorded in the child would be
        // lost, which is why check returns a bool and the callers keep their streams inside it.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoreFile, AReadOnlyPlaceKeepsTheGameRunningWithoutSaving) {
    { rt::Store(file()).set("Lvl3", 1); }
    using std::filesystem::perms;
    std::filesystem::permissions(file(),
                                 perms::owner_read | perms::group_read | perms::others_read);
    // Has to be made before the loop takes the write permission from its parent.
    std::filesystem::create_directory(dir_ / "empty");
    // The directory matters as well as the file, because SQLite creates its journal beside the
    // database.
    for (const auto& directory : {dir_.path(), dir_ / "empty"}) {
        std::filesystem::permissions(directory, perms::owner_read | perms::owner_exec |
                                                    perms::group_read | perms::group_exec |
                                                    perms::others_read | perms::others_exec);
    }
    EXPECT_TRUE(asOrdinaryUser([&] {
        std::ostringstream messages;
        rt::Store store(file(), messages);
        return store.get("Lvl3") == StoredValue::ofNumber(1) && !store.set("Lvl4", 1) &&
               store.get("Lvl4") == StoredValue::ofNumber(1) && lineCount(messages.str()) == 1 &&
               messages.str().find("cannot be written") != std::string::npos;
    })) << "an existing store that cannot be written";
    EXPECT_TRUE(asOrdinaryUser([&] {
        std::ostringstream messages;
        rt::Store store(dir_ / "empty/progress.db", messages);
        return !store.keepsProgress() && !store.set("Lvl4", 1) && lineCount(messages.str()) == 1 &&
               messages.str().find("cannot create") != std::string::npos;
    })) << "a new store in a directory that cannot be written";
}

// Lets no file grow for as long as it lives: writes fail as on a full disk.
class FileSizeLimit {
  public:
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process; ignored, it
    // lets the write fail with EFBIG. So the signal is dealt with before the limit drops.
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without root.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in reverse, so the old signal handling is not back while the limit is still 0.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST_F(StoreFile, AFailedWriteIsNotSuccessAndIsRetriedLater) {
    rt::Store store(file(), messages_);
    ASSERT_TRUE(store.set("winner", 1));
    {
        FileSizeLimit full;
        EXPECT_FALSE(store.set("winner", 2));
        EXPECT_FALSE(store.set("Lvl2", 1));
        EXPECT_EQ(StoredValue::ofNumber(2), store.get("winner"));  // the game plays on
        EXPECT_EQ(2u, store.unsavedCount());
    }
    // Two writes failed but one line was written, and it names the first.
    EXPECT_EQ(1, lineCount(messages_.str())) << messages_.str();
    EXPECT_THAT(messages_.str(), HasSubstr("cannot save \"winner\""));

    EXPECT_TRUE(store.set("loser", 1));  // saves what was held back too
    EXPECT_EQ(0u, store.unsavedCount());
    EXPECT_EQ(2, lineCount(messages_.str()));
    EXPECT_THAT(messages_.str(), HasSubstr("works again"));

    rt::Store reopened(file(), messages_);
    EXPECT_EQ(StoredValue::ofNumber(2), reopened.get("winner"));
    EXPECT_EQ(StoredValue::ofNumber(1), reopened.get("Lvl2"));
    EXPECT_EQ(StoredValue::ofNumber(1), reopened.get("loser"));
}

// Sets an environment variable for one test.
class ScopedEnv {
  public:
    // Keeps the name as a pointer, so it must outlive the object, as a literal does. The old value
    // is copied, since setenv may invalidate what getenv returned. A null value removes the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(StorePath, FollowsTheXdgDataHomeElseTheHomeDirectory) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ("/data/kalvorin/progress.db", rt::defaultStorePath("kalvorin"));
    }
    // Null, empty and relative values all fall back to HOME. The cast gives the list's elements
    // one type, as nullptr alone has a type of its own.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ("/home/player/.local/share/kalvorin/progress.db",
                  rt::defaultStorePath("kalvorin"));
    }
}

TEST(StoreJson, NumbersAsNumbersAndTextsAsStrings) {
    rt::Store store;
    store.set("Lvl1", 1);
    store.set("half", 2.5);
    store.set("nan", std::nan(""));
    store.set("sound", "an");
    store.set("quote", "say \"1\"\n");
    rt::JsonWriter j;
    j.beginObject();
    rt::writeStoredValues(j, store.entries());
    j.endObject();
    // Sorted by key, so "quote" comes before "sound" though set later. JSON has no NaN, hence
    // null.
    EXPECT_EQ(R"({"Lvl1":1,"half":2.5,"nan":null,"quote":"say \"1\"\n","sound":"an"})", j.str());
}

}  // namespace
