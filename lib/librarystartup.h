#pragma once

class tFotoAutor;

// Runs once, after the application object exists and before any window.
void RunLibraryStartup();

// The key watcher start-up made (it lives for the run), or nullptr before.
tFotoAutor* LibraryKeyWatcher();
