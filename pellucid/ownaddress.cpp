/*
 * Settles the address the program sends from. findOwnAddress begins with the build's address, lets
 * the setting's text replace it through parseOwnAddress, and notes which of the two holds;
 * ownAddress calls it and adds the warning for a setting that does not parse. Nothing is cached
 * here, so each call looks the setting up again and can warn again.
 */
#include "ownaddress.h"

#include <cstdio>

#include "rt/diagnostic.h"
#include "rt/settings.h"

namespace pellucid {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal digits up to a character that is not one, at most 65535; moves
// text past them.
bool readNumber(const char*& text, std::uint16_t& value) {
  if (!isDigit(*text)) return false;
  unsigned long number = 0;
  for (; isDigit(*text); ++text) {
    number = number * 10 + static_cast<unsigned long>(*text - '0');
    // Tested after every digit, so number stays at or below 655359 and cannot wrap however long
    // the text is; 65536 is refused at its fifth digit.
    if (number > 65535) return false;
  }
  value = static_cast<std::uint16_t>(number);
  return true;
}

}  // namespace

void formatAddress(const OwnAddress& address, char (&text)[24]) {
  if (address.zone == 0) {
    // The longest text, 65535:65535/65535, takes 17 characters and a zero byte, which fits in the
    // 24.
    std::snprintf(text, sizeof text, "%u/%u", unsigned{address.net}, unsigned{address.node});
  } else {
    std::snprintf(text, sizeof text, "%u:%u/%u", unsigned{address.zone}, unsigned{address.net},
                  unsigned{address.node});
  }
}

OwnAddress buildAddress() {
  return {PELLUCID_OWN_ZONE, PELLUCID_OWN_NET, PELLUCID_OWN_NODE};
}

bool parseOwnAddress(const char* text, OwnAddress& address) {
  // Filled apart from address, which keeps its value on failure: findOwnAddress counts on that to
  // fall back on the build's address.
  OwnAddress read{};
  // 2:280/5 gives zone 2, net 280 and node 5. Zone 0 is refused because it stands for an unknown
  // zone.
  if (!readNumber(text, read.zone) || read.zone == 0 || *text++ != ':') return false;
  if (!readNumber(text, read.net) || *text++ != '/') return false;
  if (!readNumber(text, read.node) || *text != '\0') return false;
  address = read;
  return true;
}

// The environment first, then the settings file, as for the DOS_* settings.
const char* settingValue(const char* name) {
  return rt::settingValue(name);
}

OwnAddressFound findOwnAddress() {
  OwnAddressFound found{buildAddress(), AddressSource::build, settingValue(ownAddressSetting)};
  if (found.settingText == nullptr) return found;  // unset, or empty
  found.source = parseOwnAddress(found.settingText, found.address) ? AddressSource::setting
                                                                   : AddressSource::invalid;
  return found;
}

OwnAddress ownAddress() {
  OwnAddressFound found = findOwnAddress();
  if (found.source == AddressSource::invalid) {
    char fallback[24];
    formatAddress(found.address, fallback);
    char place[rt::settingPlaceSize];
    rt::writeDiagnostic({"warning: ", rt::settingPlace(ownAddressSetting, place), ownAddressSetting,
                         "=", found.settingText, " is not zone:net/node; using ", fallback,
                         ", the build default"});
  }
  return found.address;
}

}  // namespace pellucid
