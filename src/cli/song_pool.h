// The songs of a batch converted on several threads at once, their reports
// handed on in song order, as a serial run would.
#pragma once

#include <cstddef>
#include <functional>

#include "cli/song_report.h"

namespace morvel::cli {

/// Runs `process` for every song index below `count` on up to `jobs`
/// threads, each taking the next index not yet taken. On the calling thread
/// it hands each report to `deliver` in index order, as soon as that song
/// and every song before it are done, and calls `progress` with the first
/// song not yet done and the number done whenever that changes. With one
/// job or one song no thread is started: each song is processed, then
/// delivered, before the next begins. An exception from `process` reaches
/// the caller when its song's turn comes; songs not begun by then are left.
void ProcessSongsInOrder(
    size_t count, unsigned jobs,
    const std::function<SongReport(size_t index)>& process,
    const std::function<void(size_t index, SongReport report)>& deliver,
    const std::function<void(size_t firstUnfinished, size_t finished)>&
        progress);

}  // namespace morvel::cli
