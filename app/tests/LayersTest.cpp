// The layer rule, read from the include graph of the source tree: each layer
// includes only its own and the layers below it (app -> tools -> game -> services
// -> Frame -> engine), and only the engine and the programs at the edges (app,
// tools, bench) include third-party headers; JSON comes through the engine's
// header everywhere. Test folders may also include the test kit and the test
// libraries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lower is further down; a file may include its own rank and below. The test kit
// sits on the engine and is for tests only.
const std::map<std::string, int> kRanks = {{"engine", 0}, {"testkit", 0}, {"Frame", 1}, {"services", 2}, {"game", 3},
                                           {"tools", 4},  {"app", 5},     {"bench", 5}, {"fuzz", 5}};
const std::vector<std::string> kThirdParty = {"SDL",         "box2d/",   "nlohmann/",  "sqlite3", "curl/", "spdlog/",
                                              "CLI/",        "httplib",  "GL/",        "png",     "cairo", "librsvg/",
                                              "fontconfig/", "ft2build", "benchmark/", "gtest/",  "gmock/"};
const std::vector<std::string> kEdges = {"engine", "app", "tools", "bench", "fuzz"};
// Third-party headers that only the engine includes, whatever the layer.
const std::vector<std::string> kEngineOnly = {"nlohmann/"};

bool InTests(const fs::path& rel) {
  for (const auto& part : rel)
    if (part == "tests") return true;
  return false;
}

// Every include that breaks the rule, as "file:line: include".
std::vector<std::string> Violations(const fs::path& root) {
  std::vector<std::string> out;
  const std::regex quoted(R"(^\s*#\s*include\s*"([^/"]+)/)");
  const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  for (const auto& [layer, rank] : kRanks) {
    const fs::path dir = root / layer;
    if (!fs::is_directory(dir)) continue;
    const bool edge = std::find(kEdges.begin(), kEdges.end(), layer) != kEdges.end();
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
      const fs::path rel = fs::relative(p, root);
      const bool test = InTests(rel) || layer == "testkit";
      std::ifstream in(p);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        std::string bad;
        if (std::regex_search(line, m, quoted)) {
          auto it = kRanks.find(m[1].str());
          if (it == kRanks.end()) continue;
          const bool testKit = it->first == "testkit";
          if ((testKit && !test) || it->second > rank) bad = m[1].str() + "/";
        } else if (std::regex_search(line, m, angled) && !test && layer != "engine") {
          for (const auto& lib : edge ? kEngineOnly : kThirdParty)
            if (m[1].str().rfind(lib, 0) == 0) bad = m[1].str();
        }
        if (!bad.empty()) out.push_back(rel.string() + ":" + std::to_string(n) + ": " + bad);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

TEST(LayersTest, TheSourceTreeKeepsTheLayerRule) {
  const std::vector<std::string> none;
  EXPECT_EQ(Violations(TT_SOURCE_DIR), none);
}

TEST(LayersTest, UpwardAndThirdPartyIncludesAreFound) {
  const fs::path root = fs::temp_directory_path() / ("tt-layers-" + std::to_string(getpid()));
  fs::remove_all(root);
  Write(root / "engine/core/A.h", "#include \"engine/core/B.h\"\n#include <nlohmann/json.hpp>\n");
  Write(root / "engine/scene/C.cpp", "#include \"Frame/app/D.h\"\n");
  Write(root / "Frame/app/D.h", "#include \"engine/core/A.h\"\n#include <SDL.h>\n#include <vector>\n");
  Write(root / "services/server/E.cpp", "#include \"game/hub/F.h\"\n");
  Write(root / "game/hub/F.h", "#include \"services/server/E.h\"\n#include \"testkit/TestKit.h\"\n");
  Write(root / "game/hub/tests/FTest.cpp", "#include \"testkit/TestKit.h\"\n#include <gtest/gtest.h>\n");
  Write(root / "tools/x/G.cpp", "#include <CLI/CLI.hpp>\n#include <nlohmann/json.hpp>\n");
  EXPECT_EQ(Violations(root), (std::vector<std::string>{"Frame/app/D.h:2: SDL.h", "engine/scene/C.cpp:1: Frame/",
                                                        "game/hub/F.h:2: testkit/", "services/server/E.cpp:1: game/",
                                                        "tools/x/G.cpp:2: nlohmann/json.hpp"}));
  fs::remove_all(root);
}
