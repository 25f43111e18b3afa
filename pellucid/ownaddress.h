// The sending system's own FidoNet address: PELLUCID_OWN_ADDRESS in the
// settings (zone:net/node), or the one the program was built with.
#pragma once

#include <cstdint>

namespace pellucid {

inline constexpr const char* ownAddressSetting = "PELLUCID_OWN_ADDRESS";

struct OwnAddress {
  std::uint16_t zone;  // 0: not known (a build without PELLUCID_OWN_ZONE)
  std::uint16_t net;
  std::uint16_t node;
};

// Where the address came from.
enum class AddressSource : std::uint8_t {
  build,    // no setting, or an empty one
  setting,  // PELLUCID_OWN_ADDRESS
  invalid,  // a setting that is no zone:net/node: the build's is used
};

struct OwnAddressFound {
  OwnAddress address;
  AddressSource source;
  const char* settingText;  // the setting's value; nullptr when unset
};

// "zone:net/node", or "net/node" when the zone is not known.
void formatAddress(const OwnAddress& address, char (&text)[24]);

// The address fixed when the program was built.
OwnAddress buildAddress();

// Reads "zone:net/node": decimal numbers, zone 1 to 65535, net and node 0
// to 65535, nothing else. False for any other text.
bool parseOwnAddress(const char* text, OwnAddress& address);

// The setting's value (nullptr when unset or empty): the environment's,
// else the settings file's. The one place this program reads a setting.
const char* settingValue(const char* name);

// The address to send from, and where it came from; nothing is reported.
OwnAddressFound findOwnAddress();

// The address to send from. A setting that is no address gets one warning
// line on standard error, and the build's address is used.
OwnAddress ownAddress();

}  // namespace pellucid
