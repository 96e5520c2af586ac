/*
 * Turns the command line into an Options value or an exit code. CLI11 fills the plain flags and
 * checks their ranges, while --seed, --window and --lab arrive as text and are taken apart here
 * afterwards. Checks across flags come last, when all the values are known. An early return can
 * leave the options partly filled, so a caller may use them only after kContinue.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>

namespace app {

namespace {

// Prints a bound in the stream's short form for messages and help: 0.001 stays 0.001 and 1e9
// becomes 1e+09, where std::to_string would add zeros or write all the digits.
std::string Shown(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A finite number in [lo, hi]. CLI11's own ranges let NaN through (every
// comparison with it is false), and its conversions of huge values differ by type.
CLI::Validator NumberIn(double lo, double hi) {
  // CLI11 takes an empty string from a validator as acceptance and other text as the error to
  // show. The second argument is the description that appears in the help.
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The parse must use up the whole text, so "25ms" is refused at the m. The text "nan" does
        // parse, and only the isfinite test stops it.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < lo || v > hi)
          return "expected a number from " + Shown(lo) + " to " + Shown(hi) + ", got " + text;
        return {};
      },
      "NUMBER in [" + Shown(lo) + ", " + Shown(hi) + "]");
}

// A whole decimal number in [lo, hi], without exceptions.
template <class I>
bool WholeIn(std::string_view text, I lo, I hi, I& out) {
  // `out` is written on success only. Empty text fails, and so does "-1" for an unsigned type,
  // because from_chars accepts a minus sign for signed types alone.
  I v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Tumble Town: drop, merge and build."};
  cli.set_version_flag("--version", std::string("tumbletown 0.1"));
  cli.add_flag("--headless", o.headless, "Run without a window (simulated clock by default)");
  cli.add_option("--data-dir", o.dataDir, "Where the preference store (the save) lives");
  cli.add_option("--config", o.configFile, "Deployment settings (JSON) laid over config/default.json")->check(CLI::ExistingFile);
  cli.add_option("--assets", o.assetRoot, "Asset folder (default: found next to the executable)")->check(CLI::ExistingDirectory);
  // Read as text so that WholeIn() decides what a seed may look like over the full 64 bits.
  std::string seed;
  cli.add_option("--seed", seed, "Random seed, 0 to 18446744073709551615 (runs are reproducible for a seed)");
  // The range starts at 1, which leaves 0 free to mean that the flag was not given; --levels works
  // the same way.
  cli.add_option("--level", o.level, "Start this level at once")->check(CLI::Range(1, kMaxLevelFlag));
  cli.add_flag("--bot", o.bot,
               "Let the bot play through the same touches a player makes: level after level from the main "
               "screen, or, with --level and no --levels, that one level");
  cli.add_option("--levels", o.levels, "With --bot: stop after K levels (a retry counts as a level)")->check(CLI::Range(1, 100000));
  // The option is kept because its default is a valid value: only count() tells a typed "wait"
  // from an untouched one.
  auto* outOfHearts = cli.add_option("--out-of-hearts", o.outOfHearts, "With --bot: when hearts run out, wait for them on the game clock or stop")
      ->check(CLI::IsMember({"wait", "stop"}));
  cli.add_option("--frame-ms", o.frameMs, "Simulated clock: every frame lasts MS milliseconds")->check(NumberIn(1.0, 1000.0));
  cli.add_option("--max-seconds", o.maxSeconds, "Stop after S seconds of game time")->check(NumberIn(0.001, kMaxGameSeconds));
  cli.add_option("--report", o.reportFile, "Write a JSON summary of the run to FILE on exit");
  cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of the window to FILE (see --after-ms) and exit");
  cli.add_option("--after-ms", o.afterMs, "Game time before the screenshot is taken")->check(NumberIn(0, kMaxGameSeconds * 1000));
  cli.add_flag("--check-content", o.checkContent, "Validate every table, level and asset file the game loads; exit 0 when clean");
  cli.add_option("--lab", o.lab, "Bot-play each level of FIRST-LAST and print win rates");
  cli.add_option("--runs", o.runs, "Runs per level for --lab")->check(CLI::Range(1, 10000));
  cli.add_option("--plot", o.plotFile, "With --lab: write a PNG of the win rate per level and the difficulty curve's target");
  std::string window;
  cli.add_option("--window", window, "Window size WxH (default 540x960)");
  cli.add_option("--log-file", o.logFile, "Also append the log to FILE");
  cli.add_option("--alloc-trace", o.allocTraceFile,
                 "Write the call stack of every heap allocation made in a frame to FILE (scripts/alloc-trace.py names them)");
  cli.add_flag("--quiet", o.quiet, "Print no log lines to the console");
  cli.add_option("--record", o.recordFile, "Write the run down as a replay to FILE (seed, content, settings, save, every input)");
  cli.add_option("--replay", o.replayFile, "Play the replay FILE back frame for frame; exit 1 when it ends otherwise than recorded")
      ->check(CLI::ExistingFile);

  // Help and version requests are thrown as subclasses of ParseError, so their handlers must stand
  // before the general one; otherwise --help would end with code 2.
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
  o.exePath = argc > 0 ? argv[0] : "";
  // Gives the later checks the same message form and exit code as a CLI11 parse error.
  auto fail = [](const std::string& msg) {
    std::cerr << "tumbletown: " << msg << " (see --help)\n";
    return 2;
  };
  if (!seed.empty()) {
    uint64_t v = 0;
    if (!WholeIn<uint64_t>(seed, 0, std::numeric_limits<uint64_t>::max(), v))
      return fail("--seed: expected a whole number from 0 to 18446744073709551615, got " + seed);
    // Left unset when no seed was given, so that callers can tell this from seed 0; RunLab(), for
    // one, then starts from 1.
    o.seed = v;
  }
  if (!window.empty()) {
    // "540x960" splits at index 3 into 540 and 960. With "540x960x2" the second part is "960x2",
    // which WholeIn() refuses.
    const size_t x = window.find('x');
    if (x == std::string::npos || !WholeIn(std::string_view(window).substr(0, x), kMinWindow, kMaxWindow, o.windowWidth) ||
        !WholeIn(std::string_view(window).substr(x + 1), kMinWindow, kMaxWindow, o.windowHeight))
      return fail("--window: expected WxH, each from " + std::to_string(kMinWindow) + " to " + std::to_string(kMaxWindow) +
                  ", got " + window);
  }
  if (!o.lab.empty()) {
    // FIRST is parsed before LAST and then serves as its lower bound, so "3-5" passes and "5-3"
    // fails. The || chain keeps that order. A single level has to be written as "7-7", because the
    // dash is required.
    const size_t dash = o.lab.find('-');
    if (dash == std::string::npos || !WholeIn(std::string_view(o.lab).substr(0, dash), 1, kMaxLevelFlag, o.labFirst) ||
        !WholeIn(std::string_view(o.lab).substr(dash + 1), o.labFirst, kMaxLevelFlag, o.labLast))
      return fail("--lab: expected FIRST-LAST with 1 <= FIRST <= LAST <= " + std::to_string(kMaxLevelFlag) + ", got " + o.lab);
  }
  if (!o.logFile.empty()) {
    std::error_code ec;
    // Only the folder has to exist, since the file itself may be new. A bare file name has an
    // empty parent path and means the current folder, so it passes.
    const std::filesystem::path folder = std::filesystem::path(o.logFile).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return fail("--log-file: no folder " + folder.string());
  }
  if (!o.recordFile.empty()) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(o.recordFile).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return fail("--record: no folder " + folder.string());
  }
  if (!o.replayFile.empty()) {
    // A replay brings its seed, level, clock and save; it plays without the bot.
    const bool clash = !o.recordFile.empty() || o.bot || o.level > 0 || o.seed || o.frameMs > 0 || o.maxSeconds > 0 ||
                       !o.dataDir.empty() || !o.lab.empty() || o.checkContent;
    // The seed is tested for being present, not for its value, so --seed 0 clashes too. The
    // numeric flags can be compared with 0 because their accepted ranges start above it.
    if (clash)
      return fail("--replay takes its seed, level, clock and save from the replay: drop --record, --bot, --level, --seed, "
                  "--frame-ms, --max-seconds, --data-dir, --lab and --check-content");
  }
  if (!o.recordFile.empty() && (!o.lab.empty() || o.checkContent)) return fail("--record records a run: not --lab or --check-content");
  // The default is 0, so an explicit --after-ms 0 without --screenshot goes through.
  if (o.afterMs > 0 && o.screenshotFile.empty()) return fail("--after-ms needs --screenshot");
  if (!o.plotFile.empty() && o.lab.empty()) return fail("--plot needs --lab");
  // --levels needs no count(): its smallest accepted value is 1.
  if (!o.bot && (o.levels > 0 || outOfHearts->count() > 0)) return fail("--levels and --out-of-hearts need --bot");
  if (!o.screenshotFile.empty() && o.headless) return fail("--screenshot needs a window; drop --headless");
  return kContinue;
}

}  // namespace app
