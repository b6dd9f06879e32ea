#pragma once
// What the file layer does at a chosen file operation, for the tests that
// prove a storage action survives a process death, an I/O error or a full
// medium at any of its steps. Unarmed (always, in the programs: only a call
// arms it, never a setting or a variable) every operation runs as asked and
// nothing is counted.
//
// The operations counted are the changes a crash can cut between: creating a
// file, writing, syncing a file or a folder, renaming, removing a file or a
// folder, truncating and making a folder. They are the calls of FileCalls.h,
// which every file change of the programs goes through, and the same steps of
// the election database's engine. Reads are not counted.
//
// Operations are numbered from 1 after Arm. Armed with
//   killAfter n   the nth operation is carried out, then the process dies of
//                 SIGKILL (a real death: no handler, no destructor runs);
//   killTorn  n   the nth operation, when it writes more than one byte, writes
//                 only the first half before the process dies; any other
//                 operation is not carried out before the process dies;
//   fail      n   the nth operation is not carried out and fails with the
//                 error given (EIO unless told), as a failing disk reports it;
//   failFrom  n   the same for the nth and every later operation;
//   count         every operation is only counted and traced.
//
// Space limits stand for a full medium where a test cannot mount a small one:
// writes below a limited folder take from its budget of bytes, a write that
// finds the budget spent fails with ENOSPC after writing what still fits, and
// the folder reports only the budget left as its free space. A protected
// folder (a write-protected medium) refuses every change below it with EROFS
// and reports itself not writable.

#include <cstdint>
#include <string>
#include <vector>

class CFileFaultPlan {
public:
    enum class Operation { create, write, sync, rename, remove, truncate, makeFolder, removeFolder };
    enum class Action { none, count, killAfter, killTorn, fail, failFrom };

    // Starts counting from 0 with the action at operation n (n from 1).
    static void Arm(Action action, std::uint64_t n = 0, int error = 5 /* EIO */);
    // Counts and traces every operation; nothing fails.
    static void Count() { Arm(Action::count); }
    // Back to running everything as asked; the count and trace are kept for reading.
    static void Disarm();
    // Operations counted since Arm.
    static std::uint64_t Operations();
    // One line per counted operation, "7 write /path (120 bytes)", in order.
    static std::vector<std::string> Trace();

    static void LimitSpace(const std::string& folder, std::uint64_t bytes);
    static void ProtectFolder(const std::string& folder);
    // Lifts every space limit and protection.
    static void ClearLimits();

    // --- For the file layer -------------------------------------------------
    // What the layer does with one operation on path (bytes: what a write
    // asks to write).
    struct Verdict {
        enum Kind { proceed, refuse, tear } kind = proceed;
        int error = 0;               // refuse: the error to report
        std::uint64_t allowed = 0;   // proceed with a write: bytes it may write (all unless limited)
        bool killAfterwards = false; // proceed or tear: die once the operation is done
    };
    static Verdict Before(Operation operation, const std::string& path, std::uint64_t bytes = 0);
    // Charges a write that went through against the folder's budget.
    static void Wrote(const std::string& path, std::uint64_t bytes);
    // Dies at once of SIGKILL.
    [[noreturn]] static void Die();
    // Whether anything is armed or limited; the layer does nothing more while it is not.
    static bool Active();
    // A folder's free space and writability as the limits make them.
    static void AdjustSpace(const std::string& folder, std::uint64_t& freeBytes, bool& writable);
};
