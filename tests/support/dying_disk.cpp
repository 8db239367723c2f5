/*
 * Puts a thin layer between SQLite and its default file system that passes calls through until a
 * set number of transactions is committed, then refuses writes, truncations, syncs and deletions.
 * The constructor registers the layer with a DiskState behind pAppData; diskOpen points each File
 * at that same state, so one dieAfter call also reaches files already open. diskDelete counts
 * commits down, and dead() turns the count into refusals. The destructor frees the state, so
 * connections opened through the disk must be closed first.
 */
#include "support/dying_disk.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

struct DiskState {
    sqlite3_vfs* real = nullptr;
    int remaining = -1;  // transactions still written whole; -1: no limit
    int commits = 0;
    bool refused = false;
};

// Our file: SQLite allocates szOsFile bytes, ours first and the real file right behind it.
struct File {
    // Must stay the first member: SQLite passes sqlite3_file pointers, and ours() casts them
    // straight back to File.
    sqlite3_file base;
    DiskState* disk;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* ours(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

bool dead(DiskState& disk) {
    // Only zero is dead. The countdown stops at zero and never touches -1, so no limit stays no
    // limit. Asking also records a refusal, so call this only where the caller then fails.
    if (disk.remaining != 0) return false;
    disk.refused = true;
    return true;
}

int fileClose(sqlite3_file* f) {
    return ours(f)->real()->pMethods->xClose(ours(f)->real());
}
int fileRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return ours(f)->real()->pMethods->xRead(ours(f)->real(), data, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (dead(*ours(f)->disk)) return SQLITE_IOERR_WRITE;
    return ours(f)->real()->pMethods->xWrite(ours(f)->real(), data, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (dead(*ours(f)->disk)) return SQLITE_IOERR_TRUNCATE;
    return ours(f)->real()->pMethods->xTruncate(ours(f)->real(), size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (dead(*ours(f)->disk)) return SQLITE_IOERR_FSYNC;
    return ours(f)->real()->pMethods->xSync(ours(f)->real(), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return ours(f)->real()->pMethods->xFileSize(ours(f)->real(), size);
}
int fileLock(sqlite3_file* f, int level) {
    return ours(f)->real()->pMethods->xLock(ours(f)->real(), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return ours(f)->real()->pMethods->xUnlock(ours(f)->real(), level);
}
int fileCheckLock(sqlite3_file* f, int* out) {
    return ours(f)->real()->pMethods->xCheckReservedLock(ours(f)->real(), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return ours(f)->real()->pMethods->xFileControl(ours(f)->real(), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return ours(f)->real()->pMethods->xSectorSize(ours(f)->real());
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return ours(f)->real()->pMethods->xDeviceCharacteristics(ours(f)->real());
}

// Version 1: the store keeps a rollback journal, so no shared memory and no memory mapping.
const sqlite3_io_methods kMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

DiskState& stateOf(sqlite3_vfs* vfs) {
    return *static_cast<DiskState*>(vfs->pAppData);
}

int diskOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    DiskState& disk = stateOf(vfs);
    File* file = ours(f);
    file->base.pMethods = nullptr;
    file->disk = &disk;
    // The real file system gets its own sqlite3_vfs, not ours, since its functions work on their
    // own structure. Opening is not refused after death, and the real error code goes back
    // unchanged.
    const int code = disk.real->xOpen(disk.real, name, file->real(), flags, outFlags);
    // SQLite calls xClose only when pMethods is set, so set it only for a real file that opened.
    if (file->real()->pMethods) file->base.pMethods = &kMethods;
    return code;
}

// A rollback journal is deleted when its transaction commits: that is where a commit is whole.
int diskDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    DiskState& disk = stateOf(vfs);
    // With its journal left in place the transaction is not committed, and SQLite rolls it back
    // from that journal when the database is next read.
    if (dead(disk)) return SQLITE_IOERR_DELETE;
    const int code = disk.real->xDelete(disk.real, name, syncDir);
    // Counts a deletion only once it has succeeded. After dieAfter(2), two journal deletions take
    // remaining from 2 to 1 to 0 and commits to 2; the next write then finds the disk dead.
    if (code == SQLITE_OK && std::string_view(name).ends_with("-journal")) {
        ++disk.commits;
        if (disk.remaining > 0) --disk.remaining;
    }
    return code;
}

int diskAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return stateOf(vfs).real->xAccess(stateOf(vfs).real, name, flags, out);
}
int diskFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return stateOf(vfs).real->xFullPathname(stateOf(vfs).real, name, size, out);
}
int diskRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return stateOf(vfs).real->xRandomness(stateOf(vfs).real, size, out);
}
int diskSleep(sqlite3_vfs* vfs, int microseconds) {
    return stateOf(vfs).real->xSleep(stateOf(vfs).real, microseconds);
}
int diskCurrentTime(sqlite3_vfs* vfs, double* out) {
    return stateOf(vfs).real->xCurrentTime(stateOf(vfs).real, out);
}
int diskLastError(sqlite3_vfs* vfs, int size, char* out) {
    return stateOf(vfs).real->xGetLastError(stateOf(vfs).real, size, out);
}

}  // namespace

DyingDisk::DyingDisk() : real_(sqlite3_vfs_find(nullptr)) {
    if (!real_) throw std::runtime_error("SQLite has no default file system");
    vfs_.iVersion = 1;
    // SQLite allocates this much per open file. On a 64-bit build File takes 16 bytes, so if the
    // real file system asks for 120, the sum is 136 and real() starts at byte 16.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "dying-disk";
    vfs_.pAppData = new DiskState{real_};
    vfs_.xOpen = diskOpen;
    vfs_.xDelete = diskDelete;
    vfs_.xAccess = diskAccess;
    vfs_.xFullPathname = diskFullPathname;
    vfs_.xDlOpen = nullptr;
    vfs_.xRandomness = diskRandomness;
    vfs_.xSleep = diskSleep;
    vfs_.xCurrentTime = diskCurrentTime;
    vfs_.xGetLastError = diskLastError;
    sqlite3_vfs_register(&vfs_, 1);
}

DyingDisk::~DyingDisk() {
    // Order matters: ours leaves the list, the real one becomes the default again, and only then
    // is the state freed that ours pointed to.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    delete static_cast<DiskState*>(vfs_.pAppData);
}

void DyingDisk::dieAfter(int commits) {
    DiskState& disk = *static_cast<DiskState*>(vfs_.pAppData);
    // Zero refuses the very next write; a positive count lets that many journal deletions through
    // first.
    disk.remaining = commits;
    disk.commits = 0;
    disk.refused = false;
}

bool DyingDisk::died() const {
    return static_cast<const DiskState*>(vfs_.pAppData)->refused;
}

int DyingDisk::commits() const {
    return static_cast<const DiskState*>(vfs_.pAppData)->commits;
}
