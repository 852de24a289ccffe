/*
 * Reads data files and turns JSON values into engine values, with an error text for each refusal.
 * Text passes through a size limit and a parser that stops at a nesting limit; when parsing fails,
 * the text is scanned or parsed again to say where. The Read functions test type and range before
 * they convert, and quote the bad value through Show. FloatJson goes the other way, from a float
 * to JSON.
 */
#include "engine/data/JsonValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Portable.h"
#include "engine/data/data.h"

namespace mp::data {

namespace {

// Writes `j` into `out` until `out` holds `limit` characters; containers are walked only as
// far as they are shown.
void ShowInto(const json& j, std::string& out, size_t limit) {
  // The limit is soft: an element or key that has been started is written out, so the result can
  // run past it and the caller cuts it.
  if (out.size() >= limit) return;
  if (j.is_array()) {
    out += '[';
    bool first = true;
    for (const json& e : j) {
      // Leaving here skips the closing bracket, which is harmless because text this long is cut by
      // the caller anyway.
      if (out.size() >= limit) return;
      if (!first) out += ",";
      first = false;
      ShowInto(e, out, limit);
    }
    out += ']';
  } else if (j.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (out.size() >= limit) return;
      if (!first) out += ",";
      first = false;
      out += json(it.key()).dump();
      out += ":";
      ShowInto(it.value(), out, limit);
    }
    out += '}';
  } else if (j.is_string() && j.get_ref<const std::string&>().size() > limit) {
    out += json(j.get_ref<const std::string&>().substr(0, limit)).dump();
  } else {
    out += j.dump();
  }
}

// "[json.exception.parse_error.101] parse error at ..." reads as "parse error at ...".
std::string WithoutPrefix(const char* what) {
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find("] ");
    if (close != std::string::npos) s = s.substr(close + 2);
  }
  return s;
}

// The bytes the depth scan stops at: quotes, backslashes (inside strings) and brackets.
struct ScanStops {
  bool stop[256] = {};
  constexpr ScanStops() {
    // The table is indexed by unsigned bytes, so bytes from 0x80 up stay within its 256 entries.
    for (unsigned char c : {'"', '\\', '[', ']', '{', '}'}) stop[c] = true;
  }
};
constexpr ScanStops kScanStops;

// The offset where brackets first nest deeper than kMaxNesting, or npos. Brackets inside
// strings do not count. Bytes of no interest are skipped in a tight loop.
size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!kScanStops.stop[c]) continue;
    if (inString) {
      // Skipping the next byte keeps an escaped quote from ending the string, and makes the second
      // of two backslashes count as escaped.
      if (c == '\\')
        ++i;  // the escaped byte
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2048, the 2049th open bracket is the one reported, the same one at which
      // DepthLimitedDom stops.
      if (++depth > kMaxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The line and column (from 1) where brackets first nest deeper than kMaxNesting, if they do.
bool FindTooDeep(std::string_view text, int& line, int& column) {
  size_t at = TooDeepAt(text);
  if (at == std::string_view::npos) return false;
  line = 1;
  column = 0;
  for (size_t i = 0; i <= at; ++i) {
    ++column;
    if (text[i] == '\n') {
      ++line;
      column = 0;
    }
  }
  return true;
}

// Builds the document as json::parse does, and stops at the first bracket that nests deeper
// than kMaxNesting (so that no deeper value is ever built).
class DepthLimitedDom {
 public:
  // The second argument lets the inner parser throw on bad syntax. ParseJson relies on this to
  // tell a syntax error, which throws, from too much depth, which returns false.
  explicit DepthLimitedDom(json& root) : dom_(root, true) {}
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& text) {
    return dom_.number_float(v, text);
  }
  bool string(std::string& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  // Enter comes first, so a bracket that is too deep never reaches the inner parser.
  bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
  bool key(std::string& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return dom_.parse_error(at, token, e);
  }

 private:
  // Returning false makes sax_parse stop at once. Each successful start is matched by an end call
  // that takes the depth down again.
  bool Enter() { return ++depth_ <= kMaxNesting; }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
};

// Where a parse stopped, as a path of keys and indices ("objects[0].components[1].speed"):
// the text is parsed again, following the keys and elements as they are read.
std::string PlaceOfError(std::string_view text) {
  struct Level {
    bool array = false;
    long index = -1;    // of the element being read
    bool done = false;  // that element is read: what fails comes after it
    std::string key;
  };
  // One entry for each array or object still open; when the parse throws, what is left is the way
  // to the error.
  std::vector<Level> levels;
  auto callback = [&](int, json::parse_event_t event, json& parsed) {
    using E = json::parse_event_t;
    bool starts = event == E::value || event == E::object_start || event == E::array_start;
    // A new value inside an array moves to the next index. A plain value is done at once, while an
    // array or object is done when its end event pops it.
    if (starts && !levels.empty() && levels.back().array) {
      ++levels.back().index;
      levels.back().done = event == E::value;
    }
    if (event == E::object_start || event == E::array_start) {
      levels.push_back({event == E::array_start, -1, false, ""});
    } else if ((event == E::object_end || event == E::array_end) && !levels.empty()) {
      levels.pop_back();
      if (!levels.empty()) levels.back().done = true;
    } else if (event == E::key && !levels.empty() && parsed.is_string()) {
      levels.back().key = parsed.get<std::string>();
    }
    return true;
  };
  try {
    json ignored = json::parse(text, callback);
    return "";
  } catch (const json::exception&) {
  }
  std::string path;
  for (const Level& l : levels) {
    if (l.array && (l.index >= 0 || l.done)) {
      // In [1, 2 3] the parse fails after element 1 is done, so the place is [2]. In
      // {"objects":[{"name":"A"},{"x" 1}]} element 1 is still open, so the place is objects[1].x.
      path += fmt::format("[{}]", l.done ? l.index + 1 : l.index);
    } else if (!l.array && !l.key.empty()) {
      if (!path.empty()) path += '.';
      path += l.key;
    }
  }
  return path;
}

}  // namespace

bool ParseJson(std::string_view text, json& out, std::string& error) {
  if (text.size() > kMaxFileBytes) {
    error = fmt::format("{} bytes is more than the {} MiB a data file may hold", text.size(),
                        kMaxFileBytes >> 20);
    return false;
  }
  // Nesting too deep is told first, wherever the text also fails to parse.
  auto tooDeep = [&] {
    // Sets error and empties out only when the text is too deep; otherwise both are left for the
    // caller of this lambda.
    int line = 0, column = 0;
    if (!FindTooDeep(text, line, column)) return false;
    error = fmt::format("nested deeper than {} levels of brackets at line {}, column {}",
                        kMaxNesting, line, column);
    out = json();
    return true;
  };
  try {
    DepthLimitedDom dom(out);
    if (json::sax_parse(text, &dom)) return true;
  } catch (const json::exception& e) {
    // Must come before PlaceOfError, which parses the text again without a depth limit.
    if (tooDeep()) return false;
    error = "not JSON: " + WithoutPrefix(e.what());
    if (std::string place = PlaceOfError(text); !place.empty()) error += " (at " + place + ")";
    return false;
  }
  // The parse stopped at the bracket that nests too deep.
  if (!tooDeep()) error = "not JSON";
  out = json();
  return false;
}

std::string Show(const json& j) {
  constexpr size_t kMax = 48;
  std::string s;
  // Asks for one character more than fits: 49 characters show that the text is too long, while
  // exactly 48 are kept uncut. A cut text is 45 characters and three dots.
  ShowInto(j, s, kMax + 1);
  if (s.size() > kMax) s = s.substr(0, kMax - 3) + "...";
  return s;
}

bool ReadBool(const json& j, bool& out, std::string& error) {
  if (!j.is_boolean()) {
    error = "expected true or false, got " + Show(j);
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadInt(const json& j, int& out, std::string& error) {
  // Tested first, because is_number_integer is true for unsigned values too. Read as int64_t,
  // 18446744073709551615 would turn into -1 and pass the range test.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int>::max())) {
      error = "whole number " + Show(j) + " is out of range";
      return false;
    }
    out = int(u);
    return true;
  }
  // Here the value is negative or was stored as signed, so both ends of the int range are tested.
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      error = "whole number " + Show(j) + " is out of range";
      return false;
    }
    out = int(v);
    return true;
  }
  error = "expected a whole number, got " + Show(j);
  return false;
}

bool ReadFloat(const json& j, float& out, std::string& error) {
  if (!j.is_number()) {
    error = "expected a number, got " + Show(j);
    return false;
  }
  double d = j.get<double>();
  // The range is tested as a double, before the narrowing: 1e39 is finite as a double but does not
  // fit a float.
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
    error = "number " + Show(j) + " is out of range";
    return false;
  }
  out = float(d);
  return true;
}

bool ReadString(const json& j, std::string& out, std::string& error) {
  if (!j.is_string()) {
    error = "expected a string, got " + Show(j);
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// Writes the elements in order as they pass, so on failure out may hold some new values. Callers
// that need the old value intact must pass a copy. out must have room for n floats.
bool ReadVec(const json& j, float* out, int n, std::string& error) {
  static const char* const kShapes[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
  const char* shape = n >= 1 && n <= 4 ? kShapes[n] : "";
  // The length must match exactly; extra numbers are refused, not ignored.
  if (!j.is_array() || int(j.size()) != n) {
    error = fmt::format("expected {} numbers {}, got {}", n, shape, Show(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    std::string why;
    if (!ReadFloat(j[size_t(i)], out[i], why)) {
      error = fmt::format("expected {} numbers {}, got {} ({})", n, shape, Show(j), why);
      return false;
    }
  }
  return true;
}

bool ReadColour(const json& j, vec4& out, std::string& error) {
  if (!j.is_string()) {
    float v[4];
    // Read into a local array, so out is untouched when one of the four numbers is bad.
    if (!ReadVec(j, v, 4, error)) {
      error += " or a colour \"#RRGGBB\"";
      return false;
    }
    out = vec4(v[0], v[1], v[2], v[3]);
    return true;
  }
  const std::string& s = j.get_ref<const std::string&>();
  auto bad = [&] {
    error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Show(j);
    return false;
  };
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return bad();
  // Alpha starts at 1 and stays so for the seven-character form.
  float c[4] = {0, 0, 0, 1};
  // Each step reads two hex digits after the '#': "#FF8000" has i = 0, 2, 4 and gives 1, 128/255
  // and 0. The nine-character form adds i = 6, which fills the alpha.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned byte = 0;
    auto [end, ec] = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, byte, 16);
    // from_chars also succeeds on a single digit, as in "F!", so the end must be two characters
    // on.
    if (ec != std::errc() || end != s.data() + 3 + i) return bad();
    c[i / 2] = float(byte) / 255.0f;
  }
  out = vec4(c[0], c[1], c[2], c[3]);
  return true;
}

json FloatJson(float v) {
  if (!std::isfinite(v)) return json(double(v));
  // Widening 0.1f gives about 0.10000000149, which would be dumped in full. Going through the
  // shortest text "0.1" gives the double nearest 0.1, which dumps as 0.1.
  std::string text = fmt::format("{}", v);
  double d = v;
  portable::FromChars(text.data(), text.data() + text.size(), d);
  return json(d);
}

}  // namespace mp::data

namespace mp {

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
  return data::ParseJson(text, out, error);
}

bool ReadDataFile(const std::string& path, std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    error = "cannot read the file: no such file";
    return false;
  }
  // Folders and special files are refused before opening, because reading from a device or pipe
  // may block or never end.
  if (!fs::is_regular_file(status)) {
    error = fs::is_directory(status) ? "not a regular file: a folder" : "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  text.clear();
  // The size is only a hint to save reallocations. The loop below still counts the bytes, since
  // the file can grow after this call or its size may be unknown.
  if (uintmax_t size = fs::file_size(path, ec); !ec && size <= data::kMaxFileBytes)
    text.reserve(size_t(size));
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    // The last read is usually short and sets the fail state, but gcount still gives its bytes, so
    // they are appended before the loop test ends it.
    size_t got = size_t(in.gcount());
    if (text.size() + got > data::kMaxFileBytes) {
      text.clear();
      error = fmt::format("more than the {} MiB a data file may hold", data::kMaxFileBytes >> 20);
      return false;
    }
    text.append(chunk, got);
  }
  // Reaching the end sets the fail and end bits, not the bad bit, so this catches real read errors
  // only.
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

}  // namespace mp
