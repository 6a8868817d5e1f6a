// Test helper: a failing or vanishing disk, inside the test process. The
// write calls of this process to regular files (write, pwrite, pwritev,
// ftruncate, fsync, fdatasync) pass through here; a test can make them fail
// with an error number from a given write on (EIO of a share that dropped,
// ENOSPC of a disk another writer filled) or end the process with SIGKILL
// just before a given write, and count the writes a piece of work makes.
// Pipes, sockets and terminals are never touched.
#pragma once

#include <cstdint>

namespace testing_support {

// From the `nth` write on (1: the next one), every write fails with `error`.
void FailWritesFrom(uint64_t nth, int error);
// Just before the `nth` write (1: the next one), the process kills itself.
void KillAtWrite(uint64_t nth);
// Writes go through again; the count starts over (and goes on from here).
void StopFailingWrites();
// The writes seen since the last StopFailingWrites.
uint64_t WritesSeen();

}  // namespace testing_support
