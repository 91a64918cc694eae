// The layers stand each on those below it: a source file includes its own
// layer's headers and the layers' below, never one above; the faces reach
// the conversion through the run alone; only the window's faces include
// Qt. One library holds every layer, so this check, not the linker, keeps
// an upward include out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top. The plan decides with what the music layer knows (its
// tables and model), so it stands above it; the writers render the model
// alone, and verification reads the song on its own: neither includes the
// plan.
const std::vector<std::string> kLayers = {"core",     "song",   "music", "plan",
                                          "notation", "verify", "run"};

struct Room {
  std::string Folder;
  std::vector<std::string> MayInclude;
  bool Qt = false;
};

std::vector<Room> Rooms() {
  std::vector<Room> rooms;
  for (size_t i = 0; i < kLayers.size(); ++i) {
    std::vector<std::string> below(kLayers.begin(), kLayers.begin() + i + 1);
    if (kLayers[i] == "notation" || kLayers[i] == "verify")
      std::erase(below, "plan");
    rooms.push_back({kLayers[i], below});
  }
  rooms.push_back({"ui", {"core", "run", "ui"}, true});
  rooms.push_back({"app", {"core", "run", "ui", "app"}, true});
  rooms.push_back({"cli", {"core", "run", "cli"}, false});
  return rooms;
}

// Tests that look at a module through the layer that consumes its output
// (the plan through the pipeline that builds and writes its score):
// the walker's events through the score writer, beat spelling through the
// readable score, verification through the run that writes the score it
// plays.
struct Exception {
  std::string File;
  std::string Folder;
};
const Exception kExceptions[] = {
    {"song/track_walker_test.cpp", "notation"},
    {"music/beat_rhythm_test.cpp", "notation"},
    {"verify/song_verify_test.cpp", "run"},
    {"verify/song_verify_test.cpp", "plan"},
    {"plan/played_repeats_test.cpp", "run"},
    {"plan/readable_plan_test.cpp", "run"},
    {"verify/builder_fault_test.cpp", "run"},
};

bool IsTest(const std::string& name) {
  return name.ends_with("_test.cpp") || name.ends_with("_test.h") ||
         name.ends_with("_test_helpers.h");
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Excepted(const std::string& file, const std::string& folder) {
  for (const Exception& exception : kExceptions)
    if (exception.File == file && exception.Folder == folder) return true;
  return false;
}

// "song/x.cpp:12: includes "notation/y.h", above song", one a line.
std::string FileProblems(const fs::path& path, const std::string& file,
                         const Room& room) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::ifstream in(path);
  std::string problems;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) continue;
    const std::string included = match[2];
    const std::string where = file + ":" + std::to_string(lineNumber) +
                              ": includes " + match[1].str() + included +
                              (match[1] == "<" ? ">" : "\"");
    if (match[1] == "<") {
      if (!room.Qt && included.starts_with('Q'))
        problems += where + ", Qt, which only the window's faces use\n";
      continue;
    }
    const size_t slash = included.find('/');
    // A name alone is the folder's own or generated beside it (moc, uic).
    if (slash == std::string::npos) continue;
    const std::string folder = included.substr(0, slash);
    if (Contains(room.MayInclude, folder)) continue;
    if (folder == "support" && IsTest(file)) continue;
    if (IsTest(file) && Excepted(file, folder)) continue;
    problems += where + ", which " + room.Folder + " may not include (only " +
                [&] {
                  std::string list;
                  for (const std::string& name : room.MayInclude)
                    list += (list.empty() ? "" : ", ") + name;
                  return list;
                }() +
                ")\n";
  }
  return problems;
}

// Every breach of the rules under `sourceRoot`, one a line.
std::string IncludeProblems(const fs::path& sourceRoot) {
  std::string problems;
  for (const Room& room : Rooms()) {
    const fs::path folder = sourceRoot / room.Folder;
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && (entry.path().extension() == ".h" ||
                                      entry.path().extension() == ".cpp"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files)
      problems += FileProblems(
          path, fs::relative(path, sourceRoot).generic_string(), room);
  }
  return problems;
}

// A scratch tree of sources, removed when the test ends.
class SourceTree {
 public:
  SourceTree() {
    std::string name =
        (fs::temp_directory_path() / "morvel-layers-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder " + name);
    root_ = name;
  }
  ~SourceTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

TEST(LayerIncludes, TheSourcesKeepTheRules) {
  EXPECT_EQ("", IncludeProblems(MORVEL_SOURCE_DIR));
}

// The check itself: each kind of breach is named with its file and line,
// and what the rules allow passes.
TEST(LayerIncludes, EachBreachIsNamedWithItsFileAndLine) {
  struct Case {
    const char* File;
    const char* Text;
    const char* Problem;  // "" when the include is allowed
  };
  const Case cases[] = {
      {"song/a.cpp", "#include \"core/text.h\"\n", ""},
      {"song/a.cpp", "// one\n#include \"notation/score_file.h\"\n",
       "song/a.cpp:2: includes \"notation/score_file.h\", which song may not "
       "include (only core, song)\n"},
      {"core/a.h", "#include \"song/song_lines.h\"\n",
       "core/a.h:1: includes \"song/song_lines.h\", which core may not include "
       "(only core)\n"},
      {"plan/a.cpp", "#include \"music/drum_kit.h\"\n", ""},
      {"music/a.cpp", "  #  include \"plan/readable_plan.h\"\n",
       "music/a.cpp:1: includes \"plan/readable_plan.h\", which music may not"},
      {"verify/a.cpp", "#include \"plan/kit_staves.h\"\n",
       "verify/a.cpp:1: includes \"plan/kit_staves.h\", which verify may not"},
      {"notation/a.cpp", "#include \"plan/readable_plan.h\"\n",
       "notation/a.cpp:1: includes \"plan/readable_plan.h\", which notation "
       "may not"},
      {"run/a.cpp", "#include \"cli/options.h\"\n",
       "run/a.cpp:1: includes \"cli/options.h\", which run may not"},
      {"cli/a.cpp", "#include \"run/pipeline.h\"\n#include \"core/text.h\"\n",
       ""},
      {"cli/a.cpp", "#include \"song/song_data.h\"\n",
       "cli/a.cpp:1: includes \"song/song_data.h\", which cli may not include "
       "(only core, run, cli)\n"},
      {"ui/a.cpp", "#include \"music/clef.h\"\n",
       "ui/a.cpp:1: includes \"music/clef.h\", which ui may not"},
      {"ui/a.cpp", "#include <QWidget>\n#include \"ui_a.h\"\n", ""},
      {"run/a.cpp", "#include <QString>\n",
       "run/a.cpp:1: includes <QString>, Qt, which only the window's faces "
       "use\n"},
      {"cli/a.cpp", "#include <QtCore/QString>\n", "cli/a.cpp:1: includes <Qt"},
      {"music/a_test.cpp", "#include \"support/song_builder.h\"\n", ""},
      {"music/a.cpp", "#include \"support/song_builder.h\"\n",
       "music/a.cpp:1: includes \"support/song_builder.h\""},
      {"music/a_test.cpp", "#include \"run/pipeline.h\"\n",
       "music/a_test.cpp:1: includes \"run/pipeline.h\""},
  };
  for (const Case& c : cases) {
    SourceTree tree;
    tree.Write(c.File, c.Text);
    const std::string problems = IncludeProblems(tree.Root());
    if (std::string(c.Problem).empty()) {
      EXPECT_EQ("", problems) << c.File << ": " << c.Text;
    } else {
      EXPECT_TRUE(problems.starts_with(c.Problem))
          << c.File << ": " << c.Text << "gave: " << problems;
    }
  }
}

}  // namespace
