// Store: the persistent settings store, typed int / float / string values under string keys,
// kept in one SQLite file (WAL). Whoever calls Open owns the Store; every write is committed
// before it returns, so a killed process never loses a write that returned. Not thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mp {

class Store {
 public:
  // One stored value. `type` is "int", "float" or "string"; `value` is its text
  // (decimal int, shortest float text that reads back to the same float, the string itself).
  struct Entry {
    std::string key;
    std::string type;
    std::string value;
    bool operator==(const Entry&) const = default;
  };

  // Receives one line per problem, already prefixed with "store: ".
  using LogFn = std::function<void(const std::string& line)>;
  // Called after each committed write with the key, the type and the value text (as in Entry).
  // DeleteKey reports (key, "delete", ""); DeleteAll reports ("", "delete-all", "").
  using WriteObserver = std::function<void(const std::string& key, const std::string& type,
                                           const std::string& value)>;

  // Opens or creates the store at `path` (":memory:" gives a private in-memory store). A file
  // that is not a settings store is moved aside to "<path>.corrupt-<N>" (first free N, never
  // overwritten) and a fresh store takes its place. Returns nullptr, after logging why, when
  // the file cannot be opened, is read-only, or cannot be moved aside. `log` may be empty.
  static std::unique_ptr<Store> Open(const std::string& path, LogFn log);

  // "$XDG_DATA_HOME/magpile/settings.db", or "~/.local/share/magpile/settings.db" when
  // XDG_DATA_HOME is unset, empty or relative; creates the directory. Empty if no home is known.
  static std::string DefaultPath();

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Reads return `def` when the key is absent, holds another type, or cannot be read; a float
  // that is not finite (a file changed from outside) is logged and reads as `def`.
  int GetInt(const std::string& key, int def) const;
  float GetFloat(const std::string& key, float def) const;
  std::string GetString(const std::string& key, std::string def) const;

  // Writes replace any value under the key, whatever its type. They return true once
  // committed; false (after logging) when SQLite refused. A float that is not finite
  // (NaN, infinity) is refused, after logging.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);

  bool HasKey(const std::string& key) const;  // true for a value of any type
  void DeleteKey(const std::string& key);
  void DeleteAll();

  std::vector<Entry> All() const;  // every value, sorted by key (byte order)

  void SetWriteObserver(WriteObserver observer);  // an empty function removes it
  // Called just before each write goes to SQLite, with what SetWriteObserver will report once
  // it is committed (a refused non-finite float is not announced). With both, a reader of the two
  // reports knows which single write may have landed unreported when the process died in between.
  void SetWriteStartObserver(WriteObserver observer);

  const std::string& Path() const;

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mp
