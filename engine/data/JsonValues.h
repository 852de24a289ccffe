// Inside the data layer: JSON values to field values, each check with the words a level
// author reads in a fault ("expected a number, got \"five\"").
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace mp::data {

using json = nlohmann::json;

// A value as shown in a message: its JSON text, cut short when long.
std::string Show(const json& j);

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
