#pragma once
// The election database engine's file changes under the same fault plan as
// the programs' own (FileFaultPlan.h): a file system for the engine that
// writes, syncs, truncates, creates and removes through FileCalls.h and leaves
// everything else to the engine's own. Registered as the engine's default the
// first time a fault plan is armed; the programs never register it.

void RegisterSqliteFileCalls();
