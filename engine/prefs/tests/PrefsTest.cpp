/*
 * Exercises the preference store and SqlDatabase on real files: reopening, hostile text, damaged
 * files, a killed writer and the in-memory fallback. The fixture gives a test its own directory
 * under the system's temporary path and removes it afterwards. Tests that need a file call
 * Prefs::Open() themselves, since the fixture leaves the store unopened.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlDatabase.h"
#include "testkit/TestKit.h"

namespace fs = std::filesystem;
using namespace tt;

namespace {
class PrefsTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The process id and test name keep parallel runs apart. Removing the directory first clears
    // what an earlier crashed run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("tt-prefs-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    // Closes the store before its files are deleted, so the next test doesn't inherit this
    // connection.
    Prefs::Close();
    fs::remove_all(dir_);
    EngineTest::TearDown();
  }
  fs::path dir_;
};
}  // namespace

TEST_F(PrefsTest, ValuesSurviveReopenAndTheEmptyKeyIsOrdinary) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_FALSE(Prefs::HasKey(""));
  EXPECT_TRUE(Prefs::SetString("", R"({"Props":[13000]})"));
  EXPECT_TRUE(Prefs::SetString("json/userData.json", "{\"Level\":3}"));
  // Writes the same key twice to take the update branch of the upsert; the reopened store must
  // hold Level 4.
  EXPECT_TRUE(Prefs::SetString("json/userData.json", "{\"Level\":4}"));
  EXPECT_TRUE(Prefs::SetInt("Pref_RecordCount", 7));
  // The explicit length 3 keeps the zero byte; from the literal alone the string would stop after
  // "a".
  std::string binary("a\0b", 3);
  EXPECT_TRUE(Prefs::SetString("bin", binary));
  Prefs::Close();
  ProcessState::Reset();

  ASSERT_TRUE(Prefs::Open(dir_.string()));
  EXPECT_EQ(Prefs::GetString(""), R"({"Props":[13000]})");
  EXPECT_EQ(Prefs::GetString("json/userData.json"), "{\"Level\":4}");
  EXPECT_EQ(Prefs::GetInt("Pref_RecordCount"), 7);
  EXPECT_EQ(Prefs::GetString("bin"), binary);
  EXPECT_TRUE(Prefs::DeleteKey(""));
  EXPECT_FALSE(Prefs::HasKey(""));
  EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");
}

TEST_F(PrefsTest, KeysAreDataNeverSql) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  // Pasted into a quoted SQL literal, this would end it and drop the table. The second key shows
  // that the table still works afterwards.
  const std::string evil = "x'); DROP TABLE prefs; --";
  EXPECT_TRUE(Prefs::SetString(evil, "v"));
  EXPECT_TRUE(Prefs::SetString("other", "w"));
  EXPECT_EQ(Prefs::GetString(evil), "v");
  EXPECT_EQ(Prefs::GetString("other"), "w");
}

TEST_F(PrefsTest, DamagedStoresAreKeptAsideNeverReplacedAndAnEmptyOneTakesOver) {
  fs::create_directories(dir_);
  // Three damaged opens in a row, most likely within one second.
  for (const char* progress : {"first progress", "second progress", "third progress"}) {
    // Releases the previous round's store before its file is overwritten with garbage.
    Prefs::Close();
    {
      // The inner scope closes the stream, so the text is on disk before Open() reads it.
      std::ofstream f(dir_ / "prefs.sqlite", std::ios::binary);
      f << "this is not a database, but somebody's " << progress << " might be in here";
    }
    // Open() succeeds although the file is damaged, because an empty store takes its place.
    ASSERT_TRUE(Prefs::Open(dir_.string()));
    EXPECT_TRUE(log.Contains("damaged", LogLevel::Error));
    EXPECT_FALSE(Prefs::HasKey("json/userData.json"));
    EXPECT_TRUE(Prefs::SetString("k", "v"));
  }
  std::set<std::string> kept;
  for (auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) {
      std::ifstream in(e.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      // Cuts out the words between the two markers; 11 is the length of "somebody's " with its
      // space. A kept file that had been overwritten would leave the set short of three entries.
      kept.insert(text.substr(text.find("somebody's ") + 11, text.find(" might") - text.find("somebody's ") - 11));
    }
  EXPECT_EQ(kept, (std::set<std::string>{"first progress", "second progress", "third progress"}));
}

TEST_F(PrefsTest, AKillDuringWritesLeavesTheOldOrTheNewValue) {
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  ASSERT_TRUE(Prefs::SetString("counter", "0"));
  // Closed before the fork, because a SQLite connection must not be carried into a child process.
  Prefs::Close();
  // A child rewrites the value as fast as it can; it is killed mid-stream.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Prefs::Open(dir_.string());
    // Writes values such as "17" followed by 2000 x's, so a partly written one would show in its
    // length.
    for (int i = 1;; ++i) Prefs::SetString("counter", std::to_string(i) + std::string(2000, 'x'));
  }
  usleep(150 * 1000);
  // SIGKILL can't be caught, so no destructor or Close() runs in the child.
  kill(pid, SIGKILL);
  int status = 0;
  // Waits until the child is gone, and its file locks with it, before the store is opened again.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  std::string v = Prefs::GetString("counter");
  ASSERT_FALSE(v.empty());
  // If no write of the child landed, the value is "0" without an x: find gives npos, substr takes
  // the whole string, and the length check is skipped.
  size_t digits = v.find('x');
  int n = std::stoi(v.substr(0, digits));
  EXPECT_GE(n, 0);
  if (n > 0) {
    EXPECT_EQ(v.size() - digits, 2000u) << "a torn value";
  }
  EXPECT_FALSE(log.Contains("damaged"));
}

TEST_F(PrefsTest, WithoutOpenTheStoreLivesInMemory) {
  EXPECT_TRUE(Prefs::SetString("a", "1"));
  EXPECT_EQ(Prefs::GetString("a"), "1");
  EXPECT_EQ(Prefs::FilePath(), ":memory:");
}

TEST_F(PrefsTest, ADatabaseKeepsRowsWithAnyTextAcrossReopening) {
  const std::string path = (dir_ / "records.sqlite").string();
  fs::create_directories(dir_);
  // Mixes both kinds of quotes, a statement end, a newline and non-ASCII bytes.
  const std::string tricky = "it's \"quoted\"'); DROP TABLE t; --\n\xe5\x90\x8d";
  {
    SqlDatabase db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, n INTEGER)"));
    ASSERT_TRUE(db.Run("INSERT INTO t(name, n) VALUES(?1, ?2)", {tricky, int64_t{-7}}));
    // nullptr is stored as NULL and reads back as "". 1 << 40 doesn't fit in 32 bits, so it shows
    // that integers keep their full width.
    ASSERT_TRUE(db.Run("INSERT INTO t(name, n) VALUES(?1, ?2)", {nullptr, int64_t{1} << 40}));
    std::string error;
    // The unknown column fails while the statement is prepared, and SQLite's message names it.
    EXPECT_FALSE(db.Run("SELECT nope FROM t", {}, nullptr, &error));
    EXPECT_NE(error.find("nope"), std::string::npos) << error;
  }
  SqlDatabase db;
  ASSERT_TRUE(db.Open(path));
  std::vector<SqlDatabase::Row> rows;
  ASSERT_TRUE(db.Run("SELECT id, name, n FROM t ORDER BY id", {}, &rows));
  EXPECT_EQ(rows, (std::vector<SqlDatabase::Row>{{"1", tricky, "-7"}, {"2", "", "1099511627776"}}));
}
