// A model file put together from the texts of its nodes kept apart, as a repository keeps them: each
// node's own text (NodeText, compact, its held nodes apart), and who holds it in which place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class ModelAssembly {
public:
  /// Adds a node at `path`: an object, or a parameter's or navigation instance's entry. `owner` is
  /// the path of the node that holds it, empty for the root object; `place` orders it among the
  /// nodes of its kind that its owner holds.
  void Add(std::string path, const std::string& owner, bool object, std::int64_t place, std::string text);
  /// Adds the next publication of the root object.
  void AddPublication(std::string name, std::string target);

  bool HasRoot() const { return _root != kNone; }
  /// Whether the node at `path` holds parameters.
  bool HoldsParameters(const std::string& path) const { return _parameters.count(path) != 0; }

  /// The model file of these nodes with `settingsText` (the settings object, compact), on one
  /// line; its root is null (which the reader refuses) when no root object was added.
  std::string Text(std::string_view settingsText);

private:
  struct Node {
    std::string path;
    bool object;
    std::int64_t place;
    std::string text;
  };
  struct Publication {
    std::string name;
    std::string target;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  class Writer;

  std::vector<Node> _nodes;
  // By owner path: the indexes of its child parameters and of its sub-objects.
  std::unordered_map<std::string, std::vector<std::size_t>> _parameters;
  std::unordered_map<std::string, std::vector<std::size_t>> _objects;
  std::vector<Publication> _publications;
  std::size_t _root = kNone;
};

} // namespace qor
