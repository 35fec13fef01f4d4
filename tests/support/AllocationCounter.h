// Counts the heap allocations a thread makes while a CountAllocations is
// alive: malloc, calloc, realloc, the aligned forms and every operator new.
// Linking AllocationCounter.cpp replaces the process's allocation functions,
// which the sanitizers' runtimes replace too: only executables built without
// sanitizers link it (trellisor_test_allocations), so the audio paths of
// every format are counted the same way.
#pragma once

class CountAllocations {
public:
    CountAllocations();  // starts counting this thread's allocations from 0
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const;
};
