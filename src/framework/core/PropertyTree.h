#pragma once
// A parsed configuration or JSON document as nested string maps: every scalar is an
// observable string property, every object or array a child tree. Keys may be paths
// with "/" between levels. Entries keep the order they were added in.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/Event.h"
#include "framework/core/SmartProperty.h"

namespace Talvane {

class PropertyTree {
 public:
  // A scalar; `quoted` remembers whether the JSON text held it as a string.
  class StringProperty : public SmartProperty<std::string> {
   public:
    explicit StringProperty(std::string value = {}, bool quoted = true)
        : SmartProperty<std::string>(std::move(value)), quoted_(quoted) {}
    bool IsQuoted() const { return quoted_; }
    void SetQuoted(bool quoted) { quoted_ = quoted; }

   private:
    bool quoted_;
  };

  // One member: exactly one of `property` and `tree` is set.
  struct Entry {
    std::string key;
    std::shared_ptr<StringProperty> property;
    std::shared_ptr<PropertyTree> tree;
  };

  PropertyTree() = default;
  explicit PropertyTree(bool sequentialLayout) : sequential_(sequentialLayout) {}
  PropertyTree(const PropertyTree&) = delete;
  PropertyTree& operator=(const PropertyTree&) = delete;

  // The tree came from a JSON array; its keys are "0", "1", ...
  bool HasSequentialLayout() const { return sequential_; }
  void SetSequentialLayout(bool sequential) { sequential_ = sequential; }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // Look-ups by key or "a/b/c" path; absent answers empty.
  std::shared_ptr<StringProperty> GetProperty(std::string_view key) const;
  std::string GetProperty(std::string_view key, std::string_view defaultValue) const;
  std::shared_ptr<PropertyTree> GetPropertyTree(std::string_view key) const;
  bool HasProperty(std::string_view key) const { return GetProperty(key) != nullptr; }
  bool HasPropertyTree(std::string_view key) const { return GetPropertyTree(key) != nullptr; }

  // Fails through the exception policy when the key exists already or is empty.
  void AddProperty(std::string_view key, std::string value, bool quoted = true);
  // Adds or changes the value (raising the property's change events on change).
  void AddOrUpdateProperty(std::string_view key, std::string value, bool quoted = true);
  bool RemoveProperty(std::string_view key);
  // Replaces a tree under the same key; an empty key fails through the policy.
  void AddPropertyTree(std::string_view key, std::shared_ptr<PropertyTree> tree);
  std::shared_ptr<PropertyTree> GetOrAddPropertyTree(std::string_view key, bool sequential = false);
  bool RemovePropertyTree(std::string_view key);

  // A document's member under its name taken literally: "/" is part of the name, and the
  // empty name is a name too. A member of the same name is replaced where it stands, as a
  // document's later duplicate replaces the earlier one. Raises no change events (the tree
  // is being built).
  void SetMember(std::string key, std::string value, bool quoted);
  void SetMember(std::string key, std::shared_ptr<PropertyTree> tree);
  // The scalar member of exactly this name, "/" included; null when absent or a tree.
  std::shared_ptr<StringProperty> GetMemberProperty(std::string_view key) const;

  // Merges `patch` into this tree: properties are added or updated, child trees merged
  // recursively; a patch array replaces the array it meets. Answers whether anything
  // changed; every tree that changed raises ObjectChanged.
  bool Update(const PropertyTree& patch);

  // Same keys in the same order with the same values, all the way down.
  bool SameAs(const PropertyTree& other) const;

  // A deep copy (patching a copy leaves the original untouched).
  std::shared_ptr<PropertyTree> Clone() const;

  Event<> ObjectChanged;

 private:
  const Entry* FindLocal(std::string_view key) const;
  Entry* FindLocal(std::string_view key);
  // The tree holding the last part of `path`, and that last part; null when a level
  // is missing (or, with `create`, made on the way).
  const PropertyTree* Parent(std::string_view path, std::string_view& last) const;
  PropertyTree* ParentForWrite(std::string_view path, std::string_view& last);
  void Append(Entry entry);
  void EraseLocal(std::string_view key);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  bool sequential_ = false;
};

}  // namespace Talvane
