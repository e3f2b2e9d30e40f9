// Value objects and list parameters, as parameters and the volatile factory hand them out.
#pragma once

#include "Product/ValueText.h"

#include <string>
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
  std::string _name;
  StoredValue _value;
  ValueRule _rule;
};

/// A list parameter: values counted from 1.
class QOR_PLATFORM_API KnowledgeList final : public QORIList {
  QOR_DECLARE_CLASS(KnowledgeList)

  explicit KnowledgeList(std::string name);
  /// A list of the stored values, as a parameter hands its lists out: GetItem makes a new value
  /// object for the item asked for, so that reading a long list keeps no object per item. The
  /// first change makes every item an object that the list keeps.
  KnowledgeList(std::string name, std::vector<StoredValue> values, ValueRule rule);

  /// Answers QORIList without a cast.
  HRESULT QueryInterface(const QORIID& iid, void** out) override;

  int Size() override;
  HRESULT GetItem(int position, QORIValue_var& item) override;
  /// E_INVALIDARG for a null value or a position beyond Size() + 1.
  HRESULT AddValue(int position, const QORIValue_var& value) override;
  HRESULT RemoveAt(int position) override;
  HRESULT RemoveAll() override;

  const std::string& Name() const { return _name; }

protected:
  ~KnowledgeList() override;

private:
  /// Turns the stored values not yet asked for into value objects that the list keeps.
  void KeepItems();

  std::string _name;
  std::vector<QORIValue_var> _items;
  /// The values of a list handed out by a parameter, until it is changed (then empty).
  std::vector<StoredValue> _stored;
  ValueRule _rule;
};

/// A new list of the stored values, each item read as a value object (see KnowledgeList).
QORIList_var MakeValueList(const std::string& name, const std::vector<StoredValue>& values, const ValueRule& rule);

} // namespace qor
