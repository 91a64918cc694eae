// Fuzzes the arrangement file: any text either reads or is refused with an
// ArrangementError that names the file. Besides crashes, a finding is a file
// that reads but whose written form is refused, reads back differently, or
// is written differently a second time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "song/arrangement_reader.h"
#include "song/arrangement_writer.h"

namespace {

[[noreturn]] void Finding(const std::string& text) {
  std::fprintf(stderr, "finding: %s\n", text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kFile = "fuzz.toml";
  morvel::Arrangement read;
  try {
    read = morvel::ReadArrangement(text, kFile);
  } catch (const morvel::ArrangementError& error) {
    if (std::string_view(error.what()).substr(0, kFile.size()) != kFile)
      Finding(std::string("an error that names no file: ") + error.what());
    return 0;
  }
  const std::string written = morvel::WriteArrangement(read);
  morvel::Arrangement again;
  try {
    again = morvel::ReadArrangement(written, kFile);
  } catch (const morvel::ArrangementError& error) {
    Finding(std::string("a written file is refused: ") + error.what());
  }
  if (!(again == read)) Finding("a written file reads back differently");
  if (morvel::WriteArrangement(again) != written)
    Finding("a second write differs from the first");
  return 0;
}
