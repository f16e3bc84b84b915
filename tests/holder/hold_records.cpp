// Stands in for Merolinta while the tests run the programs:
//   hold_records write FILE READY   holds FILE open for reading and writing
//   hold_records read FILE READY    holds FILE open for reading only
//   hold_records loop DIR READY     updates the table DIR/Ferno.px and then its index
//                                   DIR/Lannigor.px, one version number in both, opening,
//                                   writing and closing each, a millisecond apart, with
//                                   pauses of up to PAUSE_MS (default 20) between updates
//   hold_records pair DIR READY     one such update caught in the middle: the next
//                                   version into the table, READY, and PAUSE_MS later
//                                   (default 20) into its index
// Each makes the file READY once it has started, then runs until it is killed (on
// Windows the holds end after 10 minutes).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

void MakeReady(const char* path) {
  if (std::FILE* ready = std::fopen(path, "w")) std::fclose(ready);
}

// The version as the first 10 bytes of the file, which keeps its length.
bool WriteVersion(const std::string& path, unsigned version) {
  char text[16];
  std::snprintf(text, sizeof text, "%010u", version);
#ifdef _WIN32
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = ::WriteFile(file, text, 10, &put, nullptr) && put == 10;
  ::CloseHandle(file);
  return ok;
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::pwrite(fd, text, 10, 0) == 10;
  ::close(fd);
  return ok;
#endif
}

int Hold(const char* path, bool writing, const char* ready) {
#ifdef _WIN32
  // As a database engine opens its tables: others may read and write too.
  const HANDLE file =
      ::CreateFileA(path, writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
#else
  const int fd = ::open(path, writing ? O_RDWR : O_RDONLY);
  if (fd < 0) return 1;
#endif
  MakeReady(ready);
  std::this_thread::sleep_for(std::chrono::minutes(10));
  return 0;
}

int Loop(const std::string& dir, const char* ready) {
  const char* pause_text = std::getenv("PAUSE_MS");
  const int most = pause_text != nullptr ? std::atoi(pause_text) : 20;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause(0, most > 0 ? most : 0);
  for (unsigned version = 1;; ++version) {
    if (!WriteVersion(dir + "/Ferno.px", version)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!WriteVersion(dir + "/Lannigor.px", version)) return 1;
    if (version == 1) MakeReady(ready);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
}

int Pair(const std::string& dir, const char* ready) {
  const char* pause_text = std::getenv("PAUSE_MS");
  const int pause = pause_text != nullptr ? std::atoi(pause_text) : 20;
  char text[11] = {};
  {
    std::FILE* table = std::fopen((dir + "/Ferno.px").c_str(), "rb");
    if (table == nullptr) return 1;
    const bool read = std::fread(text, 1, 10, table) == 10;
    std::fclose(table);
    if (!read) return 1;
  }
  const unsigned next = static_cast<unsigned>(std::strtoul(text, nullptr, 10)) + 1;
  if (!WriteVersion(dir + "/Ferno.px", next)) return 1;
  MakeReady(ready);
  std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  if (!WriteVersion(dir + "/Lannigor.px", next)) return 1;
  std::this_thread::sleep_for(std::chrono::minutes(10));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string mode = argv[1];
  if (mode == "write" || mode == "read") return Hold(argv[2], mode == "write", argv[3]);
  if (mode == "loop") return Loop(argv[2], argv[3]);
  if (mode == "pair") return Pair(argv[2], argv[3]);
  return 2;
}
