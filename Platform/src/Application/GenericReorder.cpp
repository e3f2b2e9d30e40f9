// The platform's generic reorder command: validation through the selected object's reorder
// extension, then automatic or user orders applied to the children that take part.
#include "Platform/Reorder.h"

#include "Application/EventBoundary.h"
#include "Application/FactRecording.h"
#include "Framework/QORDiagnostics.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/ClassDictionary.h"
#include "Platform/ProductModel.h"
#include "Product/ParameterClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>

namespace qor {
namespace {

/// What a reorder request works on once the selection is validated.
struct ReorderContext {
  /// Asked for when the request starts and dropped when it ends, as a real reorder command does:
  /// a switch changed between two requests holds from the next one on.
  SingleUseExtension<QORICmdReorder> extension;
  ReorderValidation validation;
  QORListValQORBaseUnknown_var children;
  QORListValQORBaseUnknown_var kept;
};

std::string PathOf(QORBaseUnknown* object) {
  Product* product = Product::Current();
  const std::string path = product && object ? product->PathOf(object) : std::string();
  return path.empty() ? std::string(object ? object->IsA() : "nothing") : path;
}

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned int>(result));
  return text;
}

QORBaseUnknown* FirstLeaf(QORCSO& selection) {
  auto* path = QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(), selection.GetElement(1),
                                                 QORPathElement::ClassName());
  if (!path) return nullptr;
  path->InitToLeafElement();
  return path->NextFatherElement();
}

/// What a person would call an object of the platform's class `className`.
std::string KindOf(const char* className) {
  const std::string_view name = className ? className : "";
  if (name == kComputedClass) return "a computed parameter";
  if (name == kUsageClass) return "a navigation instance";
  if (name == kAggregationClass) return "a parameter aggregation";
  if (name == kPlmParameterClass) return "a parameter";
  if (name == kPortClass) return "a publication";
  if (name == kObjectClass) return "a product object";
  return "a " + std::string(name);
}

/// The message of the last of `errors` that has one, or "".
std::string LastMessage(const std::vector<QORHandle<QORError>>& errors) {
  for (auto error = errors.rbegin(); error != errors.rend(); ++error) {
    std::string message = (*error)->GetMessageText().Utf8();
    if (message.empty()) message = std::string((*error)->GetCatalog()) + "/" + (*error)->GetKey();
    if (message != "/") return message;
  }
  return {};
}

/// Why the extension refused the selection, as the user is told: the reason of the extension's
/// own error when it raised one, else the error it gives when asked, else a sentence of ours.
std::string WhyRefused(QORICmdReorder& extension, QORBaseUnknown* leaf, HRESULT answer, std::uint64_t errorMark) {
  const std::string name = extension.IsA();
  if (FAILED(answer)) {
    if (answer == E_INVALIDARG) return PathOf(leaf) + " cannot be reordered: " + name + " found no object to decide on";
    return PathOf(leaf) + " cannot move: it is " + KindOf(leaf ? leaf->GetImpl()->IsA() : nullptr) + ", which " + name +
           " does not reorder";
  }
  if (std::string raised = LastMessage(objectmodel::ErrorsRecordedSince(errorMark)); !raised.empty()) return raised;
  const std::uint64_t askedMark = objectmodel::RecordedErrorCount();
  const HRESULT selectionError = extension.GetSelectionError();
  if (std::string given = LastMessage(objectmodel::ErrorsRecordedSince(askedMark)); !given.empty()) return given;
  if (QORHandle<QORError> known = QORHandle<QORError>::Adopt(QORError::QORGetLastError(selectionError))) {
    if (std::string message = LastMessage({known}); !message.empty()) return message;
  }
  return PathOf(leaf) + " cannot be reordered (" + name + " gave no reason)";
}

ReorderValidation Validate(QORCSO& selection, SingleUseExtension<QORICmdReorder>& extension) {
  ReorderValidation validation;
  QORBaseUnknown* leaf = FirstLeaf(selection);
  extension = SingleUseExtension<QORICmdReorder>(leaf);
  if (!extension) {
    validation.result = E_NOINTERFACE;
    validation.message = leaf ? PathOf(leaf) + " offers no reorder extension" : "nothing is selected";
    return validation;
  }
  QORBaseUnknown_var reorderable;
  QORICmdReorder::CmdReorderableType type = QORICmdReorder::NotReorderable;
  const std::uint64_t errorMark = objectmodel::RecordedErrorCount();
  validation.result = extension->ValidateSelection(&selection, reorderable, type);
  if (validation.result != S_OK || !reorderable) {
    validation.message = WhyRefused(*extension.get(), leaf, validation.result, errorMark);
    return validation;
  }
  validation.reorderable = reorderable;
  validation.type = static_cast<int>(type);
  return validation;
}

/// Validates and gathers the children that take part; "" when it worked, else why not.
std::string Prepare(QORCSO& selection, ReorderContext& context) {
  context.validation = Validate(selection, context.extension);
  if (!context.validation.reorderable) return context.validation.message;
  QORPLMParameterUtilities* utilities = nullptr;
  if (FAILED(QORPLMParameterUtilities::GetPLMParameterUtilities(utilities)) || !utilities) {
    return "no parameter utilities";
  }
  QORHandle<QORPLMParameterUtilities> held = QORHandle<QORPLMParameterUtilities>::Adopt(utilities);
  if (FAILED(held->ListChildParameters(context.validation.reorderable, context.children))) {
    return "the children of " + PathOf(context.validation.reorderable.get()) + " cannot be listed";
  }
  if (context.children.Size() == 0) return PathOf(context.validation.reorderable.get()) + " has no children";
  QORListValQORBaseUnknown_var keptCopy;
  const HRESULT filtered = context.extension->FilterReorderableChildren(context.children, context.kept, keptCopy);
  if (FAILED(filtered))
    return std::string(context.extension->IsA()) + " filtered no children (answer " + Hex(filtered) + ")";
  return {};
}

bool IsOrderOf(const std::vector<int>& order, int count) {
  if (static_cast<int>(order.size()) != count) return false;
  std::vector<bool> taken(static_cast<std::size_t>(count) + 1, false);
  for (int position : order) {
    if (position < 1 || position > count || taken[static_cast<std::size_t>(position)]) return false;
    taken[static_cast<std::size_t>(position)] = true;
  }
  return true;
}

/// Puts the kept children in `order` (old kept positions, from 1) into the places they hold among
/// all the children; the other children keep theirs. An empty order leaves them all where they
/// are; an order that is not one of the kept children changes nothing either and is refused,
/// `giver` saying whose order it was.
std::string ApplyOrder(ReorderContext& context, const std::vector<int>& order, const std::string& giver) {
  const int keptCount = context.kept.Size();
  if (order.empty()) return {};
  if (!IsOrderOf(order, keptCount))
    return giver + " is not an order of the " + std::to_string(keptCount) + " children that take part";
  // The children's positions by implementation object, found once: a reorder of many children
  // stays linear in their number.
  std::unordered_map<QORBaseUnknown*, int> positionOf;
  for (int position = context.children.Size(); position >= 1; --position) {
    if (QORBaseUnknown* child = context.children[position].get()) positionOf[child->GetImpl()] = position;
  }
  std::vector<int> slots; // positions among all children held by the kept ones, in order
  for (int position = 1; position <= keptCount; ++position) {
    QORBaseUnknown* kept = context.kept[position].get();
    const auto slot = kept ? positionOf.find(kept->GetImpl()) : positionOf.end();
    if (slot == positionOf.end()) return "a child that takes part is not a child of the reorderable object";
    slots.push_back(slot->second);
  }
  std::sort(slots.begin(), slots.end());
  std::vector<QORBaseUnknown*> arranged;
  for (int position = 1; position <= context.children.Size(); ++position) {
    arranged.push_back(context.children[position].get());
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    arranged[static_cast<std::size_t>(slots[i] - 1)] = context.kept[order[i]].get();
  }
  Product* product = Product::Current();
  if (!product) return "no product is open";
  const HRESULT applied = product->SetChildParameterOrder(context.validation.reorderable.get(), arranged);
  if (FAILED(applied)) return "the new order was refused (answer " + Hex(applied) + ")";
  context.extension->PostTreatmentAfterReorder();
  return {};
}

std::string IdOf(QORBaseUnknown* child) {
  QORIPLMComponent_var component(child);
  return component ? component->GetComponentId().Utf8() : std::string();
}

ReorderOutcome Conclude(const std::string& request, ReorderContext& context, const std::string& problem) {
  ReorderOutcome outcome;
  outcome.applied = problem.empty();
  if (outcome.applied) {
    std::string ids;
    Product* product = Product::Current();
    const std::string owner = product ? product->PathOf(context.validation.reorderable.get()) : std::string();
    for (const std::string& id : product ? product->ChildParameterIds(owner) : std::vector<std::string>()) {
      ids += " " + id;
    }
    outcome.message = PathOf(context.validation.reorderable.get()) + ":" + ids;
  } else {
    outcome.message = problem;
  }
  framework::Record(FactKind::Reorder, request + ": " + (outcome.applied ? "" : "refused: ") + outcome.message);
  return outcome;
}

/// Runs a reorder request inside the event boundary; what it raises is reported there.
ReorderOutcome Guarded(const std::string& request, const std::function<ReorderOutcome()>& work) {
  ReorderOutcome outcome;
  if (!framework::RunServedEvent("reorder " + request, nullptr, [&] { outcome = work(); })) {
    outcome = {false, "the reorder request raised an error"};
  }
  return outcome;
}

} // namespace

ReorderValidation ReorderValidate(QORCSO& selection) {
  ReorderValidation validation;
  const bool ran = framework::RunServedEvent("reorder validate", nullptr, [&] {
    SingleUseExtension<QORICmdReorder> extension;
    validation = Validate(selection, extension);
  });
  if (!ran) validation = ReorderValidation{E_FAIL, {}, 0, "the validation raised an error"};
  const std::string answer = validation.reorderable
                                 ? PathOf(validation.reorderable.get()) + " type " + std::to_string(validation.type)
                                 : "refused: " + validation.message;
  framework::Record(FactKind::Reorder, "validate: " + answer);
  return validation;
}

ReorderOutcome ReorderAutomatic(QORCSO& selection, const QORUnicodeString& attribute, const QORUnicodeString& option) {
  const std::string request = "auto " + attribute.Utf8();
  return Guarded(request, [&] {
    ReorderContext context;
    if (std::string problem = Prepare(selection, context); !problem.empty()) return Conclude(request, context, problem);
    QORListPtrQORIPLMComponent components;
    for (int position = 1; position <= context.kept.Size(); ++position) {
      QORIPLMComponent_var component(context.kept[position].get());
      if (!component) return Conclude(request, context, "a child that takes part is no component");
      components.Append(component.get());
    }
    QORRawCollint order;
    const HRESULT answer = context.extension->AutomaticReorder(attribute, option, components, order);
    if (FAILED(answer)) {
      return Conclude(request, context,
                      std::string(context.extension->IsA()) + " refused the request (answer " + Hex(answer) + ")");
    }
    std::vector<int> positions;
    for (int i = 1; i <= order.Size(); ++i)
      positions.push_back(order[i]);
    const std::string giver = std::string("the order that ") + context.extension->IsA() + " answered";
    return Conclude(request, context, ApplyOrder(context, positions, giver));
  });
}

ReorderOutcome ReorderByIds(QORCSO& selection, const std::vector<std::string>& ids) {
  std::string request = "order";
  for (const std::string& id : ids)
    request += " " + id;
  return Guarded(request, [&] {
    ReorderContext context;
    if (std::string problem = Prepare(selection, context); !problem.empty()) return Conclude(request, context, problem);
    std::map<std::string, int> positionOfId;
    for (int position = 1; position <= context.kept.Size(); ++position) {
      positionOfId[IdOf(context.kept[position].get())] = position;
    }
    std::vector<int> positions;
    for (const std::string& id : ids) {
      const auto found = positionOfId.find(id);
      if (found == positionOfId.end()) return Conclude(request, context, "\"" + id + "\" takes no part in the reorder");
      positions.push_back(found->second);
    }
    return Conclude(request, context, ApplyOrder(context, positions, "the order given"));
  });
}

} // namespace qor
