// Settings files that are binary, huge or unreadable: loading gives a path
// or a clear error naming the file, and saving keeps what it must keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/song_builder.h"
#include "ui/settings_file.h"

namespace fs = std::filesystem;

namespace morvel::test {
namespace {

// An empty ErrorText marks a case that must load and then save; a set one marks a case where
// loading and saving must both throw. LoadedPath is read only for the first kind, and Check runs
// only there.
struct BadSettingsFile {
  const char* Name;
  std::function<void(const fs::path& file)> Prepare;
  /// The loaded song path; or, when ErrorText is set, the error expected.
  std::string LoadedPath;
  std::string ErrorText = {};
  /// Further checks after saving.
  std::function<void(const fs::path& file)> Check = nullptr;
};

// Fixed bytes rather than random ones, so a failure repeats. Since 131 is odd, the products run
// through every remainder modulo 2048, and after the shift each byte value, NUL and newline
// included, turns up 256 times in the 65536. The bytes begin 0, 16, 32, 49.
std::string Binary() {
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes += static_cast<char>((i * 131) >> 3);
  return bytes;
}

// The wanted key comes last, behind all the filler. The size is a lower bound: filler stops with
// the first section that reaches it, and 35 more bytes follow. Huge(1000000) thus runs slightly
// past a million bytes and must still load, while the default of 8 MB must be refused.
std::string Huge(size_t size = 8u << 20) {
  std::string text;
  for (int i = 0; text.size() < size; ++i)
    text += "[Section" + std::to_string(i) + "]\nKey=" + std::string(200, 'v') +
            "\n";
  return text + "[INIFile]\nRNSFile=/songs/last.xrns\n";
}

std::vector<BadSettingsFile> Cases() {
  return {
      {"binary", [](const fs::path& file) { WriteFile(file, Binary()); }, ""},
      {"binary_around_the_key",
       [](const fs::path& file) {
         WriteFile(file, Binary() + "\n[INIFile]\nRNSFile=/songs/a.xrns\n" +
                             Binary());
       },
       "/songs/a.xrns"},
      {"nul_bytes_in_the_value",
       [](const fs::path& file) {
         // The length is given because a plain C string would end at the NUL: 10 bytes of header
         // line, 8 of key and equals sign, 15 of path and 1 newline make 34.
         WriteFile(file,
                   std::string("[INIFile]\nRNSFile=/songs/a\0b.xrns\n", 34));
       },
       std::string("/songs/a\0b.xrns", 15)},
      {"huge", [](const fs::path& file) { WriteFile(file, Huge()); }, "",
       "more than the 1 MB"},
      {"just_under_a_megabyte",
       [](const fs::path& file) { WriteFile(file, Huge(1000000)); },
       "/songs/last.xrns"},
      {"one_line_of_8_megabytes",
       [](const fs::path& file) {
         // 18 bytes come before the 8388608 letters, which gives the 8388626 that the error must
         // quote.
         WriteFile(file, "[INIFile]\nRNSFile=" + std::string(8u << 20, 'p'));
       },
       "", "8388626 bytes is more than the 1 MB"},
      {"unreadable", [](const fs::path& file) { fs::create_directory(file); },
       "", "MORVEL.ini"},
      {"symbolic_link",
       [](const fs::path& file) {
         WriteFile(file.parent_path() / "elsewhere.ini",
                   "[INIFile]\nRNSFile=/songs/a.xrns\n");
         fs::create_symlink("elsewhere.ini", file);
       },
       "/songs/a.xrns", "",
       [](const fs::path& file) {
         EXPECT_FALSE(fs::is_symlink(file)) << "written through the link";
         EXPECT_EQ(ReadFile(file.parent_path() / "elsewhere.ini"),
                   "[INIFile]\nRNSFile=/songs/a.xrns\n");
       }},
  };
}

void PrintTo(const BadSettingsFile& input, std::ostream* out) {
  *out << input.Name;
}

class BadSettingsFileTest : public testing::TestWithParam<BadSettingsFile> {};

TEST_P(BadSettingsFileTest, LoadsOrNamesTheFileAndSavesSafely) {
  const BadSettingsFile& input = GetParam();
  const TempDir folder;
  const fs::path file = folder.Path() / std::string(kSettingsFileName);
  input.Prepare(file);
  ConversionSettings settings;
  settings.ApplicationDirectory = folder.Directory();

  if (!input.ErrorText.empty()) {
    // A directory has no bytes to compare, so for it only the kind is checked after the refused
    // save.
    const bool wasDirectory = fs::is_directory(file);
    const std::string before = wasDirectory ? "" : ReadFile(file);
    try {
      LoadSettings(settings);
      FAIL() << "loading did not fail";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(input.ErrorText),
                std::string::npos)
          << error.what();
    }
    settings.SongFilePath = "/songs/new.xrns";
    EXPECT_THROW(SaveSettings(settings), std::runtime_error);
    if (wasDirectory)
      EXPECT_TRUE(fs::is_directory(file)) << "the unreadable file was replaced";
    else
      EXPECT_TRUE(ReadFile(file) == before) << "the refused file was changed";
    return;
  }

  LoadSettings(settings);
  EXPECT_EQ(settings.SongFilePath, input.LoadedPath);
  const std::string before = ReadFile(file);
  settings.SongFilePath = "/songs/new.xrns";
  SaveSettings(settings);
  // A fresh object, so the path can only have come from the file.
  ConversionSettings reloaded;
  reloaded.ApplicationDirectory = folder.Directory();
  LoadSettings(reloaded);
  EXPECT_EQ(reloaded.SongFilePath, "/songs/new.xrns");
  // Everything else the file held is still there, section by section.
  const IniDocument old = ParseIni(before);
  const IniDocument saved = ParseIni(ReadFile(file));
  // Saving may add a section, but the old ones must keep their positions, since the loop compares
  // them by index.
  ASSERT_GE(saved.size(), old.size());
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_EQ(saved[i].HeaderLine, old[i].HeaderLine) << "section " << i;
    // The settings section is exempt because its path has just changed; its header line must still
    // match.
    if (!EqualsIgnoreCase(old[i].Name, kSettingsSection)) {
      EXPECT_EQ(saved[i].Lines, old[i].Lines) << "section " << i;
    }
  }
  if (input.Check) input.Check(file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSettingsFileTest, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<BadSettingsFile>& info) {
      return std::string(info.param.Name);
    });

}  // namespace
}  // namespace morvel::test
