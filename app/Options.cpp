#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <regex>

namespace app {

int ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Tumble Town: drop, merge and build."};
  cli.set_version_flag("--version", std::string("tumbletown 0.1"));
  cli.add_flag("--headless", o.headless, "Run without a window (simulated clock by default)");
  cli.add_option("--data-dir", o.dataDir, "Where the preference store (the save) lives");
  cli.add_option("--config", o.configFile, "Deployment settings (JSON) laid over config/default.json")->check(CLI::ExistingFile);
  cli.add_option("--assets", o.assetRoot, "Asset folder (default: found next to the executable)")->check(CLI::ExistingDirectory);
  uint64_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "Random seed (runs are reproducible for a seed)");
  cli.add_option("--level", o.level, "Start this level at once")->check(CLI::Range(1, 200));
  cli.add_flag("--bot", o.bot,
               "Let the bot play through the same touches a player makes: level after level from the main "
               "screen, or, with --level and no --levels, that one level");
  cli.add_option("--levels", o.levels, "With --bot: stop after K levels (a retry counts as a level)")->check(CLI::Range(1, 100000));
  auto* outOfHearts = cli.add_option("--out-of-hearts", o.outOfHearts, "With --bot: when hearts run out, wait for them on the game clock or stop")
      ->check(CLI::IsMember({"wait", "stop"}));
  cli.add_option("--frame-ms", o.frameMs, "Simulated clock: every frame lasts MS milliseconds")->check(CLI::Range(1.0, 1000.0));
  cli.add_option("--max-seconds", o.maxSeconds, "Stop after S seconds of game time")->check(CLI::PositiveNumber);
  cli.add_option("--report", o.reportFile, "Write a JSON summary of the run to FILE on exit");
  cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of the window to FILE (see --after-ms) and exit");
  cli.add_option("--after-ms", o.afterMs, "Game time before the screenshot is taken")->check(CLI::NonNegativeNumber);
  cli.add_flag("--check-content", o.checkContent, "Validate every table, template and level; exit 0 when clean");
  cli.add_option("--lab", o.lab, "Bot-play each level of FIRST-LAST and print win rates");
  cli.add_option("--runs", o.runs, "Runs per level for --lab")->check(CLI::Range(1, 10000));
  std::string window;
  cli.add_option("--window", window, "Window size WxH (default 540x960)");
  cli.add_option("--log-file", o.logFile, "Also append the log to FILE");
  cli.add_flag("--quiet", o.quiet, "Print no log lines to the console");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "tumbletown 0.1\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "tumbletown: " << e.what() << " (see --help)\n";
    return 2;
  }
  if (*seedOpt) o.seed = seed;
  o.exePath = argc > 0 ? argv[0] : "";
  auto fail = [](const std::string& msg) {
    std::cerr << "tumbletown: " << msg << " (see --help)\n";
    return 2;
  };
  if (!window.empty()) {
    std::smatch m;
    if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) return fail("--window: expected WxH, got " + window);
    o.windowWidth = std::stoi(m[1]);
    o.windowHeight = std::stoi(m[2]);
  }
  if (!o.lab.empty()) {
    std::smatch m;
    if (!std::regex_match(o.lab, m, std::regex(R"((\d+)-(\d+))")) || std::stoi(m[1]) < 1 || std::stoi(m[1]) > std::stoi(m[2]))
      return fail("--lab: expected FIRST-LAST with 1 <= FIRST <= LAST, got " + o.lab);
  }
  if (o.afterMs > 0 && o.screenshotFile.empty()) return fail("--after-ms needs --screenshot");
  if (!o.bot && (o.levels > 0 || outOfHearts->count() > 0)) return fail("--levels and --out-of-hearts need --bot");
  if (!o.screenshotFile.empty() && o.headless) return fail("--screenshot needs a window; drop --headless");
  return kContinue;
}

}  // namespace app
