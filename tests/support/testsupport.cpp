#include "support/testsupport.h"

#include "windows/mapview/Unit1.h"
#include "windows/editor/Unit2.h"
#include "platform/executable.h"
#include "platform/text1251.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

TempProgramFolder::TempProgramFolder() {
    path_ = FromUtf8(dir_.path().toStdString());
    OverrideExecutablePath(path_ + "/zemlevid");
}

TempProgramFolder::~TempProgramFolder() { OverrideExecutablePath(""); }

std::string ReadBytes(const std::string& path1251) {
    std::ifstream in(ToUtf8(path1251), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteBytes(const std::string& path1251, const std::string& bytes) {
    std::ofstream out(ToUtf8(path1251), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool Exists(const std::string& path1251) {
    struct stat info {};
    return stat(ToUtf8(path1251).c_str(), &info) == 0;
}

std::string HelperProcessPath() {
    const char* dir = std::getenv("ZEMLEVID_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/test_helper_process";
}

void StartProgramWindows() {
    Form1 = new TForm1;
    Form2 = new TForm2;
}

void StopProgramWindows() {
    delete Form2;
    delete Form1;
    Form2 = nullptr;
    Form1 = nullptr;
}
