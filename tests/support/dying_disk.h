#pragma once
// A disk for SQLite that dies after a given number of transactions, as the game's process would
// when killed: the first `commits` transactions reach the file whole, and from then on nothing is
// written any more (every write, sync, truncation and deletion fails), so the file stays exactly
// as a kill right after the last of them would leave it. Reading still works.
//
// While it exists it is SQLite's default file system, so a Store opened meanwhile uses it.

#include <sqlite3.h>

class DyingDisk {
  public:
    DyingDisk();
    ~DyingDisk();
    DyingDisk(const DyingDisk&) = delete;
    DyingDisk& operator=(const DyingDisk&) = delete;

    // From now on `commits` more transactions are written whole, and nothing after them
    // (-1: no limit).
    void dieAfter(int commits);
    // Writes everything again, as the disk after a restart.
    void revive() { dieAfter(-1); }
    // Whether the disk has refused a write since dieAfter().
    bool died() const;
    // Transactions written whole since dieAfter().
    int commits() const;

  private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
};
