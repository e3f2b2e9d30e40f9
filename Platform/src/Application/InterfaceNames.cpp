// The interfaces of the contracts known by name.
#include "Application/InterfaceNames.h"

#include "CommandFramework.h"
#include "ParameterModel.h"

#include <map>

namespace qor::framework {
namespace {

// Maps interface names to their identifiers for lookup by text. The table is built on the first
// call from a fixed list of contracts, each one entered under the name its own identifier carries,
// so no name is spelled a second time here. FindInterfaceByName searches that one table.
const std::map<std::string, QORIID>& KnownInterfaces() {
  static const std::map<std::string, QORIID> known = [] {
    std::map<std::string, QORIID> contracts;
    for (const QORIID& iid : {QORIEdit::IID(),           QORICmdReorder::IID(),
                              QORIPLMComponent::IID(),   QORISYPIntrospectable::IID(),
                              QORIPLMParameter::IID(),   QORIPLMParameterPort::IID(),
                              QORICkeParm::IID(),        QORIParmSelector::IID(),
                              QORIPLMNavInstance::IID(), QORIInstance::IID(),
                              QORILinkableObject::IID(), QORIParmPublisher::IID(),
                              QORIType::IID(),           QORICkeType::IID(),
                              QORICkeUnit::IID(),        QORICkeMagnitude::IID(),
                              QORIParmDictionary::IID(), QORIValue::IID(),
                              QORIList::IID(),           QORIVolatileFactory::IID(),
                              PLMIPublication::IID(),    PLMIPublications::IID()}) {
      // An entry already present under the same name stays: emplace does not overwrite it.
      contracts.emplace(iid.name, iid);
    }
    return contracts;
  }();
  return known;
}

} // namespace

// The pointer leads into the static table, which is not changed once built, so callers may keep it
// without owning it.
const QORIID* FindInterfaceByName(const std::string& name) {
  const auto found = KnownInterfaces().find(name);
  return found == KnownInterfaces().end() ? nullptr : &found->second;
}

} // namespace qor::framework
