// Selection: path elements with their cursor, the set of selected objects and the current editor.
#include "Framework/QORSelection.h"

#include "Application/InterfaceNames.h"
#include "ObjectModel/QORClassDefinition.h"

// Holds an ordered path of objects with a cursor that walks towards the father or the child, a set
// of selected objects, and the pointer to the current editor. SearchObject reads the path from its
// end without moving the cursor. The current editor is one pointer shared by the program, and an
// editor clears it on destruction.
QOR_DEFINE_CLASS(QORPathElement, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORCSO, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORFrmEditor, QORBaseUnknown, QORClassKindImplementation)

namespace {

QORFrmEditor* g_currentEditor = nullptr;

/// True when `object` offers the interface `iid`, itself or through an extension.
bool OffersInterface(QORBaseUnknown& object, const QORIID& iid) {
  void* out = nullptr;
  if (FAILED(object.QueryInterface(iid, &out)) || !out) return false;
  // The answer is the interface pointer with a reference: only its presence matters here.
  object.Release();
  return true;
}

} // namespace

QORPathElement::QORPathElement(const std::vector<QORBaseUnknown_var>& objects) : _objects(objects) {
  InitToLeafElement();
}

QORPathElement::~QORPathElement() = default;

QORBaseUnknown* QORPathElement::operator[](int position) const {
  // Positions count from 1: with three objects, position 3 reads index 2, while 0 and 4 give null.
  if (position < 1 || position > GetSize()) return nullptr;
  return _objects[static_cast<std::size_t>(position - 1)].get();
}

QORBaseUnknown* QORPathElement::NextFatherElement() {
  if (_cursor <= 0) {
    _cursor = 0;
    return nullptr;
  }
  --_cursor;
  return _objects[static_cast<std::size_t>(_cursor)].get();
}

QORBaseUnknown* QORPathElement::NextChildElement() {
  if (_cursor + 1 >= GetSize()) {
    // Parks the cursor past the end, so a following NextFatherElement returns the last object:
    // with three objects, 3 steps back to 2.
    _cursor = GetSize();
    return nullptr;
  }
  ++_cursor;
  return _objects[static_cast<std::size_t>(_cursor)].get();
}

QORBaseUnknown* QORPathElement::SearchObject(const char* name) const {
  if (!name) return nullptr;
  const QORIID* iid = qor::framework::FindInterfaceByName(name);
  // Searching backwards makes the match nearest the leaf win when several objects fit.
  for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
    QORBaseUnknown* object = it->get();
    if (!object) continue;
    if (object->IsAKindOf(name)) return object;
    if (iid && OffersInterface(*object, *iid)) return object;
  }
  return nullptr;
}

QORCSO::QORCSO() = default;
QORCSO::~QORCSO() = default;

QORBaseUnknown* QORCSO::GetElement(int position) const {
  if (position < 1 || position > GetSize()) return nullptr;
  return _elements[static_cast<std::size_t>(position - 1)].get();
}

void QORCSO::AddElement(QORBaseUnknown* element) {
  if (element) _elements.emplace_back(element);
}

QORFrmEditor::QORFrmEditor() : _cso(QORHandle<QORCSO>::Adopt(new QORCSO)) {}

QORFrmEditor::~QORFrmEditor() {
  // Destroying another editor must leave the current one in place.
  if (g_currentEditor == this) g_currentEditor = nullptr;
}

QORFrmEditor* QORFrmEditor::GetCurrentEditor() {
  return g_currentEditor;
}

void QORFrmEditor::SetCurrentEditor(QORFrmEditor* editor) {
  // No reference is taken: the pointer stays valid only because the destructor clears it.
  g_currentEditor = editor;
}
