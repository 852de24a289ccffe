/*
 * Turns a type_info into a readable name, so mp::Camera gives "Camera"; if demangling fails, the
 * raw name is used.
 */
#include "engine/core/Fields.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace mp {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> s(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                           std::free);
  std::string name = status == 0 && s ? s.get() : type.name();
  if (name.rfind("mp::", 0) == 0) name = name.substr(4);
  return name;
}

}  // namespace mp
