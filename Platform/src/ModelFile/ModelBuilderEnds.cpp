// The builder: the nodes made when an object or an entry ends, and at the end of the document the
// links between them (the types of formats, navigation paths, publications).
#include "ModelFile/ModelBuilder.h"

#include "Knowledge/ParameterDictionary.h"
#include "ModelFile/ReadRefusal.h"
#include "Parameters/QORParameterServices.h"
#include "Product/ParameterClasses.h"

#include <unordered_map>

namespace qor::modelfile {

// ---------------------------------------------------------------------------------------------
// Ends of objects and entries

void ModelBuilder::EndObject(const Level& level) {
  // The closing level is still on the stack here, so its own index is _depth - 1. In a document
  // read from its start, the root object sits at level 1, its child list at 2 and a child object
  // at 3.
  const std::size_t depth = _depth - 1;
  ObjectDraft& draft = _objects[level.draft];
  if (!(level.seen & Bit(Field::Id))) Fail(PathOfLevel(depth), "missing required field \"id\"");
  QORHandle<ModelObject> object = draft.isRoot ? QORHandle<ModelObject>::Adopt(new ProductRoot(draft.id, draft.title))
                                               : QORHandle<ModelObject>::Adopt(new ModelObject(draft.id, draft.title));
  // A non-null result is the node that clashes with a sibling. The lists are passed as rvalues,
  // yet FailDuplicate reads them again to build its message, so AdoptChildren must leave them
  // readable when it reports a duplicate.
  if (const ProductNode* duplicate = object->AdoptChildren(std::move(draft.parameters), std::move(draft.children))) {
    FailDuplicate(depth, *duplicate, draft.parameters, draft.children);
  }
  // A moved-from vector has unspecified contents. Clearing both leaves this draft slot with lists
  // that are known to be empty.
  draft.parameters.clear();
  draft.children.clear();
  if (draft.isRoot) {
    _data->root = QORHandle<ProductRoot>(static_cast<ProductRoot*>(object.get()));
  } else {
    // An object ends after everything inside it, so the tree grows from the leaves up. The
    // parent's draft is two levels below, past the child list: for a child object at level 3,
    // _levels[1] gives the draft of the root.
    _objects[_levels[depth - 2].draft].children.push_back(ProductNode_var(object.get()));
  }
}

ModelBuilder::FoundType ModelBuilder::FindType(const EntryDraft& entry, std::size_t depth) {
  const auto pointer = [&] { return PathOfField(depth, Field::Type); };
  const std::string& name = entry.type;
  // The scan grows with the number of distinct type names, not with the number of entries that
  // repeat them.
  for (const auto& [known, found] : _typesByName) {
    if (known == name) return found;
  }
  QORICkeType* type = ParameterDictionary::Instance().FindParameterType(name);
  constexpr std::string_view suffix = kFormattedStringTypeName;
  // The name must be longer than the suffix, so the bare suffix with no format before it is not
  // taken for a formatted type. EndEntry relies on this when it subtracts the two sizes.
  const bool formatted = name.size() > suffix.size() && name.ends_with(suffix);
  if (!type && formatted) {
    type = _formats->FormattedTypeOf(name.substr(0, name.size() - suffix.size()));
    // This result is not put in _typesByName: a later entry with the same type name has to ask
    // again, as the settings may have been read by then.
    if (!type && !_settingsRead) return {};
    if (!type) Fail(pointer(), "unknown type " + Quoted(name) + ": its format is not among settings.formats");
  }
  if (!type) {
    Fail(pointer(), "unknown type " + Quoted(name) +
                        " (known: " + JoinNames(ParameterDictionary::Instance().ParameterTypeNames()) +
                        ", or <Format>FormattedStringParameter)");
  }
  const FoundType found{type, TypeNode::Of(type)};
  _typesByName.emplace_back(name, found);
  return found;
}

void ModelBuilder::EndEntry(const Level& level) {
  const std::size_t depth = _depth - 1;
  EntryDraft& entry = _entries[level.draft];
  // Has looks at entry.seen, so the final set of members is copied from the level before the first
  // test.
  entry.seen = level.seen;
  if (!entry.Has(Field::Id)) Fail(PathOfLevel(depth), "missing required field \"id\"");
  // The list that holds this entry belongs to an object or to an aggregation entry.
  const Level& list = _levels[depth - 1];
  const Level& holder = _levels[depth - 2];
  // list.draft is a plain index copied from the level that opened the list. It counts in _entries
  // under an aggregation and in _objects under an object, so the holder's kind must be looked at
  // before it is used.
  std::vector<ProductNode_var>& siblings =
      holder.kind == Container::Entry ? _entries[list.draft].parameters : _objects[list.draft].parameters;

  // A navigation instance takes no type, value or limits. Its path may name a node further on in
  // the file, so it is noted here and followed by ResolveNavigations once the tree is whole.
  if (entry.Has(Field::NavigationOf)) {
    const std::string_view className = entry.Has(Field::Class) ? std::string_view(entry.className) : kUsageClass;
    if (!IsNavigationClass(className)) {
      Fail(PathOfField(depth, Field::Class),
           "unknown class " + Quoted(std::string(className)) + " for a navigation instance");
    }
    auto instance =
        QORHandle<NavigationInstance>::Adopt(new NavigationInstance(std::move(entry.id), className, entry.title));
    // The plain pointer is taken before detach gives the handle's reference to the list. The tree
    // then keeps the instance alive until Finish has linked it.
    _navigations.push_back({instance.get(), std::move(entry.navigationOf)});
    siblings.push_back(ProductNode_var::Adopt(instance.detach()));
    return;
  }

  const std::string_view className = entry.Has(Field::Class) ? std::string_view(entry.className) : kPlmParameterClass;
  if (!IsParameterClass(className)) {
    Fail(PathOfField(depth, Field::Class), "unknown class " + Quoted(std::string(className)) +
                                               " (known: " + kPlmParameterClass + ", " + kUsageClass + ", " +
                                               kAggregationClass + ", " + kComputedClass + ")");
  }
  if (!entry.Has(Field::Type)) Fail(PathOfLevel(depth), "missing required field \"type\"");
  const FoundType found = FindType(entry, depth);
  QORICkeType* type = found.type;
  // A format the settings may still give holds texts, as every format does.
  const TypeNode* typeNode = found.node;
  const ValueKind kind = typeNode ? typeNode->Kind() : ValueKind::String;

  ParameterState state;
  // These texts are moved out, but className and type are not: the local className may be a view
  // of the first, and the messages and the pending format below still read the second.
  state.title = std::move(entry.title);
  state.role = std::move(entry.role);
  state.description = std::move(entry.description);
  state.formula = std::move(entry.formula);
  state.valueMode = entry.valueMode;
  // Values wait until the entry ends because "value" may stand before "type" in the file, and the
  // type decides how the held scalar is read.
  if (entry.Has(Field::Value)) state.value = ReadValue(entry.value, kind, entry.type, depth, Field::Value);
  // An empty unit counts as none. A type still pending has no node and so no magnitude, which
  // means that a unit on it is refused here without waiting for the settings.
  if (!entry.displayUnit.empty()) {
    const MagnitudeDefinition* magnitude = typeNode ? typeNode->Magnitude() : nullptr;
    if (!magnitude) Fail(PathOfField(depth, Field::DisplayUnit), entry.type + " has no units");
    if (!magnitude->FindUnit(entry.displayUnit)) {
      Fail(PathOfField(depth, Field::DisplayUnit),
           "unknown unit " + Quoted(entry.displayUnit.Str()) + " for " + std::string(magnitude->name));
    }
    state.displayUnit = entry.displayUnit;
  }
  state.min = entry.min;
  state.max = entry.max;
  // The limits can be compared only now, since min and max come in either order and their modes
  // weigh in the result.
  if (!QORPLMParameterPrivateServices::IsRangeConsistent(state.min.value, state.min.mode, state.max.value,
                                                         state.max.mode)) {
    Fail(PathOfLevel(depth), "the limits min and max contradict each other");
  }
  if (entry.Has(Field::Tolerances)) state.tolerances = entry.tolerances;
  if (entry.Has(Field::Precisions)) state.precisions = entry.precisions;
  state.authorized = ReadValues(entry.authorized, kind, entry.type, depth, Field::Authorized);
  state.multiple = ReadValues(entry.multiple, kind, entry.type, depth, Field::Multiple);
  // EntryMember makes the same test when "class" precedes "parameters". This one catches the other
  // order, and an entry that gives no class at all.
  if (entry.Has(Field::Parameters) && className != kAggregationClass) {
    Fail(PathOfField(depth, Field::Parameters), std::string("only a ") + kAggregationClass + " holds parameters");
  }

  QORHandle<ModelParameter> parameter;
  if (type) {
    parameter = QORHandle<ModelParameter>::Adopt(
        new ModelParameter(std::move(entry.id), className, QORHandle<QORICkeType>(type), *typeNode, std::move(state)));
  } else {
    // Stands in until the settings give the format.
    QORHandle<QORICkeType> text(ParameterDictionary::Instance().FindParameterType("StringParameter"));
    parameter = QORHandle<ModelParameter>::Adopt(
        new ModelParameter(std::move(entry.id), className, text, *TypeNode::Of(text.get()), std::move(state)));
  }
  if (!type) {
    // FindType returns no type only for a name longer than the suffix, so the subtraction cannot
    // wrap and the format name kept here is not empty.
    const std::size_t formatSize = entry.type.size() - std::string_view(kFormattedStringTypeName).size();
    _pendingTypes.push_back({parameter.get(), entry.type.substr(0, formatSize)});
  }
  if (const ProductNode* duplicate = parameter->AdoptChildren(std::move(entry.parameters))) {
    FailDuplicate(depth, *duplicate, entry.parameters, {});
  }
  entry.parameters.clear();
  // Parameters held by an aggregation end before it does, so they enter this list ahead of the
  // aggregation itself.
  if (!parameter->State().formula.empty()) _data->withFormulas.push_back(parameter.get());
  // The list takes over the reference: no count goes up and down for each of a million entries.
  siblings.push_back(ProductNode_var::Adopt(parameter.detach()));
}

// ---------------------------------------------------------------------------------------------
// The whole document

std::unique_ptr<ProductData> ModelBuilder::Finish() {
  // Level 0 keeps its seen bits after the document has closed. The root must be checked before the
  // steps below, which all work on the finished tree. The data is moved out at the end, so a
  // builder can finish one document only.
  const Level& document = _levels[0];
  if (!(document.seen & Bit(Field::Format))) Fail("", "missing required field \"format\"");
  if (!(document.seen & Bit(Field::Version))) Fail("", "missing required field \"version\"");
  if (!(document.seen & Bit(Field::Root))) Fail("", "missing required field \"root\"");
  _settingsRead = true;
  ResolveTypes();
  ResolveNavigations();
  ResolvePublications();
  IndexNavigations(*_data->root);
  return std::move(_data);
}

// The other way to end, for an entry read on its own: it landed in the parameter list of the first
// object draft. The state is returned by value and does not depend on the builder's nodes.
ParameterState ModelBuilder::FinishEntry() {
  const std::vector<ProductNode_var>& read = _objects.front().parameters;
  if (read.empty()) Fail("", "must be an object");
  const auto* parameter = dynamic_cast<const ModelParameter*>(read.front().get());
  if (!parameter) Fail(PathOfField(_outsideLevels + 1, Field::NavigationOf), "a navigation instance is no parameter");
  return parameter->State();
}

void ModelBuilder::ResolveTypes() {
  for (const PendingType& pending : _pendingTypes) {
    QORICkeType* type = _formats->FormattedTypeOf(pending.format);
    if (!type) {
      const std::string name = pending.format + std::string(kFormattedStringTypeName);
      Fail(PathOfNode(*pending.parameter) + "/type",
           "unknown type " + Quoted(name) + ": its format is not among settings.formats");
    }
    pending.parameter->ReplaceFormattedType(QORHandle<QORICkeType>(type));
  }
}

void ModelBuilder::ResolveNavigations() {
  // Every target is set before the first walk below, because a chain may pass through instances
  // that come later in the list.
  for (const PendingNavigation& pending : _navigations) {
    ProductNode* target = _data->Find(pending.path);
    const auto where = [&] { return PathOfNode(*pending.instance) + "/navigationOf"; };
    if (!target) Fail(where(), "the path " + Quoted(pending.path) + " names nothing");
    if (!dynamic_cast<ModelParameter*>(target) && !dynamic_cast<NavigationInstance*>(target)) {
      Fail(where(), "the path " + Quoted(pending.path) + " names an object, not a parameter");
    }
    pending.instance->SetTarget(target);
  }
  // Each instance is walked once: a walk stops at an instance whose parameter an earlier walk
  // found, so that long chains load in linear time; an instance met twice in one walk is a cycle.
  std::unordered_map<const NavigationInstance*, std::size_t> walkOf;
  walkOf.reserve(_navigations.size());
  std::vector<NavigationInstance*> walked;
  for (std::size_t walk = 0; walk < _navigations.size(); ++walk) {
    NavigationInstance* start = _navigations[walk].instance;
    walked.clear();
    ProductNode* node = start;
    ModelParameter* end = nullptr;
    // Take A naming B and B naming parameter P. Walk 0 marks A and B, stops at P and gives P to
    // both; walk 1 starts at B, finds the mark of walk 0 and takes over P. If B named A instead,
    // walk 0 would meet its own mark on A and fail.
    while (auto* instance = dynamic_cast<NavigationInstance*>(node)) {
      const auto [met, first] = walkOf.emplace(instance, walk);
      if (!first && met->second != walk) {
        end = instance->ResolvedParameter();
        break;
      }
      if (!first) {
        Fail(PathOfNode(*start) + "/navigationOf",
             "navigation cycle: " + Abridged(start->Path(), 200) + " leads back to itself");
      }
      walked.push_back(instance);
      node = instance->Target();
    }
    // With no answer from an earlier walk, the loop ended on a node that is not an instance. The
    // checks above let through parameters and instances only, so that node is a parameter.
    if (!end) end = dynamic_cast<ModelParameter*>(node);
    for (NavigationInstance* instance : walked)
      instance->SetResolvedParameter(end);
  }
}

void ModelBuilder::ResolvePublications() {
  _data->root->ReservePorts(_publications.size());
  for (std::size_t i = 0; i < _publications.size(); ++i) {
    const PublicationDraft& pending = _publications[i];
    const auto pointer = [i](const char* field) { return "/root/publications/" + std::to_string(i) + field; };
    // Ports are added in file order, so of two equal names the second is refused, with its own
    // index in the message: /root/publications/1/name when the first two entries clash.
    if (_data->root->FindPort(pending.name)) {
      Fail(pointer("/name"), "duplicate publication name " + Quoted(pending.name));
    }
    ProductNode* target = _data->Find(pending.target);
    if (!target) Fail(pointer("/target"), "the path " + Quoted(pending.target) + " names nothing");
    auto* parameter = dynamic_cast<ModelParameter*>(target);
    if (!parameter) Fail(pointer("/target"), "the path " + Quoted(pending.target) + " names no parameter");
    _data->root->AddPort(pending.name, parameter);
  }
}

// Visits a node's parameters before its child objects, and goes into parameters as well because an
// aggregation may hold instances. A document without navigations skips the walk.
void ModelBuilder::IndexNavigations(const ProductNode& node) {
  if (_navigations.empty()) return;
  for (const ProductNode_var& child : node.ChildParameters()) {
    if (auto* instance = dynamic_cast<NavigationInstance*>(child.get())) _data->root->IndexNavigation(*instance);
    IndexNavigations(*child);
  }
  for (const ProductNode_var& child : node.ChildObjectList())
    IndexNavigations(*child);
}

} // namespace qor::modelfile
