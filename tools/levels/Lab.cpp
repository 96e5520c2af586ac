/*
 * Runs the game's level lab as child processes and merges what they report. PlayLab cuts the range
 * with SplitRange, gives each part a process and a temporary report file of its own, then collects
 * the parts in the order they were cut, so the levels in `out` stay ascending. All processes are
 * started before the first is waited for, which is what lets them run side by side.
 */
#include "tools/levels/Lab.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Files.h"

extern char** environ;

namespace tt::levels {

namespace fs = std::filesystem;

std::vector<std::pair<int, int>> SplitRange(int first, int last, int jobs) {
  std::vector<std::pair<int, int>> parts;
  const int count = last - first + 1;
  if (count <= 0) return parts;
  const int n = std::clamp(jobs, 1, count);
  for (int i = 0, from = first; i < n; ++i) {
    // The first count % n parts take one level more. 31-40 over 3 jobs is 10 levels, so the sizes
    // are 4, 3, 3 and the parts 31-34, 35-37, 38-40.
    const int size = count / n + (i < count % n ? 1 : 0);
    parts.emplace_back(from, from + size - 1);
    from += size;
  }
  return parts;
}

namespace {

struct Job {
  int first = 0, last = 0;
  std::string report;
  pid_t pid = 0;
  bool started = false;
};

void Start(const LabCommand& lab, uint64_t seed, Job& job) {
  const std::string range = std::to_string(job.first) + "-" + std::to_string(job.last);
  std::vector<std::string> args = {lab.game,   "--headless", "--lab", range,     "--runs",   std::to_string(lab.runs),
                                   "--seed",   std::to_string(seed), "--report", job.report, "--quiet",
                                   "--assets", lab.assets};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, so `args` must stay unchanged until
  // posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The report is what is read: the tables the processes print would only interleave.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  job.started = posix_spawn(&job.pid, lab.game.c_str(), &quiet, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

bool PlayLab(const LabCommand& lab, int first, int last, uint64_t seed, std::vector<LabLevel>& out,
             std::string& error) {
  std::vector<Job> jobs;
  int index = 0;
  for (const auto& [from, to] : SplitRange(first, last, lab.jobs)) {
    Job job{from, to, ""};
    // The process id keeps two runs of the tool apart, the index the parts of one run.
    job.report = (fs::temp_directory_path() /
                  ("tt_levels-" + std::to_string(::getpid()) + "-" + std::to_string(index++) + ".json"))
                     .string();
    jobs.push_back(job);
  }
  for (Job& job : jobs) Start(lab, seed, job);
  // Every started process is waited for, even after one failed.
  out.clear();
  error.clear();
  for (Job& job : jobs) {
    const std::string range = std::to_string(job.first) + "-" + std::to_string(job.last);
    int status = 0;
    if (job.started) waitpid(job.pid, &status, 0);
    const auto text = tt::Files::ReadFile(job.report);
    std::error_code ec;
    fs::remove(job.report, ec);
    // Only the first failure is kept. Later parts still come this far, so their processes are
    // reaped and their report files removed.
    if (!error.empty()) continue;
    if (!job.started) {
      error = "cannot run " + lab.game;
      continue;
    }
    std::vector<LabLevel> part;
    std::string why;
    if (!text)
      error = lab.game + " wrote no lab report for " + range + " (exit status " + std::to_string(status) + ")";
    else if (!ParseLabReport(*text, part, why))
      error = range + ": " + why;
    else
      out.insert(out.end(), part.begin(), part.end());
  }
  return error.empty();
}

}  // namespace tt::levels
