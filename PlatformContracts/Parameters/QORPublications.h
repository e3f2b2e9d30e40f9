// Links between objects and publications on the product's root.
#pragma once

#include "Framework/QORCollections.h"
#include "Parameters/QORIPLMParameter.h"

/// Selects inverse links (the objects pointing at a target). A non-empty name keeps only the
/// links of that name, a non-zero link type only the links of that type, and a true flag stops at
/// the first link kept (enough to know whether there is one). The empty filter (no name, type 0,
/// false) keeps every link.
class QOR_PLATFORM_API QOROmbFilterOnInverseLink {
public:
  QOROmbFilterOnInverseLink(const char* name = nullptr, int linkType = 0, bool flag = false)
      : _name(name ? name : ""), _linkType(linkType), _flag(flag) {}
  const std::string& GetName() const { return _name; }
  int GetLinkType() const { return _linkType; }
  bool GetFlag() const { return _flag; }

private:
  std::string _name;
  int _linkType;
  bool _flag;
};

class QOR_PLATFORM_API QOROmbLinkApplicativeServices {
public:
  /// The inverse links of the parameter model: a navigation instance's link to its reference and a
  /// publication's link to the parameter it publishes, by name and by type.
  static constexpr const char* NavigationLinkName = "Reference";
  static constexpr int NavigationLinkType = 1;
  static constexpr const char* PublicationLinkName = "Publication";
  static constexpr int PublicationLinkType = 2;

  /// Appends the loaded objects that point at `target` through a link that `filter` keeps:
  /// navigation instances first (in the product's order), then publications.
  static HRESULT FindPointingObjectsInSessionV2(const QORILinkableObject_var& target,
                                                QORListValQORBaseUnknown_var& pointing,
                                                const QOROmbFilterOnInverseLink& filter);
};

/// A publication: a named port on the publication holder.
class QOR_PLATFORM_API PLMIPublication : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(PLMIPublication)

  virtual HRESULT GetPublicationName(QORUnicodeString& name) = 0;
  virtual HRESULT GetPublishedObject(QORBaseUnknown_var& target) = 0;
};
using PLMIPublication_var = QORHandle<PLMIPublication>;

/// The holder of publications (the product's root).
class QOR_PLATFORM_API PLMIPublications : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(PLMIPublications)

  /// Creates a publication of `type` named `name` pointing at `target`. A name already used on the
  /// holder is refused with an error object (QORError::QORGetLastError) that says so.
  virtual HRESULT CreatePublication(int reserved, const QORIType_var& type, const QORUnicodeString& name,
                                    const QORILinkableObject_var& target, PLMIPublication_var& publication,
                                    void* reservedOut) = 0;
  virtual HRESULT RemovePublication(const PLMIPublication_var& publication) = 0;
  virtual int GetPublicationCount() = 0;
  /// Publication at `position` (from 1).
  virtual HRESULT GetPublication(int position, PLMIPublication_var& publication) = 0;
};
using PLMIPublications_var = QORHandle<PLMIPublications>;
