// The builder: what each member of each container of the model file gives.
#include "ModelFile/ModelBuilder.h"

#include "Knowledge/ParameterDictionary.h"
#include "ModelFile/ReadRefusal.h"
#include "Product/ParameterClasses.h"

#include <bit>

namespace qor::modelfile {

// Takes one member of the outermost object. Scalars are checked on the spot; for a container,
// RequireContainer checks the kind (false for an object, true for a list) and Push opens the level
// that receives what follows. Unknown members are skipped, not refused.
void ModelBuilder::DocumentMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Format:
    if (Text(value) != kFormatName) Fail("/format", "must be \"" + std::string(kFormatName) + "\"");
    break;
  case Field::Version:
    if (Integer(value, 0, 1000000) != kFormatVersion) {
      Fail("/version", "unsupported version (this platform reads " + std::to_string(kFormatVersion) + ")");
    }
    break;
  case Field::Settings:
    RequireContainer(value, false);
    Push(Container::Settings, false);
    break;
  case Field::Root:
    RequireContainer(value, false);
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    // _openObjects is the index of the next free draft. A new one is made only when all the
    // existing ones are open; otherwise an old slot is reset and used again.
    if (_openObjects == _objects.size()) _objects.emplace_back();
    _objects[_openObjects].Reset(true);
    Push(Container::Object, false, _openObjects++);
    ++_nesting;
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::SettingsMember(Level& at, const Scalar& value) {
  ModelSettings& settings = _data->settings;
  switch (at.field) {
  case Field::DisplayBO:
    settings.displayBO = Flag(value);
    break;
  case Field::ParameterReorder:
    settings.parameterReorder = Flag(value);
    break;
  case Field::Decimals:
    RequireContainer(value, false);
    Push(Container::Decimals, false);
    break;
  case Field::Formats:
    RequireContainer(value, false);
    Push(Container::Formats, false);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::DecimalsMember(Level& at, const Scalar& value) {
  // The keys are free, so the level's key is used instead of a field. A key given again replaces
  // the earlier number.
  _data->settings.decimals[at.key] = Integer(value, 0, 17);
}

// Each member is a format whose name is its key. The one shared draft is emptied first, so that a
// format without a pattern does not inherit that of the format before it.
void ModelBuilder::FormatsMember(Level&, const Scalar& value) {
  RequireContainer(value, false);
  _format = {};
  Push(Container::Format, false);
}

void ModelBuilder::FormatMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Default:
    CopyText(value, _format.defaultValue);
    break;
  case Field::Pattern:
    CopyText(value, _format.pattern);
    break;
  default:
    Skip(value);
  }
}

// Compiles the format and makes its type as soon as it closes, so entries that come after the
// settings find it at once through FindType.
void ModelBuilder::EndFormat(const Level&) {
  // The name is the key under which the format stands, and so belongs to the level below, not to
  // the format's own.
  const std::string& name = _levels[_depth - 2].key;
  if (name.empty()) Fail(PathOfLevel(_depth - 1), "a format needs a name");
  StringFormat parsed{_format.defaultValue, _format.pattern};
  std::string error;
  // Compiled before anything is stored: a pattern that fails is reported and leaves no entry in
  // the settings.
  auto compiled = CompiledFormat::Make(name, parsed.defaultValue, parsed.pattern, error);
  if (!compiled) Fail(PathOfField(_depth - 1, Field::Pattern), error);
  _data->settings.formats[name] = parsed;
  _data->AddFormattedType(name, ParameterDictionary::Instance().MakeFormattedType(std::move(compiled)));
}

// The three lists are opened with the object's own draft index. Through it their elements, and
// later EndEntry and EndObject, find the object they belong to.
void ModelBuilder::ObjectMember(Level& at, const Scalar& value) {
  ObjectDraft& object = _objects[at.draft];
  switch (at.field) {
  case Field::Id:
    CopyText(value, object.id);
    CheckId(object.id);
    break;
  case Field::Title:
    CopyText(value, object.title);
    break;
  case Field::Parameters:
    RequireContainer(value, true);
    Push(Container::ParameterList, true, at.draft);
    break;
  case Field::Children:
    RequireContainer(value, true);
    Push(Container::ChildList, true, at.draft);
    break;
  case Field::Publications:
    RequireContainer(value, true);
    Push(Container::PublicationList, true, at.draft);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::ListElement(Level& at, const Scalar& value) {
  // The kind is tested first for a reason: the draft of a parameter list may be an index into
  // _entries, and must not be used on _objects.
  if (at.kind == Container::PublicationList && !_objects[at.draft].isRoot) {
    // An empty list is what generic writers give every object; only an entry is refused.
    Fail(PathOfLevel(_depth - 1), "publications belong to the root object only");
  }
  RequireContainer(value, false);
  switch (at.kind) {
  case Container::ParameterList:
    // Entries draw on their own pool of drafts. They do not count as nesting here; an entry counts
    // once it opens a parameter list of its own.
    if (_openEntries == _entries.size()) _entries.emplace_back();
    _entries[_openEntries].Reset();
    Push(Container::Entry, false, _openEntries++);
    break;
  case Container::ChildList:
    // Tested before the count goes up: with the limit of 100 that the message names, an object met
    // at _nesting 99 is accepted and one met at 100 is refused. Objects and aggregations share the
    // count.
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    if (_openObjects == _objects.size()) _objects.emplace_back();
    _objects[_openObjects].Reset(false);
    Push(Container::Object, false, _openObjects++);
    ++_nesting;
    break;
  default:
    _publication = {};
    Push(Container::Publication, false);
  }
}

void ModelBuilder::PublicationMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Name:
    CopyText(value, _publication.name);
    break;
  case Field::Target:
    CopyText(value, _publication.target);
    break;
  default:
    Skip(value);
  }
}

// Fills the entry's draft in whatever order the members come. What depends on the type or on the
// absence of a member is left to EndEntry.
void ModelBuilder::EntryMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  entry.seen = at.seen;
  // Refuses a parameter's member that follows "navigationOf". The case for NavigationOf below
  // covers the members that came before it, so the order in the file makes no difference.
  if ((at.seen & Bit(Field::NavigationOf)) && (Bit(at.field) & kParameterOnlyFields)) {
    Fail(PathHere(), "a navigation instance has no " + std::string(KeyOf(at.field)) +
                         " of its own: it stands for the parameter it names");
  }
  switch (at.field) {
  case Field::Id:
    CopyText(value, entry.id);
    CheckId(entry.id);
    break;
  case Field::Class:
    entry.className = Text(value);
    break;
  case Field::Type:
    CopyText(value, entry.type);
    break;
  case Field::Title:
    entry.title = Text(value);
    break;
  case Field::Role:
    entry.role = Text(value);
    break;
  case Field::Description:
    entry.description = Text(value);
    break;
  case Field::Formula:
    entry.formula = Text(value);
    break;
  case Field::DisplayUnit:
    entry.displayUnit = Text(value);
    break;
  case Field::NavigationOf:
    CopyText(value, entry.navigationOf);
    if (entry.seen & kParameterOnlyFields) {
      // The lowest set bit is the field with the smallest number, which need not be the one that
      // stands first in the file. With value (23) and min (25) both in the masked bits, the
      // message names value.
      const Field first = static_cast<Field>(std::countr_zero(entry.seen & kParameterOnlyFields));
      Fail(PathOfField(_depth - 1, first), "a navigation instance has no " + std::string(KeyOf(first)) +
                                               " of its own: it stands for the parameter it names");
    }
    break;
  case Field::ValueMode:
    entry.valueMode = Integer(value, 0, 2);
    break;
  case Field::Value:
    // The scalar is held as it came because the type may not be known yet. EndEntry turns it into
    // a value of the right kind.
    entry.value.Take(value);
    Skip(value);
    break;
  case Field::Min:
  case Field::Max:
    RequireContainer(value, false);
    Push(Container::Limit, false, at.draft);
    break;
  case Field::Tolerances:
  case Field::Precisions:
    RequireContainer(value, false);
    Push(Container::Spread, false, at.draft);
    break;
  case Field::Authorized:
  case Field::Multiple:
    RequireContainer(value, true);
    Push(Container::ValueList, true, at.draft);
    break;
  case Field::Parameters:
    RequireContainer(value, true);
    // Refuses early when the class is already known, before the nested entries are read. Without a
    // class so far the list is let in, and EndEntry decides.
    if (entry.Has(Field::Class) && entry.className != kAggregationClass) {
      Fail(PathHere(), std::string("only a ") + kAggregationClass + " holds parameters");
    }
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    ++_nesting;
    Push(Container::ParameterList, true, at.draft);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::LimitMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  // Both limits open the same kind of level on the same draft. The entry's level just below still
  // has the field that opened it, and that tells min from max.
  LimitState& limit = _levels[_depth - 2].field == Field::Min ? entry.min : entry.max;
  switch (at.field) {
  case Field::Value:
    limit.value = Number(value);
    break;
  case Field::Mode:
    limit.mode = Integer(value, 0, 3);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::SpreadMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  // Told apart like the limits, by the field of the level below. Min and Max in the switch are the
  // bounds of the spread and leave the parameter's own limits alone.
  SpreadState& spread = _levels[_depth - 2].field == Field::Tolerances ? entry.tolerances : entry.precisions;
  switch (at.field) {
  case Field::Min:
    spread.min = Number(value);
    break;
  case Field::Max:
    spread.max = Number(value);
    break;
  case Field::Percent:
    spread.percent = Flag(value);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::ValueListElement(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  std::vector<HeldScalar>& values = _levels[_depth - 2].field == Field::Authorized ? entry.authorized : entry.multiple;
  // Elements are kept in file order and unread, for the same reason as a single value: ReadValues
  // needs the type, which EndEntry has.
  values.emplace_back().Take(value);
  Skip(value);
}

} // namespace qor::modelfile
