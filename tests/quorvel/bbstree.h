// Small BBS trees for the black-box tests of quorvel, and the pieces of the
// display file as its layout gives them.
//
// The tree lies in a temporary directory that the tests map as drive C:
// the control file QUORVEL.CTL names "C:\BBS\" as the drop directory, and
// SYSDAT2.DAT names it as the BBS home directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arealayout.h"
#include "bbstest.h"
#include "displaylayout.h"
#include "trees.h"

namespace quorveltest {

using bbstest::fs::path;
// The display file's pieces: header, row(number, description, files,
// megabytes) and footer(files, megabytes).
using displaylayout::blanks;
using displaylayout::footer;
using displaylayout::header;
using displaylayout::row;
using displaylayout::rules;

// One record of MWORK\FAREA.DAT. The bytes the report does not read are
// filled with non-zero junk, so that a field read at the wrong offset shows.
using bbstest::Area;

inline std::string areaRecord(const Area& area) {
  return arealayout::record(area.minSecurity, area.accessMode, area.description, area.listPath,
                            '\x7E');
}

// One line of a file list: the name in its 14-character column, the size,
// a date and a description.
inline std::string listEntry(const std::string& name, long size) {
  std::string line = name;
  line.resize(14, ' ');
  return line + std::to_string(size) + "  03-12-95  Uploaded by the sysop\r\n";
}

// The test support's tree (bbstest::BbsTree): a complete tree without file
// areas, caller 1 at security level 10, home directory C:\BBS\ unless
// another field and host directory are given.
using Bbs = bbstest::BbsTree;

// What the console shows of the banner when standard output is not a
// terminal: the screen's text rows, with no control sequences.
inline const std::string bannerText = "QUORVEL v1.0 b1" + blanks(14) + blanks(10) + "3/15/95\r\n" +
                                      "Vellacourt Software" + blanks(10) + blanks(3) +
                                      "(555) 017-2290\r\n" + "\r\n";

}  // namespace quorveltest
