#pragma once
// Runs once, after the application object exists and before any window.
void RunLibraryStartup();
