#include "engine/store/Store.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mp {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours in the SQLite header ("MPST"), so another program's database that
// happens to have a "settings" table is still told apart.
constexpr int kApplicationId = 0x4D505354;

// `value` has no declared type on purpose: with no affinity SQLite keeps each value exactly as
// bound (an INTEGER stays an integer, a REAL a double, the text "007" stays text). The type
// check is spelt as comparisons: an IN list makes SQLite build a temporary table on every
// write, which doubled a write's cost (files made with the IN list keep it; both refuse the
// same rows).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type = 'int' OR type = 'float' OR type = 'string'),"
    " value NOT NULL)";

constexpr const char* kSelectOne = "SELECT type, value FROM settings WHERE key = ?1";
constexpr const char* kHasKey = "SELECT 1 FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings ORDER BY key";

constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxCorruptCopies = 100000;

// Finalises a prepared statement when its owner goes.
struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// Leaves a cached statement ready for its next use however the current one ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

int BindText(sqlite3_stmt* s, int index, const std::string& text) {
  // The statement is stepped and reset before `text` can change, so SQLite need not copy it.
  return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (!text) return {};
  return std::string(text, size_t(sqlite3_column_bytes(s, column)));
}

std::optional<int> ColumnInt(sqlite3_stmt* s, int column) {
  if (sqlite3_column_type(s, column) != SQLITE_INTEGER) return std::nullopt;
  sqlite3_int64 v = sqlite3_column_int64(s, column);
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return int(v);
}

// Every float is stored as the double of the same value, so the cast back is exact. Only
// finite floats are written, so anything else (infinity, beyond a float) was not written here.
std::optional<float> ColumnFloat(sqlite3_stmt* s, int column) {
  int kind = sqlite3_column_type(s, column);
  if (kind != SQLITE_FLOAT && kind != SQLITE_INTEGER) return std::nullopt;
  double d = sqlite3_column_double(s, column);
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
  return float(d);
}

std::optional<std::string> ColumnString(sqlite3_stmt* s, int column) {
  if (sqlite3_column_type(s, column) != SQLITE_TEXT) return std::nullopt;
  return ColumnText(s, column);
}

std::string FloatText(float f) {
  return fmt::format("{}", f);
}

// The value text of one row as Entry shows it; a row damaged from outside shows its raw text.
std::string ValueText(const std::string& type, sqlite3_stmt* s, int column) {
  if (type == "int") {
    if (auto v = ColumnInt(s, column)) return fmt::format("{}", *v);
  } else if (type == "float") {
    if (auto v = ColumnFloat(s, column)) return FloatText(*v);
  }
  return ColumnText(s, column);
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Debian's SQLite treats names starting with "file:" as URIs, which could carry options
// (mode, vfs, ...). A store path is always a plain file name.
std::string SqliteFileName(const std::string& path) {
  if (path.rfind("file:", 0) == 0) return "./" + path;
  return path;
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// SQLite's check reports one problem per line; a log line stays one line and short.
std::string OneLine(std::string text) {
  constexpr size_t kMax = 200;
  for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

// What Examine found in a freshly opened file.
enum class Verdict { kStore, kEmpty, kNotAStore, kError };

struct Finding {
  Verdict verdict = Verdict::kError;
  std::string why;
};

// Runs `sql` and reads the first column of its first row (empty when there is none).
int QueryText(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement s(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    *out = ColumnText(s.get(), 0);
    return SQLITE_OK;
  }
  out->clear();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool HasSettingsShape(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &raw, nullptr) != SQLITE_OK)
    return false;
  Statement s(raw);
  std::vector<std::string> names;
  while (sqlite3_step(s.get()) == SQLITE_ROW) names.push_back(ColumnText(s.get(), 1));
  return names == std::vector<std::string>{"key", "type", "value"};
}

// Reads only; the connection must have checkpoint-on-close switched off, so a file that turns
// out not to be ours is left exactly as it was.
Finding Examine(sqlite3* db) {
  std::string text;
  int rc = QueryText(db, "PRAGMA quick_check", &text);
  if (rc != SQLITE_OK) {
    return {IsDamage(rc) ? Verdict::kNotAStore : Verdict::kError, sqlite3_errmsg(db)};
  }
  if (text != "ok") return {Verdict::kNotAStore, "damaged: " + OneLine(text)};
  if ((rc = QueryText(db, "PRAGMA application_id", &text)) != SQLITE_OK)
    return {Verdict::kError, sqlite3_errmsg(db)};
  bool ours = text == std::to_string(kApplicationId);
  bool unmarked = text == "0";
  if ((rc = QueryText(db, "SELECT count(*) FROM sqlite_master", &text)) != SQLITE_OK)
    return {IsDamage(rc) ? Verdict::kNotAStore : Verdict::kError, sqlite3_errmsg(db)};
  if (text == "0") {
    if (ours || unmarked) return {Verdict::kEmpty, ""};
    return {Verdict::kNotAStore, "an empty database of another application"};
  }
  if (!ours) return {Verdict::kNotAStore, "a database of another application"};
  if (!HasSettingsShape(db)) return {Verdict::kNotAStore, "no settings table of the right shape"};
  return {Verdict::kStore, ""};
}

}  // namespace

struct Store::Impl {
  std::string path;
  LogFn log;
  WriteObserver observer;
  WriteObserver startObserver;
  Connection db;
  // Declared after the connection, so they are finalised before it closes.
  Statement selectOne, hasKey, upsert, deleteOne, deleteAll, selectAll;

  void Log(const std::string& line) const {
    if (log) log("store: " + line);
  }

  void Notify(const std::string& key, const std::string& type, const std::string& value) const {
    if (observer) observer(key, type, value);
  }
  void Announce(const std::string& key, const std::string& type, const std::string& value) const {
    if (startObserver) startObserver(key, type, value);
  }

  std::string Error() const { return sqlite3_errmsg(db.get()); }

  bool Prepare(const char* sql, Statement* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out->reset(raw);
    if (rc == SQLITE_OK) return true;
    Log(fmt::format("{}: cannot prepare a statement: {}", path, Error()));
    return false;
  }

  bool PrepareAll() {
    return Prepare(kSelectOne, &selectOne) && Prepare(kHasKey, &hasKey) &&
           Prepare(kUpsert, &upsert) && Prepare(kDeleteOne, &deleteOne) &&
           Prepare(kDeleteAll, &deleteAll) && Prepare(kSelectAll, &selectAll);
  }

  // Calls `read(statement)` on the key's row when it holds `type`; the value is column 1.
  template <class Read>
  void ReadTyped(const std::string& key, std::string_view type, Read read) const {
    sqlite3_stmt* s = selectOne.get();
    StatementUse use(s);
    BindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      if (ColumnText(s, 0) == type) read(s);
    } else if (rc != SQLITE_DONE) {
      Log(fmt::format("cannot read key '{}' from {}: {}", key, path, Error()));
    }
  }

  // Runs one write statement in autocommit mode: when it returns true the write is committed.
  template <class Bind>
  bool Write(sqlite3_stmt* s, const std::string& what, Bind bind) {
    StatementUse use(s);
    int rc = bind(s);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return true;
    Log(fmt::format("cannot {} in {}: {}", what, path, Error()));
    return false;
  }

  bool Upsert(const std::string& key, const char* type, const std::string& text,
              const std::function<int(sqlite3_stmt*)>& bindValue) {
    Announce(key, type, text);
    bool ok = Write(upsert.get(), fmt::format("write key '{}'", key), [&](sqlite3_stmt* s) {
      int rc = BindText(s, 1, key);
      if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
      if (rc == SQLITE_OK) rc = bindValue(s);
      return rc;
    });
    if (ok) Notify(key, type, text);
    return ok;
  }
};

namespace {

// Moves the bad file (and any journal files SQLite keeps beside it, which belong to it and must
// not be replayed into the fresh store) to the first free "<path>.corrupt-<N>".
std::optional<std::string> MoveAside(const std::string& path, const Store::LogFn& log,
                                     const std::string& why) {
  static constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
  auto taken = [](const std::string& base) {
    if (PathExists(base)) return true;
    for (const char* side : kSidecars)
      if (PathExists(base + side)) return true;
    return false;
  };
  auto say = [&](const std::string& line) {
    if (log) log("store: " + line);
  };
  std::string target;
  for (int n = 1; n <= kMaxCorruptCopies && target.empty(); ++n) {
    std::string candidate = fmt::format("{}.corrupt-{}", path, n);
    if (!taken(candidate)) target = candidate;
  }
  if (target.empty()) {
    say(fmt::format("{} is not a settings store ({}) and no free name is left to move it aside",
                    path, why));
    return std::nullopt;
  }
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    say(fmt::format("{} is not a settings store ({}) and cannot be moved aside to {}: {}", path,
                    why, target, std::strerror(errno)));
    return std::nullopt;
  }
  for (const char* side : kSidecars) {
    std::string from = path + side, to = target + side;
    if (PathExists(from) && std::rename(from.c_str(), to.c_str()) != 0) {
      say(fmt::format("{} was moved aside to {}, but {} cannot be moved to {}: {}", path, target,
                      from, to, std::strerror(errno)));
      return std::nullopt;
    }
  }
  say(fmt::format("{} is not a settings store; moved aside to {} ({})", path, target, why));
  return target;
}

Connection OpenConnection(const std::string& path, const Store::LogFn& log) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(SqliteFileName(path).c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    if (log)
      log(fmt::format("store: cannot open {}: {}", path,
                      raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

// Opens `path` and decides whether it holds a store; moves a file that is not one aside
// and opens a fresh file in its place. Null (logged) when that fails.
Connection OpenChecked(const std::string& path, const Store::LogFn& log, Verdict* verdict) {
  Connection db = OpenConnection(path, log);
  if (!db) return nullptr;
  Finding found = Examine(db.get());
  if (found.verdict == Verdict::kNotAStore) {
    db.reset();
    if (!MoveAside(path, log, found.why)) return nullptr;
    db = OpenConnection(path, log);
    if (!db) return nullptr;
    found = Examine(db.get());
  }
  if (found.verdict != Verdict::kStore && found.verdict != Verdict::kEmpty) {
    if (log) log(fmt::format("store: cannot read {}: {}", path, found.why));
    return nullptr;
  }
  *verdict = found.verdict;
  return db;
}

bool Exec(sqlite3* db, const std::string& path, const char* sql, const Store::LogFn& log) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  if (log) log(fmt::format("store: {}: '{}' failed: {}", path, sql, sqlite3_errmsg(db)));
  return false;
}

bool CreateTable(sqlite3* db, const std::string& path, const Store::LogFn& log) {
  std::string sql = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; COMMIT",
                                kCreateTable, kApplicationId);
  if (Exec(db, path, sql.c_str(), log)) return true;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// WAL: a write is one append to the log; synchronous=FULL syncs it at each commit, so a
// write that returned survives a kill and also a power cut. Settings writes are few.
bool Configure(sqlite3* db, const std::string& path, const Store::LogFn& log) {
  std::string mode;
  if (QueryText(db, "PRAGMA journal_mode = WAL", &mode) != SQLITE_OK) {
    if (log)
      log(fmt::format("store: cannot set the journal mode of {}: {}", path, sqlite3_errmsg(db)));
    return false;
  }
  if (mode != "wal" && path != ":memory:" && log)
    log(fmt::format("store: {} cannot use WAL here; journal mode is '{}'", path, mode));
  return Exec(db, path, "PRAGMA synchronous = FULL", log);
}

}  // namespace

std::unique_ptr<Store> Store::Open(const std::string& path, LogFn log) {
  try {
    if (path.empty()) {
      if (log) log("store: no store path given");
      return nullptr;
    }
    Verdict verdict = Verdict::kEmpty;
    Connection db = OpenChecked(path, log, &verdict);
    if (!db) return nullptr;
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      if (log) log(fmt::format("store: {} is read-only; writes could not be kept", path));
      return nullptr;
    }
    if (!Configure(db.get(), path, log)) return nullptr;
    if (verdict == Verdict::kEmpty && !CreateTable(db.get(), path, log)) return nullptr;
    // From here the file is ours: let the last close fold the log back into the file.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->log = log;  // a copy: the catch below may still need it
    impl->db = std::move(db);
    if (!impl->PrepareAll()) return nullptr;
    return std::unique_ptr<Store>(new Store(std::move(impl)));
  } catch (const std::exception& e) {
    if (log) log(fmt::format("store: cannot open {}: {}", path, e.what()));
    return nullptr;
  }
}

std::string Store::DefaultPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
      home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
      home = pw->pw_dir;
    }
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  fs::path dir = fs::path(base) / "magpile";
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    // Data directories are private to the user.
    if (!ec) fs::permissions(dir, fs::perms::owner_all, ec);
  }
  return (dir / "settings.db").string();
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

int Store::GetInt(const std::string& key, int def) const {
  int out = def;
  impl_->ReadTyped(key, "int", [&](sqlite3_stmt* s) {
    if (auto v = ColumnInt(s, 1)) out = *v;
  });
  return out;
}

float Store::GetFloat(const std::string& key, float def) const {
  float out = def;
  impl_->ReadTyped(key, "float", [&](sqlite3_stmt* s) {
    if (auto v = ColumnFloat(s, 1))
      out = *v;
    else
      impl_->Log(fmt::format("key '{}' in {} holds {}, not a finite float; reading {} instead", key,
                             impl_->path, ColumnText(s, 1), def));
  });
  return out;
}

std::string Store::GetString(const std::string& key, std::string def) const {
  std::string out = std::move(def);
  impl_->ReadTyped(key, "string", [&](sqlite3_stmt* s) {
    if (auto v = ColumnString(s, 1)) out = std::move(*v);
  });
  return out;
}

bool Store::SetInt(const std::string& key, int value) {
  return impl_->Upsert(key, "int", fmt::format("{}", value),
                       [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
}

bool Store::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    impl_->Log(fmt::format("refusing to write {} under key '{}' in {}: not a finite float",
                           std::isnan(value) ? "NaN"
                           : value > 0       ? "inf"
                                             : "-inf",
                           key, impl_->path));
    return false;
  }
  return impl_->Upsert(key, "float", FloatText(value),
                       [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, double(value)); });
}

bool Store::SetString(const std::string& key, const std::string& value) {
  return impl_->Upsert(key, "string", value,
                       [&](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

bool Store::HasKey(const std::string& key) const {
  sqlite3_stmt* s = impl_->hasKey.get();
  StatementUse use(s);
  BindText(s, 1, key);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    impl_->Log(fmt::format("cannot read key '{}' from {}: {}", key, impl_->path, impl_->Error()));
  return rc == SQLITE_ROW;
}

void Store::DeleteKey(const std::string& key) {
  impl_->Announce(key, "delete", "");
  bool ok = impl_->Write(impl_->deleteOne.get(), fmt::format("delete key '{}'", key),
                         [&](sqlite3_stmt* s) { return BindText(s, 1, key); });
  if (ok) impl_->Notify(key, "delete", "");
}

void Store::DeleteAll() {
  impl_->Announce("", "delete-all", "");
  bool ok = impl_->Write(impl_->deleteAll.get(), "delete every key",
                         [](sqlite3_stmt*) { return SQLITE_OK; });
  if (ok) impl_->Notify("", "delete-all", "");
}

std::vector<Store::Entry> Store::All() const {
  std::vector<Entry> out;
  sqlite3_stmt* s = impl_->selectAll.get();
  StatementUse use(s);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Entry e{ColumnText(s, 0), ColumnText(s, 1), {}};
    e.value = ValueText(e.type, s, 2);
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE)
    impl_->Log(fmt::format("cannot list the keys of {}: {}", impl_->path, impl_->Error()));
  return out;
}

void Store::SetWriteObserver(WriteObserver observer) {
  impl_->observer = std::move(observer);
}

void Store::SetWriteStartObserver(WriteObserver observer) {
  impl_->startObserver = std::move(observer);
}

const std::string& Store::Path() const {
  return impl_->path;
}

}  // namespace mp
