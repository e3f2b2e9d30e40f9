// A model file put together from the texts of its nodes kept apart.
#include "ModelFile/ModelAssembly.h"

#include "ModelFile/JsonTextWriter.h"
#include "ModelFile/ModelFields.h"

#include <algorithm>

namespace qor {

using modelfile::Field;
using modelfile::KeyOf;

// The index is the slot the node is about to take in _nodes; unlike a pointer it stays valid when
// that vector grows. Lists are keyed by the owner's path, so a node may be added before the node
// that holds it. A later node with an empty owner takes over as root.
void ModelAssembly::Add(std::string path, const std::string& owner, bool object, std::int64_t place, std::string text) {
  const std::size_t index = _nodes.size();
  if (owner.empty()) {
    _root = index;
  } else {
    (object ? _objects : _parameters)[owner].push_back(index);
  }
  _nodes.push_back({std::move(path), object, place, std::move(text)});
}

void ModelAssembly::AddPublication(std::string name, std::string target) {
  _publications.push_back({std::move(name), std::move(target)});
}

/// Writes the nodes, each with what it holds inside it.
class ModelAssembly::Writer {
public:
  Writer(const ModelAssembly& assembly, modelfile::JsonTextWriter& out) : _assembly(assembly), _out(out) {}

  void Write(std::size_t index) {
    const Node& node = _assembly._nodes[index];
    const auto parameters = _assembly._parameters.find(node.path);
    // A parameter that holds nothing goes out as its text stands, without an empty "parameters"
    // list; an object gets its lists even when they are empty.
    if (!node.object && parameters == _assembly._parameters.end()) {
      _out.Written(node.text);
      return;
    }
    // Leaves the node's object open, so the lists below become further members of it; End writes
    // the brace.
    _out.ResumeObject(node.text);
    _out.Key(KeyOf(Field::Parameters));
    WriteList(parameters == _assembly._parameters.end() ? nullptr : &parameters->second);
    if (node.object) {
      const auto objects = _assembly._objects.find(node.path);
      _out.Key(KeyOf(Field::Children));
      WriteList(objects == _assembly._objects.end() ? nullptr : &objects->second);
      if (index == _assembly._root) WritePublications();
    }
    _out.End();
  }

private:
  // For null the array still opens and closes, which gives "[]". Write and WriteList call each
  // other down the tree.
  void WriteList(const std::vector<std::size_t>* list) {
    _out.BeginArray();
    if (list) {
      for (std::size_t index : *list)
        Write(index);
    }
    _out.End();
  }

  void WritePublications() {
    _out.Key(KeyOf(Field::Publications));
    _out.BeginArray();
    for (const Publication& publication : _assembly._publications) {
      _out.BeginObject();
      _out.TextMember(KeyOf(Field::Name), publication.name);
      _out.TextMember(KeyOf(Field::Target), publication.target);
      _out.End();
    }
    _out.End();
  }

  const ModelAssembly& _assembly;
  modelfile::JsonTextWriter& _out;
};

std::string ModelAssembly::Text(std::string_view settingsText) {
  // Children in their places: sorted once here rather than by the store, whose order of a
  // hundred thousand rows by owner costs more than this.
  const auto byPlace = [this](std::size_t a, std::size_t b) { return _nodes[a].place < _nodes[b].place; };
  // Sorts the stored lists themselves, so Text cannot be const. Nodes of equal place come in no
  // promised order.
  for (auto* held : {&_parameters, &_objects}) {
    for (auto& [owner, list] : *held)
      std::sort(list.begin(), list.end(), byPlace);
  }
  std::string text;
  modelfile::JsonTextWriter out(text, modelfile::JsonLayout::Compact);
  out.BeginObject();
  out.TextMember(KeyOf(Field::Format), modelfile::kFormatName);
  out.Key(KeyOf(Field::Version));
  out.Integer(modelfile::kFormatVersion);
  out.Key(KeyOf(Field::Settings));
  // Goes in unchecked, so it must already be one compact JSON value.
  out.Written(settingsText);
  out.Key(KeyOf(Field::Root));
  if (HasRoot()) {
    Writer(*this, out).Write(_root);
  } else {
    out.Null();
  }
  out.End();
  return text;
}

} // namespace qor
