// The interfaces known by name: those of the contracts, and any that a module registers.
#include "Application/InterfaceNames.h"

#include "CommandFramework.h"
#include "ParameterModel.h"

#include <map>

namespace qor::framework {
namespace {

// Keeps one process-wide table from interface name to identifier. The first call to reach it,
// whether a registration or a lookup, fills it with the listed contracts, so a module registering
// early cannot have its entry overwritten by them later. Registration writes and lookup reads
// through the same accessor.
std::map<std::string, QORIID>& KnownInterfaces() {
  static std::map<std::string, QORIID> known = [] {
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
      contracts.emplace(iid.name, iid);
    }
    return contracts;
  }();
  return known;
}

} // namespace

void RegisterInterfaceName(const QORIID& iid) {
  if (!iid.name) return;
  // Assigning into an existing entry keeps its map node, so a pointer returned earlier by
  // FindInterfaceByName stays valid and then shows the new identifier.
  KnownInterfaces().insert_or_assign(iid.name, iid);
}

const QORIID* FindInterfaceByName(const std::string& name) {
  const auto found = KnownInterfaces().find(name);
  // The pointer leads into the table itself. Map nodes do not move when others are added and
  // nothing here erases one, so callers may keep it while the table lives.
  return found == KnownInterfaces().end() ? nullptr : &found->second;
}

} // namespace qor::framework
