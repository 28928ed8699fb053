#include "framework/core/PropertyTree.h"

#include "framework/core/Exceptions.h"

namespace Talvane {

const PropertyTree::Entry* PropertyTree::FindLocal(std::string_view key) const {
  auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : &entries_[it->second];
}

// The pointer goes into the vector, so an Append or EraseLocal on this tree can leave it dangling;
// callers don't use it after either.
PropertyTree::Entry* PropertyTree::FindLocal(std::string_view key) {
  auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : &entries_[it->second];
}

// For "a/b/c" this steps into "a", then "b", and answers that tree with `last` set to "c"; a key
// without a slash answers this tree itself. `last` is a view into the caller's path and lives no
// longer than that text.
const PropertyTree* PropertyTree::Parent(std::string_view path, std::string_view& last) const {
  const PropertyTree* tree = this;
  for (;;) {
    std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
      last = path;
      return tree;
    }
    const Entry* entry = tree->FindLocal(path.substr(0, slash));
    // A scalar on the way ends the walk just as a missing level does.
    if (entry == nullptr || !entry->tree) return nullptr;
    tree = entry->tree.get();
    path.remove_prefix(slash + 1);
  }
}

PropertyTree* PropertyTree::ParentForWrite(std::string_view path, std::string_view& last) {
  // Checked before anything is made: a tree made for an empty segment would be refused by
  // its parent and held by nobody, and trees made before it would stay behind empty.
  const bool emptySegment = !path.empty() && (path.front() == '/' || path.back() == '/' ||
                                              path.find("//") != std::string_view::npos);
  if (emptySegment) {
    Exceptions::Throw(
        ArgumentException("The key '" + std::string(path) + "' has an empty path segment."));
    return nullptr;
  }
  PropertyTree* tree = this;
  for (;;) {
    std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
      last = path;
      return tree;
    }
    // The segment has no slash, so the nested ParentForWrite call returns at once and the two
    // methods don't recurse further. A scalar found under this segment is replaced by a new tree:
    // adding "a/b" where "a" holds a value drops that value.
    tree = tree->GetOrAddPropertyTree(path.substr(0, slash)).get();
    if (tree == nullptr) return nullptr;
    path.remove_prefix(slash + 1);
  }
}

// The key must not be present yet: the index would move to the new entry while the old one stayed
// in the vector. The position is taken before the push, when the size equals the new entry's slot,
// and the key is read before the entry is moved away.
void PropertyTree::Append(Entry entry) {
  index_[entry.key] = entries_.size();
  entries_.push_back(std::move(entry));
}

void PropertyTree::EraseLocal(std::string_view key) {
  auto it = index_.find(std::string(key));
  if (it == index_.end()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts each later entry down by one, so their stored positions are stale and the index
  // is rebuilt. With a, b, c at 0, 1, 2, erasing a leaves b at 0 and c at 1. The cost grows with
  // the size of the tree.
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].key] = i;
}

std::shared_ptr<PropertyTree::StringProperty> PropertyTree::GetProperty(
    std::string_view key) const {
  std::string_view last;
  const PropertyTree* parent = Parent(key, last);
  if (parent == nullptr) return nullptr;
  const Entry* entry = parent->FindLocal(last);
  return entry ? entry->property : nullptr;
}

std::shared_ptr<PropertyTree::StringProperty> PropertyTree::GetMemberProperty(
    std::string_view key) const {
  const Entry* entry = FindLocal(key);
  return entry ? entry->property : nullptr;
}

std::string PropertyTree::GetProperty(std::string_view key, std::string_view defaultValue) const {
  auto property = GetProperty(key);
  return property ? property->Value() : std::string(defaultValue);
}

std::shared_ptr<PropertyTree> PropertyTree::GetPropertyTree(std::string_view key) const {
  std::string_view last;
  const PropertyTree* parent = Parent(key, last);
  if (parent == nullptr) return nullptr;
  const Entry* entry = parent->FindLocal(last);
  return entry ? entry->tree : nullptr;
}

void PropertyTree::AddProperty(std::string_view key, std::string value, bool quoted) {
  if (key.empty()) {
    Exceptions::Throw(ArgumentNullException("key"));
    return;
  }
  std::string_view last;
  PropertyTree* parent = ParentForWrite(key, last);
  if (parent == nullptr) return;
  // A tree under the same key counts as a duplicate too. When the last segment is found, its
  // parents existed already, so a refused call has added no levels.
  if (parent->FindLocal(last) != nullptr) {
    Exceptions::Throw(ArgumentException(
        "A property with the same key '" + std::string(key) +
        "' already exists in the property tree. Consider using AddOrUpdateProperty method if "
        "you want different behaviour."));
    return;
  }
  parent->Append(
      {std::string(last), std::make_shared<StringProperty>(std::move(value), quoted), nullptr});
  parent->ObjectChanged();
}

void PropertyTree::AddOrUpdateProperty(std::string_view key, std::string value, bool quoted) {
  if (key.empty()) {
    Exceptions::Throw(ArgumentNullException("key"));
    return;
  }
  std::string_view last;
  PropertyTree* parent = ParentForWrite(key, last);
  if (parent == nullptr) return;
  Entry* entry = parent->FindLocal(last);
  // An existing property is updated in place, so its object and the handlers attached to it
  // survive. A tree under this key is instead erased, and the new property goes to the end of the
  // order.
  if (entry != nullptr && entry->property) {
    entry->property->SetQuoted(quoted);
    if (entry->property->Update(std::move(value))) parent->ObjectChanged();
    return;
  }
  if (entry != nullptr) parent->EraseLocal(last);
  parent->Append(
      {std::string(last), std::make_shared<StringProperty>(std::move(value), quoted), nullptr});
  parent->ObjectChanged();
}

bool PropertyTree::RemoveProperty(std::string_view key) {
  std::string_view last;
  // Parent is used rather than ParentForWrite so that removing an absent key adds no levels. The
  // cast only takes back the const that Parent adds, as this method is itself non-const.
  PropertyTree* parent = const_cast<PropertyTree*>(Parent(key, last));
  if (parent == nullptr) return false;
  const Entry* entry = parent->FindLocal(last);
  if (entry == nullptr || !entry->property) return false;
  parent->EraseLocal(last);
  parent->ObjectChanged();
  return true;
}

void PropertyTree::AddPropertyTree(std::string_view key, std::shared_ptr<PropertyTree> tree) {
  if (key.empty()) {
    Exceptions::Throw(ArgumentNullException("key"));
    return;
  }
  // A null tree is stored as a new empty one, which keeps the rule that an entry holds either a
  // property or a tree.
  if (!tree) tree = std::make_shared<PropertyTree>();
  std::string_view last;
  PropertyTree* parent = ParentForWrite(key, last);
  if (parent == nullptr) return;
  if (last.empty()) {
    Exceptions::Throw(ArgumentNullException("key"));
    return;
  }
  // The replacing tree is appended, so it loses the old entry's place in the order.
  if (parent->FindLocal(last) != nullptr) parent->EraseLocal(last);
  parent->Append({std::string(last), nullptr, std::move(tree)});
  parent->ObjectChanged();
}

std::shared_ptr<PropertyTree> PropertyTree::GetOrAddPropertyTree(std::string_view key,
                                                                 bool sequential) {
  std::string_view last;
  PropertyTree* parent = ParentForWrite(key, last);
  if (parent == nullptr) return nullptr;
  if (last.empty()) {
    Exceptions::Throw(ArgumentNullException("key"));
    return nullptr;
  }
  Entry* entry = parent->FindLocal(last);
  // An existing tree is returned as it is; `sequential` matters only for a tree made here.
  if (entry != nullptr && entry->tree) return entry->tree;
  auto tree = std::make_shared<PropertyTree>(sequential);
  parent->AddPropertyTree(last, tree);
  return tree;
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
  std::string_view last;
  PropertyTree* parent = const_cast<PropertyTree*>(Parent(key, last));
  if (parent == nullptr) return false;
  const Entry* entry = parent->FindLocal(last);
  if (entry == nullptr || !entry->tree) return false;
  parent->EraseLocal(last);
  parent->ObjectChanged();
  return true;
}

void PropertyTree::SetMember(std::string key, std::string value, bool quoted) {
  Entry entry{std::move(key), std::make_shared<StringProperty>(std::move(value), quoted), nullptr};
  if (Entry* mine = FindLocal(entry.key)) {
    *mine = std::move(entry);
    return;
  }
  Append(std::move(entry));
}

void PropertyTree::SetMember(std::string key, std::shared_ptr<PropertyTree> tree) {
  if (!tree) tree = std::make_shared<PropertyTree>();
  Entry entry{std::move(key), nullptr, std::move(tree)};
  if (Entry* mine = FindLocal(entry.key)) {
    *mine = std::move(entry);
    return;
  }
  Append(std::move(entry));
}

// Keys that the patch lacks stay untouched, so a patch can't remove an object's members. Patch
// keys are looked up as plain keys in this tree, not as paths.
bool PropertyTree::Update(const PropertyTree& patch) {
  bool changed = false;
  for (const Entry& patchEntry : patch.entries_) {
    Entry* mine = FindLocal(patchEntry.key);
    if (patchEntry.property) {
      if (mine != nullptr && mine->property) {
        mine->property->SetQuoted(patchEntry.property->IsQuoted());
        changed |= mine->property->Update(patchEntry.property->Value());
      } else {
        if (mine != nullptr) EraseLocal(patchEntry.key);
        Append({patchEntry.key,
                std::make_shared<StringProperty>(patchEntry.property->Value(),
                                                 patchEntry.property->IsQuoted()),
                nullptr});
        changed = true;
      }
      continue;
    }
    if (!patchEntry.tree) continue;
    // An array is a whole value: merging index by index would keep stale tail elements.
    if (mine != nullptr && mine->tree && !patchEntry.tree->HasSequentialLayout() &&
        !mine->tree->HasSequentialLayout()) {
      // Two objects merge member by member: {x:1, y:2} patched with {y:3} gives {x:1, y:3}. If
      // either side is an array, the branch below replaces the whole child, unless both are
      // already the same.
      changed |= mine->tree->Update(*patchEntry.tree);
    } else if (mine == nullptr || !mine->tree || !mine->tree->SameAs(*patchEntry.tree)) {
      if (mine != nullptr) EraseLocal(patchEntry.key);
      // The clone keeps the two trees apart: a later change to the patch's child doesn't reach
      // this tree.
      Append({patchEntry.key, nullptr, patchEntry.tree->Clone()});
      changed = true;
    }
  }
  // Raised once per tree however many entries changed, and after the merged children have raised
  // theirs.
  if (changed) ObjectChanged();
  return changed;
}

bool PropertyTree::SameAs(const PropertyTree& other) const {
  if (sequential_ != other.sequential_ || entries_.size() != other.entries_.size()) return false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& a = entries_[i];
    const Entry& b = other.entries_[i];
    // The negations turn the pointers into booleans, so this compares which kind of value each
    // entry holds, not its address. Past this line, a set pointer in `a` means that `b` has one
    // too.
    if (a.key != b.key || !a.property != !b.property || !a.tree != !b.tree) return false;
    if (a.property && (a.property->Value() != b.property->Value() ||
                       a.property->IsQuoted() != b.property->IsQuoted())) {
      return false;
    }
    if (a.tree && !a.tree->SameAs(*b.tree)) return false;
  }
  return true;
}

// Append raises no events, and handlers attached to this tree or its properties are not carried
// over to the copy.
std::shared_ptr<PropertyTree> PropertyTree::Clone() const {
  auto copy = std::make_shared<PropertyTree>(sequential_);
  for (const Entry& entry : entries_) {
    if (entry.property) {
      copy->Append(
          {entry.key,
           std::make_shared<StringProperty>(entry.property->Value(), entry.property->IsQuoted()),
           nullptr});
    } else if (entry.tree) {
      copy->Append({entry.key, nullptr, entry.tree->Clone()});
    }
  }
  return copy;
}

}  // namespace Talvane
