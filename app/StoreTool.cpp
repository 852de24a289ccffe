/*
 * Runs one action against the settings store and turns its outcome into an exit code. RunStoreTool
 * settles the path, opens the store and then branches on the action. A "set" goes on to Set, which
 * parses the text in full before it writes, and a "dump" passes each entry through ValueJson.
 * Results go to stdout and complaints to stderr, so the output can be piped.
 */
#include "app/StoreTool.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/store/Store.h"

namespace mp::app {

namespace {

// A stored value as JSON: numbers as numbers (a float keeps its stored shortest text).
nlohmann::json ValueJson(const Store::Entry& e) {
  const char* begin = e.value.data();
  const char* end = begin + e.value.size();
  // Text that does not parse to its last character, such as "12x", falls through to the return at
  // the end and is shown as a JSON string.
  if (e.type == "int") {
    long long v = 0;
    if (auto [p, ec] = std::from_chars(begin, end, v); ec == std::errc() && p == end) return v;
  } else if (e.type == "float") {
    // Read as a double because a float widened for JSON would print 0.1 as 0.10000000149011612.
    double v = 0;
    if (auto [p, ec] = std::from_chars(begin, end, v); ec == std::errc() && p == end) return v;
  }
  return e.value;
}

int Set(Store& store, const StoreArgs& a) {
  const char* begin = a.value.data();
  const char* end = begin + a.value.size();
  bool ok = false;
  if (a.type == "int") {
    int v = 0;
    auto [p, ec] = std::from_chars(begin, end, v);
    // "12x" stops before the end and 3000000000 overflows int; both are refused before the store
    // is touched.
    if (ec != std::errc() || p != end || a.value.empty()) {
      fmt::print(stderr, "store: set {}: \"{}\" is not a whole number in int range\n", a.key,
                 a.value);
      return 2;
    }
    ok = store.SetInt(a.key, v);
  } else if (a.type == "float") {
    float v = 0;
    auto [p, ec] = std::from_chars(begin, end, v);
    // from_chars also accepts "inf" and "nan", so the parse alone does not prove the number
    // finite.
    if (ec != std::errc() || p != end || a.value.empty() || !std::isfinite(v)) {
      fmt::print(stderr, "store: set {}: \"{}\" is not a finite number\n", a.key, a.value);
      return 2;
    }
    ok = store.SetFloat(a.key, v);
  } else if (a.type == "string") {
    ok = store.SetString(a.key, a.value);
  } else {
    fmt::print(stderr, "store: set {}: the type must be int, float or string, not \"{}\"\n", a.key,
               a.type);
    return 2;
  }
  return ok ? 0 : 1;
}

}  // namespace

int RunStoreTool(const StoreArgs& args) {
  std::string path = args.path.empty() ? Store::DefaultPath() : args.path;
  if (path.empty()) {
    fmt::print(stderr, "store: no home folder for the settings store; give --store PATH\n");
    return 1;
  }
  auto store = Store::Open(path, [](const std::string& line) { fmt::print(stderr, "{}\n", line); });
  if (!store) return 1;

  if (args.action == "dump") {
    nlohmann::json all = nlohmann::json::object();
    for (const Store::Entry& e : store->All())
      all[e.key] = {{"type", e.type}, {"value", ValueJson(e)}};
    fmt::print("{}\n", all.dump(2));
    return 0;
  }
  if (args.action == "get") {
    for (const Store::Entry& e : store->All())
      if (e.key == args.key) {
        fmt::print("{}\n", e.value);
        return 0;
      }
    fmt::print(stderr, "store: no key \"{}\"\n", args.key);
    return 1;
  }
  if (args.action == "set") return Set(*store, args);
  if (args.action == "reset") {
    store->DeleteAll();
    return 0;
  }
  fmt::print(stderr, "store: unknown action \"{}\" (dump, get, set, reset)\n", args.action);
  return 2;
}

}  // namespace mp::app
