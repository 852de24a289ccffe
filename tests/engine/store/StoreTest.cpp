// Tests of the settings store: typed reads and their defaults, keys and values that must be
// bound rather than pasted into SQL, exact floats, persistence, durability across SIGKILL,
// files that are not stores, the default path and the write observer.
#include "engine/store/Store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace mp {
namespace {

namespace fs = std::filesystem;

// Collects the store's log lines so a test can assert on their number and text. The function from
// Fn() holds a pointer to this object, so the capture must stay in place and outlive the store;
// the tests declare it before the store, which destroys it afterwards.
struct LogCapture {
  std::vector<std::string> lines;
  Store::LogFn Fn() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
  std::string Text() const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
};

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so it needs a writable buffer rather than a literal. If
    // it fails, path_ stays empty, and the destructor checks for that before it deletes anything.
    std::string tmpl = (fs::temp_directory_path() / "magpile-store-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
// Tests that compare bytes before and after therefore assert first that the original is not empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the bytes are in the file before the caller's next line. NULs inside `bytes`
// are written too, since the string's own length is used.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file through SQLite directly, apart from the store.
void RawExec(const std::string& path, const std::string& sql) {
  // sqlite3_open creates a missing file, which the tests use to build foreign databases from
  // nothing. `sql` may hold several statements. The ASSERT leaves only this helper, so the calling
  // test runs on unless it checks HasFatalFailure().
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  // The message is allocated by SQLite and must be freed by it; a null pointer, when there was no
  // error, is accepted.
  sqlite3_free(error);
  sqlite3_close(db);
}

// First column of the first row of `sql`, read through SQLite directly.
std::optional<std::string> RawQuery(const std::string& path, const std::string& sql) {
  // Gives nullopt when the file does not open, the SQL does not compile or there is no row, and an
  // empty string for SQL NULL. Numbers arrive as text, so a count of one row reads "1". Without
  // SQLITE_OPEN_CREATE, a query on a missing path leaves no new file behind.
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s, 0);
      // The text belongs to the statement, so it is copied into `out` before the finalize below
      // releases it.
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    // Finalize and close both accept null, so one cleanup path serves success and failure. A
    // handle can exist even when opening failed, which is why the close stands outside the if.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// Each open of ":memory:" is a separate empty database, so cases in a loop cannot see one
// another's keys.
std::unique_ptr<Store> OpenMemory(LogCapture& log) {
  return Store::Open(":memory:", log.Fn());
}

// Compares floats by bit pattern, because == calls -0.0f and 0.0f equal and would hide a lost
// sign. memcpy reads the bits without breaking the aliasing rules.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// --- typed reads --------------------------------------------------------------------------

TEST(StoreReads, DefaultForAbsentKeyOrAnotherType) {
  // Tells which setter a case calls; kNone calls none, so the key stays absent.
  enum class Kind { kNone, kInt, kFloat, kString };
  struct Case {
    const char* name;
    Kind kind;
    int i = 0;
    float f = 0;
    std::string s = {};
  };
  // Text that looks like a number is still text: no reads convert between types.
  const Case cases[] = {
      {"absent", Kind::kNone},
      {"int", Kind::kInt, 7},
      {"int zero", Kind::kInt, 0},
      {"float", Kind::kFloat, 0, 2.5f},
      {"whole float", Kind::kFloat, 0, 3.0f},
      {"string", Kind::kString, 0, 0, "seven"},
      {"numeric string", Kind::kString, 0, 0, "12"},
      {"decimal string", Kind::kString, 0, 0, "2.5"},
      {"empty string", Kind::kString, 0, 0, ""},
  };
  // Each case writes at most one value and then reads it through all three getters. For "numeric
  // string", GetInt gives -99, GetFloat gives -9.5 and only GetString gives "12". The defaults
  // differ from every stored value, so a default cannot pass for a real read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto store = OpenMemory(log);
    ASSERT_TRUE(store);
    if (c.kind == Kind::kInt) store->SetInt("k", c.i);
    if (c.kind == Kind::kFloat) store->SetFloat("k", c.f);
    if (c.kind == Kind::kString) store->SetString("k", c.s);

    EXPECT_EQ(store->HasKey("k"), c.kind != Kind::kNone);
    EXPECT_EQ(store->GetInt("k", -99), c.kind == Kind::kInt ? c.i : -99);
    EXPECT_EQ(store->GetFloat("k", -9.5f), c.kind == Kind::kFloat ? c.f : -9.5f);
    EXPECT_EQ(store->GetString("k", "def"), c.kind == Kind::kString ? c.s : "def");
    // Reading a key as another type is an ordinary miss, not an error, so nothing may be logged.
    EXPECT_EQ(log.lines, std::vector<std::string>{});
  }
}

TEST(StoreReads, WriteOfAnotherTypeReplacesTheValue) {
  LogCapture log;
  auto store = OpenMemory(log);
  ASSERT_TRUE(store);
  store->SetInt("k", 5);
  store->SetString("k", "five");
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetString("k", ""), "five");
  store->SetFloat("k", 5.5f);
  EXPECT_EQ(store->GetString("k", "none"), "none");
  EXPECT_EQ(store->GetFloat("k", 0), 5.5f);
  // Three writes of three types leave one entry: a key has a single row, and a write replaces its
  // type along with its value.
  EXPECT_EQ(store->All().size(), 1u);
}

// --- binding ------------------------------------------------------------------------------

TEST(StoreValues, OddKeysAndValuesRoundTrip) {
  // These keys hold quotes, SQL, parameter names, format directives, a line break, a NUL,
  // non-ASCII text, nothing at all, or 2000 characters. The key with the NUL is built with an
  // explicit length of 10, since a plain literal would end after "nul".
  const std::vector<std::string> keys = {
      "plain",
      "it's",
      "\"double quoted\"",
      "semi;colon",
      "'; DROP TABLE x; --",
      "'; DROP TABLE settings; --",
      "k'); DELETE FROM settings; --",
      "?1",
      ":key",
      "%s%n{}",
      "line\nbreak",
      std::string("nul\0inside", 10),
      "ключ",
      "鍵🔑",
      "",
      std::string(2000, 'x'),
  };
  LogCapture log;
  auto store = OpenMemory(log);
  ASSERT_TRUE(store);
  for (size_t i = 0; i < keys.size(); ++i) {
    // All writes come before any read, and each key gets its own number. If two keys were folded
    // into one, the later write would overwrite the earlier and the read loop would show it. The
    // "s:" prefix keeps the string from replacing the int under the same key.
    ASSERT_TRUE(store->SetInt(keys[i], int(i) + 100));
    ASSERT_TRUE(store->SetString("s:" + keys[i], keys[i]));
  }
  // Every key kept its own value: nothing was cut at a quote, NUL or semicolon, nothing ran.
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(store->HasKey(keys[i]));
    EXPECT_EQ(store->GetInt(keys[i], -1), int(i) + 100);
    EXPECT_EQ(store->GetString("s:" + keys[i], "?"), keys[i]);
  }
  // Two rows for each of the 16 keys make 32. A key that ran as SQL and dropped or emptied the
  // table would break this count, and deleting one odd key below must take away exactly one row.
  EXPECT_EQ(store->All().size(), 2 * keys.size());
  EXPECT_FALSE(store->HasKey("nul"));  // the key with a NUL is not its prefix
  store->DeleteKey("'; DROP TABLE x; --");
  EXPECT_FALSE(store->HasKey("'; DROP TABLE x; --"));
  EXPECT_EQ(store->All().size(), 2 * keys.size() - 1);
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// --- exact numbers ------------------------------------------------------------------------

TEST(StoreValues, NumbersRoundTripExactlyThroughAFile) {
  // Values that a detour through short decimal text or a loose comparison would spoil: negative
  // zero, the largest and smallest normal floats, the smallest subnormal, and the neighbour just
  // above 1.
  const float floats[] = {0.1f,
                          1e-7f,
                          -0.0f,
                          1.0f / 3.0f,
                          123456.789f,
                          16777216.0f,
                          3.0e38f,
                          FLT_MAX,
                          -FLT_MAX,
                          FLT_MIN,
                          std::numeric_limits<float>::denorm_min(),
                          std::nextafter(1.0f, 2.0f)};
  const int ints[] = {0, -1, 1, INT_MAX, INT_MIN, 1 << 30};
  TempDir dir;
  std::string path = dir.File("settings.db");
  LogCapture log;
  {
    // The inner scope closes this store, so the reads further down go through a new connection to
    // the file and not through anything the first one kept in memory.
    auto store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store);
    for (size_t i = 0; i < std::size(floats); ++i)
      ASSERT_TRUE(store->SetFloat(fmt::format("f{}", i), floats[i]));
    for (size_t i = 0; i < std::size(ints); ++i)
      ASSERT_TRUE(store->SetInt(fmt::format("i{}", i), ints[i]));
  }
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  for (size_t i = 0; i < std::size(floats); ++i) {
    SCOPED_TRACE(fmt::format("float {}", floats[i]));
    // The default 42 is not among the written floats, so a lost key or a wrong type fails here
    // too.
    EXPECT_EQ(Bits(store->GetFloat(fmt::format("f{}", i), 42.0f)), Bits(floats[i]));
  }
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(store->GetInt(fmt::format("i{}", i), 42), ints[i]);
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// Money, points and gas are kept finite: a float that is not finite is never written, and one
// found in the file (written from outside) reads as the default. Both are logged.
TEST(StoreValues, NonFiniteFloatsAreRefusedAndLogged) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float value : bad) {
    SCOPED_TRACE(fmt::format("{}", value));
    LogCapture log;
    auto store = OpenMemory(log);
    ASSERT_TRUE(store);
    std::vector<std::string> started;
    store->SetWriteStartObserver([&](const std::string& k, const std::string&, const std::string&) {
      started.push_back(k);
    });
    // A good value goes in first, so the test can tell a refused write, which leaves 1.5, from one
    // that clears or damages the key. This write also accounts for the single entry in `started`.
    store->SetFloat("k", 1.5f);
    EXPECT_FALSE(store->SetFloat("k", value));
    EXPECT_EQ(store->GetFloat("k", 0), 1.5f);
    EXPECT_EQ(started, std::vector<std::string>{"k"}) << "a refused write is not announced";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("not a finite float"), std::string::npos) << log.lines[0];
  }
}

TEST(StoreValues, NonFiniteFloatsInTheFileReadAsTheDefault) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  {
    // The rows are written through the store so that they carry the type "float"; the raw SQL then
    // changes only their values. The store closes at the end of this scope, before the other
    // connection edits the file.
    auto store = Store::Open(path, {});
    ASSERT_TRUE(store);
    for (const char* key : {"up", "down", "huge", "fine"}) store->SetFloat(key, 2.5f);
  }
  // SQLite reads 9e999 as infinity; 1e39 is a finite double but no float.
  RawExec(path,
          "UPDATE settings SET value = 9e999 WHERE key = 'up';"
          "UPDATE settings SET value = -9e999 WHERE key = 'down';"
          "UPDATE settings SET value = 1e39 WHERE key = 'huge';");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetFloat("up", 7), 7);
  EXPECT_EQ(store->GetFloat("down", 7), 7);
  EXPECT_EQ(store->GetFloat("huge", 7), 7);
  EXPECT_EQ(store->GetFloat("fine", 7), 2.5f);
  // One line for each of the three bad reads, in the order of the reads, and none for "fine".
  ASSERT_EQ(log.lines.size(), 3u) << log.Text();
  // rfind with position 0 can match only at the start, so comparing its result with 0 is a prefix
  // test. Other tests here use the same form.
  EXPECT_EQ(log.lines[0].rfind("store: key 'up' in " + path + " holds ", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find("not a finite float; reading 7 instead"), std::string::npos)
      << log.lines[0];
}

// --- listing and observing ----------------------------------------------------------------

TEST(StoreListing, AllListsTypesAndValuesSortedByKey) {
  LogCapture log;
  auto store = OpenMemory(log);
  ASSERT_TRUE(store);
  // The keys go in out of order, so the sorted result cannot come from insertion order. "e" is
  // written twice with different types and must be listed once, with the later type and value.
  store->SetInt("b", 42);
  store->SetFloat("a", 0.1f);
  store->SetString("c", "x y");
  store->SetFloat("d", 1e-7f);
  store->SetInt("e", -3);
  store->SetString("e", "replaced");
  store->SetString("f", "");
  using E = Store::Entry;
  // Floats are listed in a short form that still names the same float: 0.1f shows as "0.1", not as
  // the longer digits of its double value.
  EXPECT_EQ(store->All(), (std::vector<E>{{"a", "float", "0.1"},
                                          {"b", "int", "42"},
                                          {"c", "string", "x y"},
                                          {"d", "float", "1e-07"},
                                          {"e", "string", "replaced"},
                                          {"f", "string", ""}}));
  store->DeleteKey("b");
  // Deleting a key that is not there changes nothing: six entries less "b" leave five.
  store->DeleteKey("absent");
  EXPECT_EQ(store->All().size(), 5u);
  EXPECT_FALSE(store->HasKey("b"));
  store->DeleteAll();
  EXPECT_EQ(store->All(), std::vector<E>{});
  EXPECT_FALSE(store->HasKey("a"));
}

TEST(StoreObserver, ReportsEachCommittedWrite) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  struct Call {
    std::string key, type, value;
    // This is what shows that the report follows the commit. A second connection sees only
    // committed rows, so "1" for the first write means its row was already in the file when the
    // observer ran.
    std::optional<std::string> onDisk;  // what another connection reads at that moment
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  store->SetWriteObserver([&](const std::string& k, const std::string& t, const std::string& v) {
    calls.push_back({k, t, v, RawQuery(path, "SELECT count(*) FROM settings")});
  });
  store->SetInt("money", 120);
  store->SetFloat("volume", 0.1f);
  store->SetString("name", "crane");
  store->SetFloat("bad", std::numeric_limits<float>::quiet_NaN());  // refused: not reported
  store->DeleteKey("money");
  store->DeleteAll();
  // Deletions use the type field for "delete" or "delete-all" and leave the value empty;
  // delete-all has no key either. The refused NaN leaves no entry between "name" and the delete of
  // "money".
  EXPECT_EQ(calls, (std::vector<Call>{{"money", "int", "120", "1"},
                                      {"volume", "float", "0.1", "2"},
                                      {"name", "string", "crane", "3"},
                                      {"money", "delete", "", "2"},
                                      {"", "delete-all", "", "0"}}));
  // Setting a null observer turns reporting off: the write that follows must leave the five calls
  // as they are.
  store->SetWriteObserver(nullptr);
  store->SetInt("after", 1);
  EXPECT_EQ(calls.size(), 5u);
}

// Each write is announced before it starts and reported once committed: a reader of both
// knows that only the last announced, unreported write may have landed unseen.
TEST(StoreObserver, AnnouncesEachWriteBeforeItStarts) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  std::vector<std::string> events;
  // Builds an observer that tags its events with `when`. The tag is captured by value because the
  // parameter is gone once record returns; the list and path are captured by reference and outlive
  // the calls.
  auto record = [&](const char* when) {
    return [&events, &path, when](const std::string& k, const std::string& t,
                                  const std::string& v) {
      events.push_back(fmt::format("{} {} {} {} rows={}", when, k, t, v,
                                   RawQuery(path, "SELECT count(*) FROM settings").value_or("?")));
    };
  };
  store->SetWriteStartObserver(record("start"));
  store->SetWriteObserver(record("done"));
  store->SetInt("money", 7);
  store->SetFloat("bad", std::numeric_limits<float>::quiet_NaN());  // refused before it starts
  store->SetString("name", "crane");
  store->DeleteKey("money");
  store->DeleteAll();
  // The row count places each event around the commit: the first write sees 0 rows at "start" and
  // 1 at "done", and deletes go the other way. The double spaces come from the empty value of a
  // delete and, for delete-all, the empty key as well.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "start money int 7 rows=0", "done money int 7 rows=1",
                        "start name string crane rows=1", "done name string crane rows=2",
                        "start money delete  rows=2", "done money delete  rows=1",
                        "start  delete-all  rows=1", "done  delete-all  rows=0"}));
  store->SetWriteStartObserver(nullptr);
  store->SetInt("after", 1);
  EXPECT_EQ(events.size(), 9u);  // only the commit of the last write
}

// --- files --------------------------------------------------------------------------------

TEST(StoreFile, PersistsAcrossReopenInWalMode) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  LogCapture log;
  {
    auto store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Path(), path);
    store->SetInt("level", 4);
    store->SetFloat("music", 0.75f);
    store->SetString("skin", "rusty");
    // Written and then deleted before closing, so the reopen below checks that deletions persist
    // as well as writes.
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
    // Asked through a second connection while the store is still open. WAL mode is recorded in the
    // database file, so another connection reports it too.
    EXPECT_EQ(RawQuery(path, "PRAGMA journal_mode"), "wal");
  }
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("level", 0), 4);
  EXPECT_EQ(store->GetFloat("music", 0), 0.75f);
  EXPECT_EQ(store->GetString("skin", ""), "rusty");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// The table refuses a row of an unknown type, whether the file was made by this build or by
// one whose type check was an IN list; both kinds open and take writes.
TEST(StoreFile, TypeCheckRefusesUnknownTypesInNewAndOlderFiles) {
  TempDir dir;
  const std::string made = dir.File("new.db"), older = dir.File("older.db");
  // The application_id has to be set here: a settings table under a different id counts as another
  // program's file and would be moved aside instead of opened.
  RawExec(older,
          "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type "
          "IN ('int', 'float', 'string')), value NOT NULL); PRAGMA application_id = 1297109844");
  LogCapture log;
  // The returned store is dropped at once, which creates the new file and closes it, so both paths
  // then go through the same loop as existing files.
  ASSERT_TRUE(Store::Open(made, log.Fn()));
  for (const std::string& path : {made, older}) {
    {
      auto store = Store::Open(path, log.Fn());
      ASSERT_TRUE(store) << path;
      EXPECT_TRUE(store->SetFloat("money", 12.5f)) << path;
      // Writing a second type over the first takes the row through the type check again on
      // replacement, in the old form of the table as well as the new.
      EXPECT_TRUE(store->SetString("money", "twelve")) << path;
    }
    EXPECT_EQ(RawQuery(path, "SELECT type FROM settings WHERE key = 'money'"), "string") << path;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Goes around the store, so the refusal can come only from the constraint in the table itself.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO settings VALUES ('odd', 'bool', 1)", nullptr, nullptr,
                           nullptr),
              SQLITE_CONSTRAINT)
        << path;
    sqlite3_close(db);
  }
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// A zero-length file is a valid empty database to SQLite, so it is adopted where it stands: no
// copy moved aside and no log line.
TEST(StoreFile, EmptyFileBecomesAStoreInPlace) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  WriteBytes(path, "");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->SetInt("k", 1));
  EXPECT_EQ(store->GetInt("k", 0), 1);
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// Debian's SQLite reads names beginning with "file:" as URIs; a store path never is one.
TEST(StoreFile, UriLikePathIsAPlainFileName) {
  TempDir dir;
  std::string oldCwd = fs::current_path().string();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  // Read as a URI, this name would ask for an in-memory database and the value would be gone on
  // reopening. Reading 9 back, and finding a file with this exact name, shows it was taken
  // literally.
  const std::string name = "file:odd.db?mode=memory&vfs=unix-none";
  LogCapture log;
  {
    auto store = Store::Open(name, log.Fn());
    // An EXPECT, not an ASSERT: leaving the test here would keep the process inside a directory
    // that TempDir is about to delete. For the same reason the result below is kept in a bool and
    // checked only after changing back.
    EXPECT_TRUE(store && store->SetInt("k", 9));
  }
  auto again = Store::Open(name, log.Fn());
  bool persisted = again && again->GetInt("k", 0) == 9;
  // Closes the store before the working directory changes, while its relative name still means the
  // same file.
  again.reset();
  ASSERT_EQ(chdir(oldCwd.c_str()), 0);
  EXPECT_TRUE(persisted);
  EXPECT_TRUE(fs::exists(dir.File(name)));
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST(StoreFile, MissingDirectoryFailsWithALogLine) {
  TempDir dir;
  LogCapture log;
  // Open does not create missing parent directories; it returns null and logs one line.
  EXPECT_EQ(Store::Open(dir.File("no/such/dir/settings.db"), log.Fn()), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("store: cannot open"), std::string::npos) << log.lines[0];
  // SQLite would accept an empty name and open a temporary database that vanishes on close, so the
  // store has to refuse it itself.
  EXPECT_EQ(Store::Open("", log.Fn()), nullptr);
  EXPECT_EQ(log.lines.size(), 2u);
}

// --- durability ---------------------------------------------------------------------------

// The child writes "count" = i and "k<i>" = "v<i>", then reports i through a pipe, until it
// is killed. Every write reported before the kill must be in the file afterwards.
TEST(StoreDurability, WritesThatReturnedSurviveSigkill) {
  // INT_MAX in a field switches that way of killing off, so each case uses exactly one of the two.
  struct Case {
    const char* name;
    int childKillsItselfAfter;  // the child raises SIGKILL right after this write returned
    int parentKillsAfter;       // the parent sends SIGKILL once this write was reported
  };
  const Case cases[] = {
      {"killed right after its first write", 1, INT_MAX},
      {"killed right after its tenth write", 10, INT_MAX},
      {"killed from outside while writing", INT_MAX, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("settings.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child leaves through _exit on every failure, so it does not run the test program's
      // exit handlers or flush buffers copied by fork. Codes 2 to 5 tell which step failed and
      // appear in the parent's message.
      close(fds[0]);
      auto store = Store::Open(path, nullptr);
      if (!store) _exit(2);
      for (int i = 1; i < INT_MAX; ++i) {
        if (!store->SetInt("count", i)) _exit(3);
        if (!store->SetString(fmt::format("k{}", i), fmt::format("v{}", i))) _exit(3);
        // The kill comes before the report, so this last write is known to have returned but never
        // reaches the pipe. With 10, the pipe carries 1 to 9 and the parent later sets `last` to
        // 10 itself.
        if (i == c.childKillsItselfAfter) raise(SIGKILL);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(5);
    }
    // The parent must drop its own copy of the write end. Otherwise read would not see the end of
    // the pipe when the child dies, and the loops here would block for good.
    close(fds[1]);
    int last = 0, got = 0;
    while (last < c.parentKillsAfter && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    // For a child that has already killed itself this does nothing: it has not been waited for
    // yet, so its pid cannot have been given to another process.
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped no more reports can arrive, so the loop below drains all that are
    // left. `last` may therefore end above 40 in the outside-kill case, and those writes are
    // checked too.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    if (c.childKillsItselfAfter != INT_MAX) last = c.childKillsItselfAfter;
    ASSERT_GE(last, 1);
    // The connection was never closed, so the writes are still in the log beside the file.
    ASSERT_TRUE(fs::exists(path + "-wal"));

    // The first open after the kill, so SQLite recovers the log here, before the store looks at
    // the file.
    EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), "ok");
    LogCapture log;
    auto store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store);
    // At least, not equal: the child may have stored a higher count and been killed before
    // reporting it.
    EXPECT_GE(store->GetInt("count", 0), last);
    int missing = 0;
    for (int i = 1; i <= last; ++i)
      missing += store->GetString(fmt::format("k{}", i), "") != fmt::format("v{}", i);
    EXPECT_EQ(missing, 0) << "of " << last;
    EXPECT_EQ(log.lines, std::vector<std::string>{});
  }
}

// --- files that are not stores ------------------------------------------------------------

std::string RandomBytes(size_t n) {
  // The seed is fixed and the output of mt19937 is set by the standard, so every run tests the
  // same bytes.
  std::mt19937 rng(1234);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = char(rng() & 0xff);
  return bytes;
}

// A real store with enough rows for several pages, then a page in the middle overwritten.
void MakeDamagedStore(const std::string& path) {
  {
    // Closing the last connection folds the log into the main file, so the bytes read below hold
    // all the rows. Damage done while rows were still only in the log would miss them.
    auto store = Store::Open(path, nullptr);
    ASSERT_TRUE(store);
    for (int i = 0; i < 400; ++i) store->SetString(fmt::format("key{}", i), std::string(100, 'v'));
  }
  std::string bytes = ReadBytes(path);
  // Overwriting bytes 8192 to 12287 needs a file longer than that, with pages left on either side.
  // The first page stays whole, so the file still has a good SQLite header and the damage lies
  // further in.
  ASSERT_GT(bytes.size(), 4 * 4096u);
  for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5);
  WriteBytes(path, bytes);
}

TEST(StoreFile, FileThatIsNotAStoreIsMovedAside) {
  struct Case {
    const char* name;
    // Writes the bad file at `path`. The cases run from bytes that are no database at all to real
    // databases with the wrong tables, the wrong mark or broken pages, and all must end the same
    // way.
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"random bytes", [](const std::string& p) { WriteBytes(p, RandomBytes(8192)); }},
      {"short text", [](const std::string& p) { WriteBytes(p, "not a database\n"); }},
      {"database with another table",
       [](const std::string& p) {
         RawExec(p,
                 "CREATE TABLE scores (name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES ('a', 10);");
       }},
      {"settings table of another program",
       [](const std::string& p) {
         RawExec(p,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, type TEXT, value);"
                 "PRAGMA application_id = 1234;");
       }},
      {"store mark but wrong columns",
       [](const std::string& p) {
         RawExec(p,
                 "CREATE TABLE settings (name TEXT, v INTEGER);"
                 "PRAGMA application_id = 1297109844;");
       }},
      {"damaged store", MakeDamagedStore},
      {"text file of another kind",
       [](const std::string& p) {
         WriteBytes(p, "{\"Money\": 120, \"level\": 3}\n" + std::string(5000, ' ') + "\n");
       }},
      {"SQLite header then random bytes",
       [](const std::string& p) {
         // The length 16 keeps the NUL that ends the SQLite header string; with 8176 random bytes
         // the file is 8192 long.
         WriteBytes(p, std::string("SQLite format 3\0", 16) + RandomBytes(8176));
       }},
      {"store cut short",
       [](const std::string& p) {
         {
           auto store = Store::Open(p, {});
           for (int i = 0; i < 400; ++i)
             store->SetString(fmt::format("k{}", i), std::string(50, 'v'));
         }
         std::string bytes = ReadBytes(p);
         // The extra 100 bytes make the cut fall inside a page rather than on a page boundary.
         WriteBytes(p, bytes.substr(0, bytes.size() / 2 + 100));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("settings.db");
    c.make(path);
    // A failed ASSERT inside `make` returns only from that helper, so the test has to stop here
    // itself.
    if (HasFatalFailure()) return;
    std::string original = ReadBytes(path);
    // An empty file would be adopted in place instead of moved, and an empty string would also
    // match a missing copy further down.
    ASSERT_FALSE(original.empty());

    LogCapture log;
    auto store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store) << log.Text();
    std::string aside = path + ".corrupt-1";
    ASSERT_EQ(log.lines.size(), 1u) << log.Text();
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << log.lines[0];
    EXPECT_EQ(
        log.lines[0].rfind(
            fmt::format("store: {} is not a settings store; moved aside to {}", path, aside), 0),
        0u)
        << log.lines[0];
    EXPECT_EQ(ReadBytes(aside), original);
    EXPECT_EQ(store->All(), std::vector<Store::Entry>{});
    EXPECT_TRUE(store->SetInt("fresh", 1));
    // Closes the fresh store before the same path is opened again.
    store.reset();

    // The fresh store is a store: it reopens as it is, and the bad copy stays untouched.
    log.lines.clear();
    store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("fresh", 0), 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(aside), original);
    // A second copy would mean the fresh store had itself been taken for a bad file on reopening.
    EXPECT_FALSE(fs::exists(path + ".corrupt-2"));
  }
}

TEST(StoreFile, MoveAsideTakesTheFirstFreeNumber) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  WriteBytes(path + ".corrupt-1", "earlier bad file");
  // Number 2 is taken by a log alone. Moving the new file to ".corrupt-2" would pair it with a log
  // that belongs to another database, so a number counts as free only when neither name exists,
  // which leaves 3.
  WriteBytes(path + ".corrupt-2-wal", "log of an earlier bad file");
  WriteBytes(path, "new bad file");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "earlier bad file");
  EXPECT_EQ(ReadBytes(path + ".corrupt-2-wal"), "log of an earlier bad file");
  EXPECT_FALSE(fs::exists(path + ".corrupt-2"));
  EXPECT_EQ(ReadBytes(path + ".corrupt-3"), "new bad file");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("moved aside to " + path + ".corrupt-3"), std::string::npos);
}

// A log left beside a bad file belongs to it: it moves with it and is not replayed into
// the fresh store.
TEST(StoreFile, LogBesideABadFileMovesWithIt) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  WriteBytes(path, "not a database");
  WriteBytes(path + "-wal", "stale log");
  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store);
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "not a database");
  EXPECT_EQ(ReadBytes(path + ".corrupt-1-wal"), "stale log");
  EXPECT_TRUE(store->SetInt("k", 1));
}

// Another program's database in WAL mode, with writes still only in its log: looking at it
// must not fold the log into the file, and both move aside byte for byte.
TEST(StoreFile, BadWalDatabaseMovesAsideUnchanged) {
  TempDir dir;
  std::string path = dir.File("settings.db");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         "CREATE TABLE scores (name TEXT); INSERT INTO scores VALUES ('a');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  std::string file = ReadBytes(path), wal = ReadBytes(path + "-wal");
  ASSERT_FALSE(wal.empty());

  LogCapture log;
  auto store = Store::Open(path, log.Fn());
  ASSERT_TRUE(store) << log.Text();
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), file);
  EXPECT_EQ(ReadBytes(path + ".corrupt-1-wal"), wal);
  // The row was only in the log, so finding it shows the two files still work as a pair under the
  // new name. This query must come after the byte comparisons, because opening and closing the
  // database can itself fold the log into the file.
  EXPECT_EQ(RawQuery(path + ".corrupt-1", "SELECT name FROM scores"), "a");
  EXPECT_EQ(store->All(), std::vector<Store::Entry>{});
}

// A name one step short of the file-name limit leaves no room for ".corrupt-1", so the move
// fails even for root; the bad file must then stay where it is, untouched.
TEST(StoreFile, BadFileThatCannotBeMovedFailsOpen) {
  TempDir dir;
  // With the usual limit of 255 bytes, 250 leaves room for "-wal" (254) but not for ".corrupt-1"
  // (260).
  std::string path = dir.File(std::string(250, 'n'));
  WriteBytes(path, RandomBytes(4096));
  std::string original = ReadBytes(path);
  ASSERT_EQ(original.size(), 4096u);
  LogCapture log;
  EXPECT_EQ(Store::Open(path, log.Fn()), nullptr);
  ASSERT_EQ(log.lines.size(), 1u) << log.Text();
  EXPECT_NE(log.lines[0].find("is not a settings store"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("cannot be moved aside"), std::string::npos) << log.lines[0];
  EXPECT_EQ(ReadBytes(path), original);
}

// --- default path -------------------------------------------------------------------------

// Restores the variables DefaultPath reads.
class EnvGuard {
 public:
  EnvGuard() {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = getenv(name);
      // nullopt records that the variable was unset, which is not the same as empty; the
      // destructor unsets it again in that case. The value is copied because a later setenv may
      // invalidate the pointer from getenv.
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(StorePaths, DefaultPathFollowsXdgDataHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;  // relative to the temp dir when it starts with '/'
    const char* expected;            // relative to the temp dir
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", "/xdg", "/xdg/magpile/settings.db"},
      {"XDG_DATA_HOME unset", std::nullopt, "/home/.local/share/magpile/settings.db"},
      {"XDG_DATA_HOME empty", "", "/home/.local/share/magpile/settings.db"},
      {"XDG_DATA_HOME relative is ignored", "rel/xdg", "/home/.local/share/magpile/settings.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard env;
    TempDir dir;
    // HOME points into the temp directory, so the fallback path cannot reach the real home of
    // whoever runs the tests.
    setenv("HOME", (dir.Path() + "/home").c_str(), 1);
    if (!c.xdg)
      unsetenv("XDG_DATA_HOME");
    else if (c.xdg->rfind("/", 0) == 0)
      setenv("XDG_DATA_HOME", (dir.Path() + *c.xdg).c_str(), 1);
    else
      setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);

    std::string path = Store::DefaultPath();
    EXPECT_EQ(path, dir.Path() + c.expected);
    // Nothing in the test creates these directories, and Open does not create them either, so
    // DefaultPath must have done it. The open below relies on that.
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));
    LogCapture log;
    auto store = Store::Open(path, log.Fn());
    ASSERT_TRUE(store) << log.Text();
    EXPECT_TRUE(store->SetInt("k", 1));
  }
}

}  // namespace
}  // namespace mp
