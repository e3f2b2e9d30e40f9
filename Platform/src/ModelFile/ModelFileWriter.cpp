// Writes model files, and their entries and settings one at a time.
#include "ModelFile/ModelFileWriter.h"

#include "ModelFile/ModelFields.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterClasses.h"

namespace qor {

namespace {

using modelfile::Field;
using modelfile::JsonLayout;
using modelfile::JsonTextWriter;
using modelfile::KeyOf;

// Opens a member and leaves its value to the caller, who must write exactly one next. The key
// comes from the table the reader also looks its keys up in, so both sides change together.
void Key(JsonTextWriter& out, Field field) {
  out.Key(KeyOf(field));
}

// Written even when the text is empty; fields that may be absent go through OptionalTextField.
void TextField(JsonTextWriter& out, Field field, std::string_view text) {
  out.TextMember(KeyOf(field), text);
}

// An empty text leaves no member at all, so the file does not tell an empty text from a missing
// one.
void OptionalTextField(JsonTextWriter& out, Field field, std::string_view text) {
  if (!text.empty()) TextField(out, field, text);
}

// Both members are written whatever they hold; whether the limit appears at all is the caller's
// decision.
void WriteLimit(JsonTextWriter& out, Field field, const LimitState& limit) {
  Key(out, field);
  out.BeginObject();
  Key(out, Field::Value);
  out.Number(limit.value);
  Key(out, Field::Mode);
  out.Integer(limit.mode);
  out.End();
}

void WriteSpread(JsonTextWriter& out, Field field, const SpreadState& spread) {
  Key(out, field);
  out.BeginObject();
  Key(out, Field::Min);
  out.Number(spread.min);
  Key(out, Field::Max);
  out.Number(spread.max);
  Key(out, Field::Percent);
  out.Flag(spread.percent);
  out.End();
}

// An empty list still gives an empty array, which keeps it apart from a list that is not set:
// callers leave the field out only for the latter. The values share the one kind of their
// parameter's type.
void WriteValues(JsonTextWriter& out, Field field, const std::vector<StoredValue>& values, ValueKind kind) {
  Key(out, field);
  out.BeginArray();
  for (const StoredValue& value : values)
    out.Value(value, kind);
  out.End();
}

// Declared ahead because entries and held parameters write each other: a parameter that holds
// parameters nests them to any depth.
void WriteEntry(JsonTextWriter& out, const ProductNode& node);

/// The parameters a node holds, as entries.
void WriteHeldParameters(JsonTextWriter& out, const ProductNode& node) {
  Key(out, Field::Parameters);
  out.BeginArray();
  for (const ProductNode_var& child : node.ChildParameters())
    WriteEntry(out, *child);
  out.End();
}

// The steps follow the row order of kFields, and a new field belongs at its row's place here too.
// Optional fields at their default are left out, so a plain parameter gives little more than its
// id and type.
void WriteParameterMembers(JsonTextWriter& out, const ModelParameter& parameter, HeldNodes held) {
  const ParameterState& state = parameter.State();
  const ValueKind kind = parameter.TypeInfo().Kind();
  TextField(out, Field::Id, parameter.Id());
  if (parameter.ClassNameOfEntry() != kPlmParameterClass) TextField(out, Field::Class, parameter.ClassNameOfEntry());
  TextField(out, Field::Type, parameter.TypeInfo().Name());
  OptionalTextField(out, Field::Title, state.title);
  OptionalTextField(out, Field::Role, state.role);
  OptionalTextField(out, Field::Description, state.description);
  // Mode 1 is the one left out, so an entry without this field stands for 1. Another default here
  // would change what saved files mean.
  if (state.valueMode != 1) {
    Key(out, Field::ValueMode);
    out.Integer(state.valueMode);
  }
  // Tests whether a value is set, not what it is: a stored 0 is still written.
  if (state.value) {
    Key(out, Field::Value);
    out.Value(*state.value, kind);
  }
  OptionalTextField(out, Field::Formula, state.formula);
  OptionalTextField(out, Field::DisplayUnit, state.displayUnit);
  // A limit equal to a default-built one counts as no limit and is left out.
  if (state.min != LimitState{}) WriteLimit(out, Field::Min, state.min);
  if (state.max != LimitState{}) WriteLimit(out, Field::Max, state.max);
  if (state.tolerances) WriteSpread(out, Field::Tolerances, *state.tolerances);
  if (state.precisions) WriteSpread(out, Field::Precisions, *state.precisions);
  if (state.authorized) WriteValues(out, Field::Authorized, *state.authorized, kind);
  if (state.multiple) WriteValues(out, Field::Multiple, *state.multiple, kind);
  // A parameter able to hold others but holding none still gets an empty array. With
  // HeldNodes::Apart even that is left out.
  if (held == HeldNodes::Nested && parameter.HoldsParameters()) WriteHeldParameters(out, parameter);
}

void WriteNavigationMembers(JsonTextWriter& out, const NavigationInstance& instance) {
  TextField(out, Field::Id, instance.Id());
  if (instance.ClassNameOfEntry() != kUsageClass) TextField(out, Field::Class, instance.ClassNameOfEntry());
  // Holds the target's path as it is at the time of writing. Without a target the field is still
  // written, as an empty string, since it is what marks the entry as a navigation instance:
  // parameters never write it.
  TextField(out, Field::NavigationOf, instance.Target() ? instance.Target()->Path() : std::string());
  OptionalTextField(out, Field::Title, instance.Title());
}

void WriteObject(JsonTextWriter& out, const ModelObject& object);

// Unlike an entry's title, an object's is written even when empty. Written apart, an object ends
// after these two fields, so a root written that way shows no publications either.
void WriteObjectMembers(JsonTextWriter& out, const ModelObject& object, HeldNodes held) {
  TextField(out, Field::Id, object.Id());
  TextField(out, Field::Title, object.Title());
  if (held == HeldNodes::Apart) return;
  WriteHeldParameters(out, object);
  Key(out, Field::Children);
  out.BeginArray();
  for (const ProductNode_var& child : object.ChildObjects()) {
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) WriteObject(out, *sub);
  }
  out.End();
  // Only the root has this member, and it has it even without ports, as an empty array.
  if (const auto* root = dynamic_cast<const ProductRoot*>(&object)) {
    Key(out, Field::Publications);
    out.BeginArray();
    for (const QORHandle<ParameterPort>& port : root->Ports()) {
      out.BeginObject();
      TextField(out, Field::Name, port->Id());
      TextField(out, Field::Target, port->Target() ? port->Target()->Path() : std::string());
      out.End();
    }
    out.End();
  }
}

void WriteObject(JsonTextWriter& out, const ModelObject& object) {
  out.BeginObject();
  WriteObjectMembers(out, object, HeldNodes::Nested);
  out.End();
}

// The kinds are tested here, before the brace is written, rather than left to WriteNodeMembers:
// that one also accepts objects, which have no place in a parameter list.
void WriteEntry(JsonTextWriter& out, const ProductNode& node) {
  // Any other node is no entry: it stands as null, as a document tree would hold it.
  if (!dynamic_cast<const ModelParameter*>(&node) && !dynamic_cast<const NavigationInstance*>(&node)) {
    out.Null();
    return;
  }
  out.BeginObject();
  WriteNodeMembers(out, node, HeldNodes::Nested);
  out.End();
}

// The two flags are written whatever they hold, while empty maps are left out: settings without
// decimals and formats give an object of two members.
void WriteSettings(JsonTextWriter& out, const ModelSettings& settings) {
  out.BeginObject();
  Key(out, Field::DisplayBO);
  out.Flag(settings.displayBO);
  Key(out, Field::ParameterReorder);
  out.Flag(settings.parameterReorder);
  if (!settings.decimals.empty()) {
    Key(out, Field::Decimals);
    out.BeginObject();
    for (const auto& [name, count] : settings.decimals) {
      // These keys are names from the model, not from the field table, so they may hold characters
      // that JSON must escape.
      out.EscapedKey(name);
      out.Integer(count);
    }
    out.End();
  }
  if (!settings.formats.empty()) {
    Key(out, Field::Formats);
    out.BeginObject();
    for (const auto& [name, format] : settings.formats) {
      out.EscapedKey(name);
      out.BeginObject();
      TextField(out, Field::Default, format.defaultValue);
      OptionalTextField(out, Field::Pattern, format.pattern);
      out.End();
    }
    out.End();
  }
  out.End();
}

/// The whole model file but its final new line.
void WriteModel(JsonTextWriter& out, const ProductData& data) {
  out.BeginObject();
  TextField(out, Field::Format, modelfile::kFormatName);
  Key(out, Field::Version);
  out.Integer(modelfile::kFormatVersion);
  Key(out, Field::Settings);
  WriteSettings(out, data.settings);
  // Contents without a root still give a file with its format, version and settings.
  if (data.root) {
    Key(out, Field::Root);
    WriteObject(out, *data.root);
  }
  out.End();
}

} // namespace

// Writes members only: the caller opens the object and closes it. A navigation instance holds no
// nodes, so `held` makes no difference to it.
bool WriteNodeMembers(JsonTextWriter& out, const ProductNode& node, HeldNodes held) {
  if (const auto* parameter = dynamic_cast<const ModelParameter*>(&node)) {
    WriteParameterMembers(out, *parameter, held);
    return true;
  }
  if (const auto* instance = dynamic_cast<const NavigationInstance*>(&node)) {
    WriteNavigationMembers(out, *instance);
    return true;
  }
  if (const auto* object = dynamic_cast<const ModelObject*>(&node)) {
    WriteObjectMembers(out, *object, held);
    return true;
  }
  return false;
}

std::string ModelText(const ProductData& data) {
  std::string text;
  JsonTextWriter out(text, JsonLayout::Indented);
  WriteModel(out, data);
  text += '\n';
  return text;
}

bool WriteModelText(const ProductData& data, const std::function<bool(std::string_view piece)>& drain) {
  std::string text;
  // Room for one piece and a sixteenth more (1700 bytes for a piece of 1600), so that text running
  // slightly past a piece need not reallocate.
  text.reserve(JsonTextWriter::kPieceBytes + (JsonTextWriter::kPieceBytes >> 4));
  JsonTextWriter out(text, JsonLayout::Indented);
  out.DrainInto(drain);
  try {
    WriteModel(out, data);
  } catch (const JsonTextWriter::DrainStopped&) {
    // The exception leaves all the nested writers at once; text not yet drained is dropped with
    // the buffer.
    return false;
  }
  // The new line joins whatever is still undrained, so the last piece is never empty.
  text += '\n';
  return drain(text);
}

// The brace is already in the text when a node turns out to have no entry, so an empty string is
// returned in its place.
std::string NodeText(const ProductNode& node, JsonLayout layout, HeldNodes held) {
  std::string text;
  JsonTextWriter out(text, layout);
  out.BeginObject();
  if (!WriteNodeMembers(out, node, held)) return {};
  out.End();
  return text;
}

std::string SettingsText(const ModelSettings& settings, JsonLayout layout) {
  std::string text;
  JsonTextWriter out(text, layout);
  WriteSettings(out, settings);
  return text;
}

} // namespace qor
