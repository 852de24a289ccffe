// Inside the data layer: JSON values to field values, each check with the words a level
// author reads in a fault ("expected a number, got \"five\"").
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace mp::data {

using json = nlohmann::json;

// What one data file may hold; a file beyond these is refused with a fault, never loaded
// half-way (and never allowed to exhaust memory or the stack).
constexpr size_t kMaxFileBytes = size_t(16) << 20;  // bytes of JSON text
constexpr size_t kMaxListLength = 100000;           // elements of one list field
constexpr int kMaxObjects = 50000;                  // objects of one file, templates expanded
constexpr size_t kMaxFaults = 100;                  // faults listed for one file
constexpr int kMaxNesting = 2048;                   // levels of brackets

// A value as shown in a message: its JSON text, cut short when long. Only the start of a big
// value is written out.
std::string Show(const json& j);

// A whole file's text (see ParseJsonText in data.h).
bool ParseJson(std::string_view text, json& out, std::string& error);

// Each returns false and sets `error` when the value does not fit.
bool ReadBool(const json& j, bool& out, std::string& error);
bool ReadInt(const json& j, int& out, std::string& error);      // a JSON integer in int range
bool ReadFloat(const json& j, float& out, std::string& error);  // finite, in float range
bool ReadString(const json& j, std::string& out, std::string& error);
bool ReadVec(const json& j, float* out, int n, std::string& error);  // [n numbers]
bool ReadColour(const json& j, vec4& out, std::string& error);       // [r,g,b,a] or "#RRGGBB[AA]"

// A float as JSON whose text is the float's shortest text (0.1f dumps as 0.1).
json FloatJson(float v);

}  // namespace mp::data
