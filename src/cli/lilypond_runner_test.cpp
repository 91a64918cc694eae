// Programs run from several threads at once: each sees only its own pipe,
// so that no run waits for another's program to end.
#include "cli/lilypond_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/song_builder.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;

// What the open files of a program this process starts are, one a line.
std::string OpenFilesOfAProgram() {
  std::string listing;
  RunCapturingErrors({"/bin/sh", "-c",
                      "for f in /proc/$$/fd/*; do echo ${f##*/} "
                      "$(readlink $f); done >&2"},
                     listing);
  return listing;
}

TEST(RunCapturingErrors, AProgramStartedMeanwhileHoldsNoOtherRunsPipe) {
  const test::TempDir dir;
  const fs::path started = dir.Path() / "started";
  const fs::path release = dir.Path() / "release";
  const std::string alone = OpenFilesOfAProgram();
  // The first program says it runs, then waits to be released.
  std::string firstErrors;
  std::thread first([&] {
    RunCapturingErrors({"/bin/sh", "-c",
                        "touch '" + started.string() + "'; while [ ! -e '" +
                            release.string() + "' ]; do sleep 0.01; done"},
                       firstErrors);
  });
  while (!fs::exists(started)) std::this_thread::yield();
  const std::string meanwhile = OpenFilesOfAProgram();
  test::WriteFile(release, "");
  first.join();
  // Pipes are numbered anew each run; their places are what counts.
  const auto places = [](std::string listing) {
    for (size_t at = listing.find("pipe:["); at != std::string::npos;
         at = listing.find("pipe:[", at))
      listing.erase(at + 5, listing.find(']', at) - at - 4);
    return listing;
  };
  EXPECT_EQ(places(alone), places(meanwhile));
}

}  // namespace
}  // namespace morvel::cli
