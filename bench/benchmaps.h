// The benchmarks' maps: 256 x 256 24-bit BMP pictures named p0, p1, ...;
// the first 1,000 are files of their own and the rest hard links to them
// (a 100,000-picture map stays small on disk), placed 100 to a row.
// Paths here are the file system's bytes (UTF-8).
#pragma once

#include "lib/textlist.h"

#include <string>
#include <vector>

namespace benchmaps {

constexpr int kSide = 256;
constexpr int kDistinct = 1000;
constexpr int kColumns = 100;
constexpr int kLargest = 100000;  // the most pictures a bench map holds

enum class Pattern {
    Plain,      // blue, green and red from x, y and the seed
    NeverGrey,  // blue 250 throughout: no pixel, reduced or not, is the view's waiting grey
};

bool Exists(const std::string& path);

std::string PictureName(int i);
std::string PictureFile(const std::string& folder, int i);  // folder/pI.bmp

// A plain 24-bit BMP, bottom-up, with a pattern of its own for each seed.
void WritePicture(const std::string& path, int seed, Pattern pattern = Pattern::Plain);

// folder/p0.bmp ... p(count-1).bmp, making only what is missing, so reruns
// start at once: files of their own in distinctFolder (the first 1,000),
// hard links to those everywhere else. The folders are made as needed.
void MakePictures(const std::string& folder, int count, const std::string& distinctFolder,
                  Pattern pattern = Pattern::Plain);

// "pI|x|y" for I < count, columns to a row, each picture beside the last.
TextList MapLines(int count, int columns = kColumns);

// Reads the 1,000 distinct files once, so that every side starts from the page cache.
void WarmCache(const std::string& distinctFolder);

// The executable beside its maps, a fresh copy of from each time: folder/zemlevid.
void CopyProgram(const std::string& from, const std::string& folder);

// A program folder for launching the real executable: folder/img holding
// the 100,000 pictures, the maps mN.txt of N pictures for each count (made
// when missing) and a fresh copy of the program.
std::string ImageFolder(const std::string& folder);
// mN for N pictures 100 to a row; mNwC for C to a row.
std::string MapName(int count, int columns = kColumns);
// Maps of every count in every shape (pictures to a row).
void MakeProgramFolder(const std::string& folder, const std::vector<int>& counts, const std::string& program,
                       Pattern pattern = Pattern::Plain, const std::vector<int>& shapes = {kColumns});
// The catalogue names the map the program opens first. It is the bench's
// own folder: nobody else's catalogue is rewritten.
void OpenFirst(const std::string& folder, int count, int columns = kColumns);

// One thread decoding the 1,000 distinct files with QImage and keeping them
// all: the floor the figures are read against. Seconds; -1 when one failed.
double DecodeLoop(const std::string& distinctFolder);

// This process's memory (a /proc/self/status field such as "VmHWM:", in
// kB), and its peak set back to what it holds now.
long OwnStatusKb(const char* field);
void ResetOwnPeak();

}  // namespace benchmaps
