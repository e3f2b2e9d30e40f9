// Weak references: an anchor shared by an object and its references, cleared when the object dies.
#include "Framework/QORBaseUnknown.h"

#include "ObjectModel/ObjectModelInternals.h"

namespace {

/// An extension lives as long as its object; only implementation objects are referenced weakly.
bool CanBeReferencedWeakly(QORBaseUnknown* object) {
  return object && object->GetImpl() == object && !QORObjectModelInternals::IsDestroying(*object);
}

std::shared_ptr<QORWeakAnchor> AnchorOf(QORBaseUnknown* object) {
  if (!CanBeReferencedWeakly(object)) return nullptr;
  QORObjectExtras& extras = QORObjectModelInternals::Extras(*object);
  if (!extras.anchor) extras.anchor = std::make_shared<QORWeakAnchor>(QORWeakAnchor{object});
  return extras.anchor;
}

} // namespace

QORBaseUnknown_WR::QORBaseUnknown_WR(QORBaseUnknown* object) : _anchor(AnchorOf(object)) {}

QORBaseUnknown_WR& QORBaseUnknown_WR::operator=(QORBaseUnknown* object) {
  _anchor = AnchorOf(object);
  return *this;
}

QORBaseUnknown_var QORBaseUnknown_WR::Get() const {
  if (!_anchor || !_anchor->object) return nullptr;
  if (QORObjectModelInternals::IsDestroying(*_anchor->object)) return nullptr;
  return QORBaseUnknown_var(_anchor->object);
}
