#pragma once
// Typed sections of the framework's configuration document. A node is read from the
// tree under its key (missing keys keep the constructor defaults) and a remote patch
// can update it in place, after which UpdatedExternally is raised.
//
//   struct MyNode : Talvane::JsonConfigNode<MyNode> {
//     static constexpr std::string_view ConfigKey = "my";
//     int count = 3;
//     static auto JsonFields() { return std::make_tuple(Serialization::Field("count",
//     &MyNode::count)); }
//   };
#include <string_view>

#include "framework/core/Event.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/PropertyTree.h"

namespace Talvane {

class ConfigNode {
 public:
  virtual ~ConfigNode() = default;
  virtual bool SupportsGoogleSheets() const { return false; }
  // Whether patches raise UpdatedExternally on this node.
  virtual bool WantsExternalUpdates() const { return true; }
  // Fills the fields present in `tree` (in place; the others keep their values).
  virtual void ReadFrom(const PropertyTree& tree) = 0;
  // Mends stored contents after reading (former names, ranges).
  virtual void Validate() {}

  Event<> UpdatedExternally;
};

// A node whose fields are listed for the framework's JSON reader.
template <class Derived>
class JsonConfigNode : public ConfigNode {
 public:
  void ReadFrom(const PropertyTree& tree) override {
    Serialization::FromJsonValue(Serialization::FromPropertyTree(tree),
                                 static_cast<Derived&>(*this));
  }
};

// A node that upgrades contents stored by an older version when read.
class IVersionedConfigNode {
 public:
  virtual ~IVersionedConfigNode() = default;
  virtual int Version() const = 0;
};

}  // namespace Talvane
