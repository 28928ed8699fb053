// Conversion between JsonValue and the configuration's PropertyTree: objects become child trees
// under their member names taken literally ("x/y" is one name, not a path), arrays child trees
// with sequential layout (keys "0", "1", ...), scalars string properties that remember whether
// the text held them quoted.
#pragma once

#include <memory>

#include "framework/core/Json.h"
#include "framework/core/PropertyTree.h"

namespace Talvane::Serialization {

// A scalar document becomes a tree with the single property "value".
std::shared_ptr<PropertyTree> ToPropertyTree(const JsonValue& value);
// Unquoted properties are read back as numbers, booleans or null where their text is one.
JsonValue FromPropertyTree(const PropertyTree& tree);

}  // namespace Talvane::Serialization
