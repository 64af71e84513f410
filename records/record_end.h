#pragma once
// The record layer's own end: the console input ran out, or a read or write was
// refused. The layer has printed its records (the programs' own wording) before
// it throws; the end unwinds to whoever runs the session or the command.
struct RecordEnd {};

[[noreturn]] inline void end_records() { throw RecordEnd{}; }
