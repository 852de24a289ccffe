// Settings store cost: one committed write (Store::SetInt) beside the same upsert done with
// bare sqlite3 calls on a file opened the same way (WAL, synchronous FULL, one prepared
// statement), and, in memory, beside bare sqlite3 on ":memory:" and a std::map write. Writes
// are timed one by one, turn about, in one run. Prints `row|...` lines for scripts/bench.sh.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store/Store.h"

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr int kKeys = 100;  // writes cycle over this many keys, as a game rewrites its keys

// The bare upsert: the store's table and statement, nothing around them.
class BareSqlite {
 public:
  explicit BareSqlite(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = FULL");
    Exec(
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL"
        " CHECK (type IN ('int', 'float', 'string')), value NOT NULL)");
    const char* sql =
        "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
    if (sqlite3_prepare_v2(db_, sql, -1, &upsert_, nullptr) != SQLITE_OK) std::abort();
  }
  ~BareSqlite() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }
  void Write(const std::string& key, int value) {
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 3, value);
    if (sqlite3_step(upsert_) != SQLITE_DONE) std::abort();
    sqlite3_reset(upsert_);
  }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

std::vector<std::string> Keys() {
  std::vector<std::string> k;
  for (int i = 0; i < kKeys; ++i) k.push_back("level" + std::to_string(i) + ".best");
  return k;
}

template <class F>
double Timed(F&& f) {
  auto t0 = Clock::now();
  f();
  return Us(Clock::now() - t0);
}

void Row(const char* what, double store, const std::string& baseline) {
  std::printf("row|%s|median %.1f us|%s|\n", what, store, baseline.c_str());
}

std::string Fmt(const char* format, double a, double b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

}  // namespace

int main() {
  auto keys = Keys();
  auto quiet = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

  // On a file, in a fresh folder beside the system's temporary files.
  std::string dir =
      (std::filesystem::temp_directory_path() / ("magpile-bench-store-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  {
    auto store = mp::Store::Open(dir + "/store.db", quiet);
    BareSqlite bare(dir + "/bare.db");
    if (!store) return 1;
    std::vector<double> s, b;
    for (int i = 0; i < 1000; ++i) {
      const std::string& key = keys[size_t(i % kKeys)];
      s.push_back(Timed([&] { store->SetInt(key, i); }));
      b.push_back(Timed([&] { bare.Write(key, i); }));
    }
    std::printf(
        "store write to a file (WAL, synchronous FULL), 1000 writes: store %.1f us, "
        "bare sqlite3 %.1f us (median)\n",
        Median(s), Median(b));
    Row("store write, file (WAL, synchronous FULL)", Median(s),
        Fmt("bare sqlite3 upsert, same file settings %.1f us", Median(b)));
  }
  std::filesystem::remove_all(dir);

  {
    auto store = mp::Store::Open(":memory:", quiet);
    BareSqlite bare(":memory:");
    std::map<std::string, int> map;
    std::vector<double> s, b, m;
    for (int i = 0; i < 20000; ++i) {
      const std::string& key = keys[size_t(i % kKeys)];
      s.push_back(Timed([&] { store->SetInt(key, i); }));
      b.push_back(Timed([&] { bare.Write(key, i); }));
      m.push_back(Timed([&] { map[key] = i; }));
    }
    std::printf(
        "store write in memory, 20000 writes: store %.2f us, bare sqlite3 %.2f us, "
        "std::map %.3f us (median)\n",
        Median(s), Median(b), Median(m));
    Row("store write, in memory", Median(s),
        Fmt("bare sqlite3 in memory %.2f us; std::map write %.2f us", Median(b), Median(m)));
  }
  return 0;
}
