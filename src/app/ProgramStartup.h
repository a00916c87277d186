#pragma once
// What the program settles before its window opens: how the C library keeps
// its memory, and what it tells the platform about itself (its identity and
// the fonts its stored faces are drawn with). The entry point, the storm
// program and the benchmarks start the same way.

#include "platform/ProgramDescription.h"

platform::TProgramDescription ProgramDescription();

// Called first thing in main, before any picture is allocated and before
// any thread starts (a thread's heap is chosen with its first allocation).
void TuneMemoryForPictures();
