// Value objects and list parameters, as parameters and the volatile factory hand them out.
#pragma once

#include "Knowledge/ValueText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

/// A value: a parameter's value, an item of a parameter's list, or a volatile string. It is a
/// snapshot: changing it never changes a parameter.
class QOR_PLATFORM_API KnowledgeValue final : public QORIValue {
  QOR_DECLARE_CLASS(KnowledgeValue)

  KnowledgeValue(std::string name, StoredValue value, ValueRule rule);

  /// Answers QORIValue without a cast: lists of many values ask it for every item.
  HRESULT QueryInterface(const QORIID& iid, void** out) override;

  /// The stored text: ItemText of the value. Never fails.
  HRESULT GetText(QORUnicodeString& text) override;
  /// Numbers as they are; texts read with IsNumerical (a failure and 0 when they hold none);
  /// Booleans: a failure and 0.
  HRESULT GetReal(double& value) override;
  /// The same text as ValueAsText. Never fails.
  HRESULT GetValueText(QORUnicodeString& text) override;
  QORUnicodeString ValueAsText() override;
  /// Numbers as they are, Booleans 1 or 0, texts 0.
  double ValueAsReal() override;

  const std::string& Name() const { return _name; }
  const StoredValue& Value() const { return _value; }

protected:
  ~KnowledgeValue() override;

private:
  friend class KnowledgeList;

  std::string _name;
  StoredValue _value;
  ValueRule _rule;
};

/// A volatile string: what the volatile factory makes, answering as a KnowledgeValue of a string
/// does. A panel holds one per list entry, so it is laid out small: its text follows the object in
/// the same block, and its name is a place in the names the factory keeps (a text of up to 16
/// bytes fits in a block of 72).
class QOR_PLATFORM_API VolatileString final : public QORIValue {
  QOR_DECLARE_CLASS(VolatileString)

  /// The largest text a volatile string holds; the factory makes a KnowledgeValue beyond it.
  static constexpr std::size_t kLongestText = UINT32_MAX;

  /// A new value (the caller owns it) holding `text`, whose name is at `nameIndex`.
  static QORHandle<VolatileString> Make(std::uint32_t nameIndex, std::string_view text);

  HRESULT QueryInterface(const QORIID& iid, void** out) override;

  HRESULT GetText(QORUnicodeString& text) override;
  /// The number the text reads as (MKS); a failure and 0 when it holds none.
  HRESULT GetReal(double& value) override;
  HRESULT GetValueText(QORUnicodeString& text) override;
  QORUnicodeString ValueAsText() override;
  /// 0: a text's value as a number.
  double ValueAsReal() override;

  std::string_view Text() const { return {Characters(), _size}; }
  std::uint32_t NameIndex() const { return _nameIndex; }

protected:
  ~VolatileString() override;

private:
  /// The bytes of the text, allocated past the end of the object.
  struct TextBytes {
    std::size_t count;
  };
  static void* operator new(std::size_t size, TextBytes text);
  /// Frees a value whose construction failed.
  static void operator delete(void* memory, TextBytes text) noexcept;
  static void operator delete(void* memory) noexcept;

  VolatileString(std::uint32_t nameIndex, std::string_view text);
  const char* Characters() const { return reinterpret_cast<const char*>(this) + sizeof(VolatileString); }

  std::uint32_t _nameIndex;
  std::uint32_t _size;
};

/// A list parameter: values counted from 1.
class QOR_PLATFORM_API KnowledgeList final : public QORIList {
  QOR_DECLARE_CLASS(KnowledgeList)

  explicit KnowledgeList(std::string name);
  /// A list of the stored values, as a parameter hands its lists out: GetItem makes a new value
  /// object for the item asked for, so that reading a long list keeps no object per item. The
  /// first change makes every item an object that the list keeps.
  KnowledgeList(std::string name, const std::vector<StoredValue>& values, ValueRule rule);

  /// Answers QORIList without a cast.
  HRESULT QueryInterface(const QORIID& iid, void** out) override;

  int Size() override;
  HRESULT GetItem(int position, QORIValue_var& item) override;
  /// E_INVALIDARG for a null value or a position beyond Size() + 1.
  HRESULT AddValue(int position, const QORIValue_var& value) override;
  HRESULT RemoveAt(int position) override;
  HRESULT RemoveAll() override;

  const std::string& Name() const { return _name; }
  /// Appends the text of every item, as GetText gives it, to `texts`. The platform's own values are
  /// read in place, so that a long list is read without a handle or a text object per item; any
  /// other value answers GetText. False when an item gives no text: its place then holds "".
  bool AppendTexts(std::vector<std::string>& texts) const;

protected:
  ~KnowledgeList() override;

private:
  /// True while the list holds the stored values it was made from.
  bool HoldsStored() const { return !_stored.empty() || !_storedNumbers.empty(); }
  std::size_t StoredCount() const { return _stored.empty() ? _storedNumbers.size() : _stored.size(); }
  StoredValue StoredAt(std::size_t index) const {
    return _stored.empty() ? StoredValue(_storedNumbers[index]) : _stored[index];
  }
  /// Turns the stored values into value objects that the list keeps.
  void KeepItems();

  std::string _name;
  std::vector<QORIValue_var> _items;
  /// The values of a list handed out by a parameter, until it is changed (then both empty). A list
  /// of numbers only keeps the numbers: a fifth of the room, and of the copying, for long lists.
  std::vector<StoredValue> _stored;
  std::vector<double> _storedNumbers;
  ValueRule _rule;
  /// The value object GetItem made last from a stored value. Read item by item, a long list would
  /// make and destroy an object per item: when nobody but the list holds it any more (no reference,
  /// no weak reference, no extension), the next item is put into it instead.
  QORHandle<KnowledgeValue> _lastMade;
};

/// A new list of the stored values, each item read as a value object (see KnowledgeList).
QORIList_var MakeValueList(const std::string& name, const std::vector<StoredValue>& values, const ValueRule& rule);

} // namespace qor
