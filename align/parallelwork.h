#pragma once
// Work items spread over threads, progress told and a stop obeyed on the
// calling thread.

#include <atomic>
#include <functional>

// Runs work(i) for every i in [0, count) on threads threads (at least one),
// each item once. progress(done, count), when given, is called on the
// calling thread first with 0 and then as items finish. False when cancel
// was set: the items not started are then never run.
bool RunEverywhere(int count, int threads, const std::function<void(int)>& work,
                   const std::function<void(int, int)>& progress, const std::atomic<bool>* cancel);
