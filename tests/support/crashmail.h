// crashmail, the FidoNet mail processor the tests pack pellucid's notices
// with (Debian package crashmail): the tree it scans, laid out for
// pellucid's sample configuration, and the words of the packets it makes. Header-only: the pellucid
// and the publication tests share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbstest.h"

namespace crashmail {

// A 16-bit word as a packet holds it, low byte first.
inline std::string word(std::uint16_t value) {
  std::string w;
  bbstest::putWord(w, 0, value);
  return w;
}

// Below dir: drive C: as the sample configuration names it (C:\FAX\FAX.LOG,
// the sample's log, and the netmail directory C:\BBS\NETMAIL, holding
// crashmail's marker 1.msg, which it never sends on), crashmail's own
// directories and its settings file: every netmail message is packed for
// 2:250/10, from the own address 2:ownNet/ownNode.
struct Tree {
  bbstest::fs::path drive;
  bbstest::fs::path netmail;
  bbstest::fs::path sample;    // examples/pellucid, where pellucid runs
  bbstest::fs::path settings;  // crashmail.prefs
  bbstest::fs::path log;       // crashmail.log

  // The arguments of one scan of the netmail directory.
  std::vector<std::string> scanArguments() const { return {"SETTINGS", settings.string(), "SCAN"}; }
};

inline Tree layOut(const bbstest::fs::path& dir, int ownNet, int ownNode) {
  namespace fs = bbstest::fs;
  Tree t;
  t.drive = dir / "c";
  t.netmail = t.drive / "bbs" / "netmail";
  t.sample = fs::path(PROJECT_SOURCE_DIR) / "examples" / "pellucid";
  t.settings = dir / "crashmail.prefs";
  t.log = dir / "crashmail.log";
  fs::create_directories(t.netmail);
  bbstest::writeFile(t.drive / "fax" / "fax.log", bbstest::readFile(t.sample / "FAX.LOG"));
  bbstest::writeFile(t.netmail / "1.msg", "");
  for (const char* d : {"inbound", "outbound", "packets", "temp"}) fs::create_directory(dir / d);

  std::string own = "2:" + std::to_string(ownNet) + "/" + std::to_string(ownNode);
  std::string prefs = "SYSOP \"Sysop\"\n";
  prefs += "LOGFILE \"" + t.log.string() + "\"\nLOGLEVEL 6\n";
  prefs += "STATSFILE \"" + (dir / "crashmail.stats").string() + "\"\n";
  prefs += "INBOUND \"" + (dir / "inbound").string() + "\"\n";
  prefs += "OUTBOUND \"" + (dir / "outbound").string() + "\"\n";
  prefs += "PACKETDIR \"" + (dir / "packets").string() + "\"\n";
  prefs += "TEMPDIR \"" + (dir / "temp").string() + "\"\n";
  prefs += "CREATEPKTDIR \"" + (dir / "temp").string() + "\"\n";
  prefs += "DEFAULTZONE 2\nAKA " + own + "\nDOMAIN \"FidoNet\"\n";
  prefs += "NODE 2:250/10 \"\" \"\" PACKNETMAIL\n";
  prefs += "ROUTE \"*:*/*.*\" \"2:250/10\" " + own + "\n";
  prefs += "NETMAIL \"NETMAIL\" " + own + " MSG \"" + t.netmail.string() + "\"\n";
  bbstest::writeFile(t.settings, prefs);
  return t;
}

}  // namespace crashmail
